/*
 * Reads archive files straight through POSIX descriptors, with no buffer in between. All the read
 * functions end in TransferFully, which asks the test hook once and then repeats the system call
 * until the request is met, so callers see a short count only at the end of the file. Positioned
 * reads carry their own offset; SeekDiscFile and ReadDiscFile share the descriptor's position
 * instead.
 */
#include "platform/os/DiscFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/os/Files.h"
#include "platform/os/Os.h"

namespace os {

struct DiscFile
{
    int descriptor = -1;
};

namespace {

std::atomic<DiscReadHook> gReadHook{nullptr};
std::atomic<void*> gReadHookContext{nullptr};

bool HookAllowsRead()
{
    const DiscReadHook hook = gReadHook.load();
    return !hook || hook(gReadHookContext.load());
}

// Repeats the transfer until every part is full, the file ends or a real error occurs; a
// transfer may stop early (a signal, a large read), and the next goes on from where it stopped.
// `positioned` reads at offset onwards without moving the file's position. Bytes read, or -1.
int64_t TransferFully(DiscFile* file, iovec* parts, int count, uint64_t offset, bool positioned)
{
    // The file is checked first, so the hook is not called for a null one. A request for zero
    // bytes still asks the hook, then returns 0.
    if (!file || file->descriptor < 0 || !HookAllowsRead())
        return -1;
    size_t wanted = 0;
    for (int i = 0; i < count; ++i)
        wanted += parts[i].iov_len;
    iovec* next = parts;
    int left = count;
    size_t done = 0;
    while (done < wanted && left > 0) {
        // readv moves the file's position itself, so only the positioned form has to add what is
        // already done.
        const ssize_t got = positioned ? ::preadv(file->descriptor, next, left, static_cast<off_t>(offset + done))
                                       : ::readv(file->descriptor, next, left);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Bytes that arrived before the error are not reported, though they are already in the
            // buffers.
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
        size_t step = static_cast<size_t>(got);
        // Drops the parts now full and trims the one left half done. With parts of 4 and 8 bytes
        // and 6 read, the first is dropped and the second goes on 2 bytes in with 6 to fill. The
        // caller's iovec array is changed by this.
        while (left > 0 && step >= next->iov_len) {
            step -= next->iov_len;
            ++next;
            --left;
        }
        if (left > 0) {
            next->iov_base = static_cast<unsigned char*>(next->iov_base) + step;
            next->iov_len -= step;
        }
    }
    return static_cast<int64_t>(done);
}

int64_t ReadFully(DiscFile* file, void* buffer, size_t count, uint64_t offset, bool positioned)
{
    iovec part{buffer, count};
    return TransferFully(file, &part, 1, offset, positioned);
}

}  // namespace

DiscFile* OpenDiscFile(const char* path)
{
    if (!path)
        return nullptr;
    const std::string resolved = ResolvePath(path);
    const int descriptor = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat info;
    // open also succeeds on a folder when reading only, so anything but a regular file is turned
    // away here.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    return new DiscFile{descriptor};
}

void CloseDiscFile(DiscFile* file)
{
    if (!file)
        return;
    if (file->descriptor >= 0)
        ::close(file->descriptor);
    delete file;
}

int64_t GetDiscFileSize(DiscFile* file)
{
    struct stat info;
    if (!file || ::fstat(file->descriptor, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

int64_t ReadDiscFileAt(DiscFile* file, void* buffer, size_t count, uint64_t offset)
{
    return ReadFully(file, buffer, count, offset, true);
}

int64_t ReadDiscFileScattered(DiscFile* file, const DiscBuffer* buffers, int count, uint64_t offset)
{
    if (!buffers || count < 0 || count > kMaxDiscBuffers)
        return -1;
    // A local copy, since TransferFully alters the parts as it goes; the caller's DiscBuffer list
    // stays intact.
    iovec parts[kMaxDiscBuffers];
    for (int i = 0; i < count; ++i)
        parts[i] = iovec{buffers[i].data, buffers[i].size};
    return TransferFully(file, parts, count, offset, true);
}

bool SeekDiscFile(DiscFile* file, uint64_t offset)
{
    return file && ::lseek(file->descriptor, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

int64_t ReadDiscFile(DiscFile* file, void* buffer, size_t count)
{
    // The offset of 0 is not used when the read is not positioned.
    return ReadFully(file, buffer, count, 0, false);
}

bool DiscReadsInRequestOrder()
{
    const char* order = GetSetting("KRV3_DISC_READS");
    return order && std::strcmp(order, "in-order") == 0;
}

void SetDiscReadHook(DiscReadHook hook, void* context)
{
    // The context goes in first: HookAllowsRead loads the hook before the context, so a thread
    // that sees the new hook also finds its context.
    gReadHookContext.store(context);
    gReadHook.store(hook);
}

}  // namespace os
