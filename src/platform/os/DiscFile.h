// The os stand-in's disc files: archive files read in place by byte position, with no buffering
// of their own. A positioned read leaves the file's shared position alone, so several reads of
// one file may be prepared without seeking; the seek-and-read pair is there for readers that want
// the plain sequential form.
//
// Paths are resolved as every os path is ("\" reads as "/", names match without regard to case).
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

struct DiscFile;  // opaque; owned by whoever opened it until CloseDiscFile

// Opens an existing file for reading only. Null when it does not exist or cannot be opened.
DiscFile* OpenDiscFile(const char* path);
// A null file is ignored.
void CloseDiscFile(DiscFile* file);
// The file's length in bytes, or -1.
int64_t GetDiscFileSize(DiscFile* file);

// Reads count bytes starting at byte offset into buffer. Returns the bytes read: count, fewer
// when the file ends first, or -1 when the read failed (or the file is null).
int64_t ReadDiscFileAt(DiscFile* file, void* buffer, size_t count, uint64_t offset);
// One part of a scattered read: `size` bytes into `data`.
struct DiscBuffer
{
    void* data = nullptr;
    size_t size = 0;
};
// Reads the bytes from offset onwards into the buffers in turn, filling each before the next, with
// one system call where the system allows (the read hook is asked once). Returns the bytes read
// in all: every buffer's size, fewer when the file ends first, or -1 when the read failed (or the
// file is null). At most kMaxDiscBuffers buffers.
constexpr int kMaxDiscBuffers = 16;
int64_t ReadDiscFileScattered(DiscFile* file, const DiscBuffer* buffers, int count, uint64_t offset);
// Moves the file's position to byte offset; false on failure.
bool SeekDiscFile(DiscFile* file, uint64_t offset);
// Reads count bytes at the file's position and moves it on; the same results as ReadDiscFileAt.
int64_t ReadDiscFile(DiscFile* file, void* buffer, size_t count);

// True when KRV3_DISC_READS is "in-order": a reader of disc files that reads ahead on a thread of
// its own is to have each read finished, in the order the reads were asked for, by the time its
// caller first asks how it went, so that what has arrived at any point of a run never depends on
// how fast the disc or the threads were. Read when asked.
bool DiscReadsInRequestOrder();

// For tests: a function called on the reading thread before every read of a disc file. It may
// block (to hold a reader at a known point) and returns false to make that read fail. Null
// removes it.
using DiscReadHook = bool (*)(void* context);
void SetDiscReadHook(DiscReadHook hook, void* context);

}  // namespace os
