// The disc stream reader: whole-sector reads out of the open image archives into caller buffers,
// over a few read channels that carry one read each. Once started, reads are queued to one reader
// thread, so the main thread can go on and poll a channel's status later or block until its read
// ends. Every public operation belongs to the main thread.
#pragma once

#include <cstdint>

#include "loading/ImagePosition.h"

class CdStream
{
public:
    // Status codes of ReadStatus and WaitRead. The reader itself gives only 0, 250, 254 and 255;
    // the three disc-missing codes are known to the read-failure handling of the streamer.
    static constexpr int32_t kStatusOk = 0;            // finished without error, or nothing pending
    static constexpr int32_t kStatusQueued = 250;      // queued, not started yet
    static constexpr int32_t kStatusDiscOpened = 251;  // text key "OPENCD"
    static constexpr int32_t kStatusWrongDisc = 252;   // text key "WRONGCD"
    static constexpr int32_t kStatusNoDisc = 253;      // text key "NOCD"
    static constexpr int32_t kStatusError = 254;       // the read failed (text key "CDERROR")
    static constexpr int32_t kStatusBusy = 255;        // the read is in progress

    static constexpr int32_t kImageNameSize = 64;  // a name's field, its terminator included

    // ---- start and stop -----------------------------------------------------------------------
    // Sets up channelCount channels, tries a direct read of "MODELS\KRV3.IMG" to choose
    // positioned or seek-and-read transfers, then starts the reader thread. False when the
    // channels or the thread could not be set up; every read is then refused.
    static bool StartReader(int32_t channelCount);
    // Stops the reader (a read in progress ends first; reads still queued are dropped unread),
    // closes any archive still open and frees the channels. StartReader may be called again.
    static void Shutdown();

    // ---- archives -----------------------------------------------------------------------------
    // Opens an archive as the next image number. False (nothing counted) when the file cannot be
    // opened, 8 archives are open already or the name does not fit its 64-character field.
    static bool OpenImage(const char* path);
    // The name of image i, or null when slot i holds no open archive.
    static const char* GetImageName(int32_t image);
    static int32_t GetImageCount();
    // Byte size of image 0; 0 when it is not open.
    static int64_t GetImageFileSize();
    // Byte size of the given image; 0 when it is not open.
    static int64_t GetImageFileSize(int32_t image);
    // Waits for the read of every channel to end, then closes every archive.
    static void CloseImages();

    // ---- reads --------------------------------------------------------------------------------
    // Hands in a read of sectorCount sectors at the position code into buffer (sectorCount * 2048
    // bytes). True when it was accepted; false, with nothing changed, when the channel still has
    // a read, the channel or the position's image is not open, sectorCount is 0, or the reader is
    // not running.
    // The end of the read (position + sectorCount) is remembered whether or not it is accepted.
    static bool QueueRead(int32_t channel, void* buffer, uint32_t position, uint32_t sectorCount);
    // The position code just past the last read handed in.
    static uint32_t GetLastReadEnd();
    // Non-blocking: kStatusBusy, kStatusQueued, or how the last read ended. An error is reported
    // once, then 0. When the os asks for disc reads in request order (os::DiscReadsInRequestOrder,
    // as StartReader found it), it first waits for the channel's read to end, so that a read has
    // always arrived by the time it is asked about.
    static int32_t ReadStatus(int32_t channel);
    // Blocks until the channel's read has ended; kStatusOk or kStatusError. A read the reader has
    // not begun and would begin next is read on the calling thread instead of being slept for,
    // with the queued reads the reader would have read with it (with positioned transfers;
    // seek-and-read ones stay with the reader): the same bytes and status, without the wake-up
    // back.
    static int32_t WaitRead(int32_t channel);
    // A read the caller would hand in and wait for at once (the streamer's flush): done on the
    // calling thread, without the reader's hand-off, with what QueueRead and WaitRead give:
    // the same bytes, the end remembered, and kStatusOk or kStatusError, which ReadStatus then
    // reports as for a read the reader did. kStatusError, with nothing changed but the end,
    // when QueueRead would refuse the read. With seek-and-read transfers, which share a file
    // position with the reader's, it is handed to the reader and waited for.
    static int32_t ReadNow(int32_t channel, void* buffer, uint32_t position, uint32_t sectorCount);

    // ---- the ring of queued channels ----------------------------------------------------------
    static void PushRequest(int32_t channel);
    // The channel at the head, or -1 when the ring is empty.
    static int32_t PeekRequest();
    static void PopRequest();
};
