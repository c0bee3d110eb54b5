#include "loading/CdStream.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "core/Debug.h"
#include "platform/os/DiscFile.h"
#include "platform/os/Thread.h"

namespace {

constexpr size_t kReaderStackBytes = 64 * 1024;
constexpr int kQueueSemaphoreMaximum = 5;
constexpr int kDoneSemaphoreMaximum = 2;
constexpr const char* kStreamName = "cdvd_stream";
constexpr const char* kFirstImage = "MODELS\\KRV3.IMG";
// Queued reads that continue one another are served by one transfer, up to this many.
constexpr int kMaxBatch = os::kMaxDiscBuffers;

// Bits of a channel's hand-off word, which holds the three fields the two threads hand a read
// over with: `sectorsToRead` being non-zero, `reading` and `callerWaiting`. Being one word, a read
// is ended with one step that also takes the waiting caller's flag, so a wake-up always belongs to
// the read it was asked for, and a caller polling the channel sees one write.
constexpr uint32_t kHandOffQueued = 1;   // a read is queued or being read (sectorsToRead != 0)
constexpr uint32_t kHandOffReading = 2;  // the reader is performing it (reading)
constexpr uint32_t kHandOffWaiting = 4;  // a caller sleeps in WaitRead until it ends (callerWaiting)

// A line of its own for each channel: the caller polling one channel does not slow the reader
// ending another.
struct alignas(64) CdStreamChannel
{
    // Request fields: written by the main thread only while the channel is idle, read by the
    // reader only while the channel is at the head of the ring.
    uint32_t sector = 0;
    uint32_t sectorsToRead = 0;  // the count of the read; whether one is pending is in `handOff`
    void* buffer = nullptr;
    os::DiscFile* file = nullptr;
    uint64_t offset = 0;  // byte offset of the read in its archive

    std::atomic<uint32_t> handOff{0};
    std::atomic<int32_t> status{0};
    std::unique_ptr<os::Semaphore> doneSemaphore;  // released by the reader for a waiting caller
};

// A value with a cache line to itself, for what one thread writes while the other reads.
template <class T> struct alignas(64) COwnLine
{
    T value{};
};

os::DiscFile* imageHandles[kMaxImages];
char imageNames[kMaxImages][CdStream::kImageNameSize];
int32_t imageCount = 0;

int32_t channelCount = 0;
CdStreamChannel* channels = nullptr;

int32_t* requestQueue = nullptr;
int32_t gQueueSize = 0;
COwnLine<std::atomic<int32_t>> queueHead;       // moved on by whoever claimed the reads at it
COwnLine<std::atomic<int32_t>> queueTail;       // moved on by the main thread
std::unique_ptr<os::Semaphore> queueSemaphore;  // one count per queued read
// Taken by the reader to claim the reads at the head of the ring, and by a caller about to sleep
// for the head's read to claim it for itself; neither holds it while reading.
std::mutex gClaimLock;

os::Thread* readerThread = nullptr;
std::atomic<bool> gStopRequested{false};
// Lets StartReader return once the reader runs. It outlives every reader, which may still be
// inside its release of it when StartReader goes on.
os::Semaphore gReaderStarted(0, 1);

COwnLine<std::atomic<uint32_t>> lastReadEnd;  // written at every hand-in
bool overlappedMode = false;                  // reads are positioned reads, the offset carried by the request
bool threadMode = false;                      // reads go through the ring and the reader thread
bool readsInOrder = false;                    // a read is waited for when its status is first asked

bool ValidChannel(int32_t channel)
{
    return channels && channel >= 0 && channel < channelCount;
}

// What a transfer of `got` bytes (or -1) means for a read of `bytes`: kStatusOk when every byte
// arrived, or when the archive ends inside the read's last sector (an unpadded last entry): then
// the bytes the file has are kept, as a plain read of the file gives them, and the rest of that
// sector is zeroed. A read that would need a whole sector the file does not have fails.
int32_t EndRead(void* buffer, size_t bytes, int64_t got)
{
    if (got < 0)
        return CdStream::kStatusError;
    const size_t kept = std::min(bytes, static_cast<size_t>(got));
    const size_t missing = bytes - kept;
    if (missing >= kImageSectorSize)
        return CdStream::kStatusError;
    std::memset(static_cast<unsigned char*>(buffer) + kept, 0, missing);
    return CdStream::kStatusOk;
}

size_t ReadBytes(const CdStreamChannel& ch)
{
    return static_cast<size_t>(ch.sectorsToRead) * kImageSectorSize;
}

// One transfer of a channel's request.
int32_t PerformRead(CdStreamChannel& ch, uint32_t sectors)
{
    const size_t bytes = static_cast<size_t>(sectors) * kImageSectorSize;
    int64_t got = -1;
    if (overlappedMode)
        got = os::ReadDiscFileAt(ch.file, ch.buffer, bytes, ch.offset);
    else if (os::SeekDiscFile(ch.file, ch.offset))
        got = os::ReadDiscFile(ch.file, ch.buffer, bytes);
    return EndRead(ch.buffer, bytes, got);
}

// The reads of a batch lie one after another in one archive: one scattered transfer serves them
// all, each channel's buffer taking its part; each then ends as its own read would have.
void PerformReads(CdStreamChannel* const* batch, int count)
{
    if (count == 1 || !overlappedMode) {
        for (int i = 0; i < count; ++i)
            if (batch[i]->status.load(std::memory_order_relaxed) == CdStream::kStatusOk)
                batch[i]->status.store(PerformRead(*batch[i], batch[i]->sectorsToRead), std::memory_order_relaxed);
        return;
    }
    os::DiscBuffer parts[kMaxBatch];
    for (int i = 0; i < count; ++i)
        parts[i] = os::DiscBuffer{batch[i]->buffer, ReadBytes(*batch[i])};
    int64_t got = os::ReadDiscFileScattered(batch[0]->file, parts, count, batch[0]->offset);
    for (int i = 0; i < count; ++i) {
        const int64_t part = got < 0 ? -1 : std::min<int64_t>(got, static_cast<int64_t>(parts[i].size));
        batch[i]->status.store(EndRead(parts[i].data, parts[i].size, part), std::memory_order_relaxed);
        if (got >= 0)
            got -= part;
    }
}

// Behind batch[0], the read at the head of the ring (already marked as being read), the queued
// reads right behind it that continue it in the same archive, in ring order. The newest queued
// read is always left for the next turn, so that while the batch is read its callers can hand
// their channels in again and the reader finds work waiting when it ends. The batch's length.
// Called with the claim lock held.
int GatherNeighbours(CdStreamChannel** batch, int32_t head, int32_t tail)
{
    int count = 1;
    const int32_t newest = (tail + gQueueSize - 1) % gQueueSize;
    for (int32_t at = (head + 1) % gQueueSize; at != tail && at != newest && count < kMaxBatch;
         at = (at + 1) % gQueueSize) {
        CdStreamChannel& next = channels[requestQueue[at]];
        const CdStreamChannel& last = *batch[count - 1];
        if (next.file != last.file || next.offset != last.offset + ReadBytes(last) ||
            last.status.load(std::memory_order_relaxed) != CdStream::kStatusOk ||
            next.status.load(std::memory_order_relaxed) != CdStream::kStatusOk)
            break;
        batch[count++] = &next;
    }
    return count;
}

// The reader's turn: the channel at the head of the ring and its neighbours (GatherNeighbours),
// each taken with its count of the queue semaphore (a read whose count has not been released yet
// is left for the next turn); the counts are taken in one step. Its reads are marked as being
// read before the claim lock is let go.
int GatherBatch(CdStreamChannel** batch)
{
    std::lock_guard<std::mutex> claim(gClaimLock);
    const int32_t head = queueHead.value.load(std::memory_order_relaxed);
    const int32_t tail = queueTail.value.load(std::memory_order_acquire);
    if (head == tail)
        return 0;
    batch[0] = &channels[requestQueue[head]];
    // The head is read this turn whatever follows it: marking it first brings its line over once.
    batch[0]->handOff.fetch_or(kHandOffReading, std::memory_order_relaxed);
    int count = GatherNeighbours(batch, head, tail);
    count = 1 + (count > 1 ? queueSemaphore->TryAcquireUpTo(count - 1) : 0);
    for (int i = 1; i < count; ++i)
        batch[i]->handOff.fetch_or(kHandOffReading, std::memory_order_relaxed);
    return count;
}

// A caller about to sleep for a channel's read takes it over instead when the reader has not
// begun it and it is next in the ring (so reads still begin in ring order), with the neighbours
// the reader would have read with it: the batch leaves the ring with the counts of the queue
// semaphore the reader has not taken yet (a count the reader has taken then finds the ring
// without them; the caller handed every one of them in, so their counts are all released). Only
// with positioned reads, which do not share a file position with the reader's. Never waits for
// the claim lock: when the reader holds it, it is claiming. The batch's length, 0 when the read
// stays with the reader.
int TakeOverHeadReads(int32_t channel, CdStreamChannel** batch)
{
    if (!overlappedMode)
        return 0;
    std::unique_lock<std::mutex> claim(gClaimLock, std::try_to_lock);
    if (!claim.owns_lock())
        return 0;
    const int32_t head = queueHead.value.load(std::memory_order_acquire);
    const int32_t tail = queueTail.value.load(std::memory_order_relaxed);
    if (head == tail || requestQueue[head] != channel)
        return 0;
    batch[0] = &channels[channel];
    uint32_t queued = kHandOffQueued;
    if (!batch[0]->handOff.compare_exchange_strong(queued, kHandOffQueued | kHandOffReading, std::memory_order_acquire))
        return 0;
    const int count = GatherNeighbours(batch, head, tail);
    for (int i = 1; i < count; ++i)
        batch[i]->handOff.fetch_or(kHandOffReading, std::memory_order_relaxed);
    (void)queueSemaphore->TryAcquireUpTo(count);
    queueHead.value.store((head + count) % gQueueSize, std::memory_order_release);
    return count;
}

// Stores a channel at the tail of the ring and moves the tail on; the new tail.
int32_t PushToRing(int32_t channel)
{
    const int32_t tail = queueTail.value.load(std::memory_order_relaxed);
    requestQueue[tail] = channel;
    const int32_t next = (tail + 1) % gQueueSize;
    queueTail.value.store(next, std::memory_order_release);
    return next;
}

// Ends a read the reader has performed: its status is there before the channel shows it idle,
// and a caller that sleeps for it is woken.
void EndChannelRead(CdStreamChannel& ch)
{
    if (ch.handOff.exchange(0, std::memory_order_acq_rel) & kHandOffWaiting)
        ch.doneSemaphore->Release();
}

void ReaderMain(void*)
{
    TraceMessage("Created cdstream thread\n");
    gReaderStarted.Release();
    CdStreamChannel* batch[kMaxBatch];
    for (;;) {
        queueSemaphore->Acquire();
        if (gStopRequested.load())
            return;
        const int count = GatherBatch(batch);
        if (count == 0)
            continue;
        PerformReads(batch, count);
        // The batch leaves the ring in one step before its channels show idle, so that a caller
        // handing one in again always finds room behind the reads still queued. No caller moves
        // the head meanwhile: the read at the head is the batch's own.
        queueHead.value.store((queueHead.value.load(std::memory_order_relaxed) + count) % gQueueSize,
                              std::memory_order_release);
        for (int i = 0; i < count; ++i)
            EndChannelRead(*batch[i]);
    }
}

// The channels' semaphores, the ring, the queue semaphore and the reader thread. False (after
// printing what failed) when the thread cannot be started.
bool StartReaderThread()
{
    for (int32_t i = 0; i < channelCount; ++i)
        channels[i].doneSemaphore = std::make_unique<os::Semaphore>(0, kDoneSemaphoreMaximum);
    gQueueSize = channelCount + 1;
    requestQueue = new int32_t[gQueueSize]();
    queueHead.value.store(0);
    queueTail.value.store(0);
    // Each channel holds at most one queued read, so the count never needs more than that.
    queueSemaphore = std::make_unique<os::Semaphore>(0, std::max(kQueueSemaphoreMaximum, channelCount));

    gStopRequested.store(false);
    readerThread = os::StartThread(ReaderMain, nullptr, kReaderStackBytes, true);
    if (!readerThread) {
        std::printf("%s: failed to create streaming thread\n", kStreamName);
        return false;
    }
    gReaderStarted.Acquire();
    return true;
}

void FreeReaderState()
{
    delete[] requestQueue;
    requestQueue = nullptr;
    gQueueSize = 0;
    queueSemaphore.reset();
    delete[] channels;
    channels = nullptr;
    channelCount = 0;
}

}  // namespace

bool CdStream::StartReader(int32_t count)
{
    if (channels || count <= 0)
        return false;
    // Transfers go through the kernel's file cache: a read into the caller's buffer needs no
    // alignment, and reads of neighbouring sectors are served from memory.
    overlappedMode = true;
    threadMode = false;
    readsInOrder = os::DiscReadsInRequestOrder();

    void* testBuffer = ::operator new (kImageSectorSize, std::align_val_t{kImageSectorSize});
    imageCount = 0;
    channelCount = count;
    channels = new CdStreamChannel[count];
    TraceMessage("%s: read info %p\n", kStreamName, static_cast<void*>(channels));

    // A direct read of the first archive's first sector tells whether positioned reads work.
    const bool opened = OpenImage(kFirstImage);
    const bool accepted = opened && QueueRead(0, testBuffer, 0, 1);
    CloseImages();
    if (accepted) {
        TraceMessage("Using async loading for streaming\n");
    } else {
        overlappedMode = false;
        TraceMessage("Using sync loading for streaming\n");
    }

    threadMode = true;
    const bool started = StartReaderThread();
    ::operator delete (testBuffer, std::align_val_t{kImageSectorSize});
    if (!started) {
        // Without a reader every queued read would wait for ever: refuse them all instead.
        threadMode = false;
        FreeReaderState();
    }
    return started;
}

void CdStream::Shutdown()
{
    if (readerThread) {
        gStopRequested.store(true);
        // Wakes an idle reader; when the count is at its maximum the reader is awake anyway.
        (void)queueSemaphore->Release();
        os::JoinThread(readerThread);
        readerThread = nullptr;
    }
    for (int32_t i = 0; i < kMaxImages; ++i) {
        os::CloseDiscFile(imageHandles[i]);
        imageHandles[i] = nullptr;
        imageNames[i][0] = '\0';
    }
    imageCount = 0;
    FreeReaderState();
    threadMode = false;
    overlappedMode = false;
    readsInOrder = false;
    lastReadEnd.value.store(0);
}

bool CdStream::OpenImage(const char* path)
{
    if (!path || imageCount >= kMaxImages || std::strlen(path) >= static_cast<size_t>(kImageNameSize))
        return false;
    os::DiscFile* file = os::OpenDiscFile(path);
    if (!file)
        return false;
    imageHandles[imageCount] = file;
    std::strcpy(imageNames[imageCount], path);
    ++imageCount;
    return true;
}

const char* CdStream::GetImageName(int32_t image)
{
    if (image < 0 || image >= kMaxImages || !imageHandles[image])
        return nullptr;
    return imageNames[image];
}

int32_t CdStream::GetImageCount()
{
    return imageCount;
}

int64_t CdStream::GetImageFileSize()
{
    return GetImageFileSize(0);
}

int64_t CdStream::GetImageFileSize(int32_t image)
{
    if (image < 0 || image >= kMaxImages || !imageHandles[image])
        return 0;
    const int64_t size = os::GetDiscFileSize(imageHandles[image]);
    return size < 0 ? 0 : size;
}

void CdStream::CloseImages()
{
    for (int32_t i = 0; i < channelCount; ++i) {
        WaitRead(i);
        channels[i].file = nullptr;
    }
    for (int32_t i = 0; i < kMaxImages; ++i) {
        os::CloseDiscFile(imageHandles[i]);
        imageHandles[i] = nullptr;
        imageNames[i][0] = '\0';
    }
    imageCount = 0;
}

namespace {

// Takes a read in at the position code: remembers its end and gives the archive it lies in;
// null when the read is refused (a channel that does not exist, no buffer, no sectors, an
// archive that is not open, or, with the reader running, a channel with a read not ended or a
// reader that is gone).
os::DiscFile* AcceptRead(int32_t channel, const void* buffer, uint32_t position, uint32_t sectorCount)
{
    lastReadEnd.value.store(position + sectorCount);
    // A read of no sectors would sit in the ring while its channel looks idle, so it is refused.
    if (!ValidChannel(channel) || !buffer || sectorCount == 0)
        return nullptr;
    const uint32_t image = GetImageOfPosition(position);
    os::DiscFile* file = image < static_cast<uint32_t>(kMaxImages) ? imageHandles[image] : nullptr;
    const CdStreamChannel& ch = channels[channel];
    if (threadMode && (!readerThread || ch.handOff.load(std::memory_order_acquire) != 0))
        return nullptr;
    return file;
}

// The request's place and buffer, given to a channel no reader holds.
void TakeRequest(CdStreamChannel& ch, os::DiscFile* file, uint32_t position, void* buffer, uint32_t sectorCount)
{
    const uint32_t sector = GetSectorOfPosition(position);
    ch.sector = sector;
    ch.sectorsToRead = sectorCount;
    ch.offset = static_cast<uint64_t>(sector) * kImageSectorSize;
    ch.buffer = buffer;
    ch.file = file;
}

// A read done by the caller on a channel no reader holds; the channel keeps how it ended.
int32_t ReadDirect(CdStreamChannel& ch, os::DiscFile* file, uint32_t position, void* buffer, uint32_t sectorCount)
{
    TakeRequest(ch, file, position, buffer, sectorCount);
    ch.status.store(PerformRead(ch, sectorCount));
    return ch.status.load();
}

}  // namespace

bool CdStream::QueueRead(int32_t channel, void* buffer, uint32_t position, uint32_t sectorCount)
{
    os::DiscFile* file = AcceptRead(channel, buffer, position, sectorCount);
    if (!file)
        return false;
    CdStreamChannel& ch = channels[channel];
    if (threadMode) {
        ch.status.store(kStatusOk, std::memory_order_relaxed);
        TakeRequest(ch, file, position, buffer, sectorCount);
        // The reader sees the request through the ring and the queue semaphore.
        ch.handOff.store(kHandOffQueued, std::memory_order_relaxed);
        // A channel is handed in only once its last read has left the ring, and the ring has a
        // place more than there are channels, so it cannot fill here: the push leaves out the
        // look at the reader's head (and the reader keeps the head's line to itself).
        PushToRing(channel);
        if (!queueSemaphore->Release())
            std::printf("Signal Sema Error\n");
        return true;
    }

    // Direct reads (the start-up test) complete here; WaitRead then reports how they ended.
    return ReadDirect(ch, file, position, buffer, sectorCount) == kStatusOk;
}

int32_t CdStream::ReadNow(int32_t channel, void* buffer, uint32_t position, uint32_t sectorCount)
{
    // Seek-and-read transfers share the archive's file position with the reader's, so with the
    // reader running they are left to it, one at a time.
    if (threadMode && !overlappedMode) {
        if (!QueueRead(channel, buffer, position, sectorCount))
            return kStatusError;
        return WaitRead(channel);
    }
    // A channel the reader holds, or one whose read has not ended, is left to it.
    os::DiscFile* file = AcceptRead(channel, buffer, position, sectorCount);
    return file ? ReadDirect(channels[channel], file, position, buffer, sectorCount) : kStatusError;
}

uint32_t CdStream::GetLastReadEnd()
{
    return lastReadEnd.value.load();
}

int32_t CdStream::ReadStatus(int32_t channel)
{
    if (!ValidChannel(channel))
        return kStatusError;
    if (!threadMode)
        return kStatusOk;  // direct reads have ended by the time QueueRead returns
    CdStreamChannel& ch = channels[channel];
    // Reads in request order: the read has ended when it is asked about, whatever the reader did
    // meanwhile (the reader and WaitRead's take-over both go in ring order).
    if (readsInOrder)
        WaitRead(channel);
    const uint32_t handOff = ch.handOff.load(std::memory_order_acquire);
    if (handOff & kHandOffReading)
        return kStatusBusy;
    if (handOff != 0)
        return kStatusQueued;
    // Only this thread writes the status of an idle channel: an error is taken back once.
    const int32_t status = ch.status.load(std::memory_order_relaxed);
    if (status != kStatusOk)
        ch.status.store(kStatusOk, std::memory_order_relaxed);
    return status;
}

int32_t CdStream::WaitRead(int32_t channel)
{
    if (!ValidChannel(channel))
        return kStatusError;
    CdStreamChannel& ch = channels[channel];
    if (!threadMode) {
        if (!ch.file)
            return kStatusOk;
        return ch.status.load() == kStatusOk ? kStatusOk : kStatusError;
    }
    uint32_t handOff = ch.handOff.load(std::memory_order_acquire);
    // A read nobody has begun is read here rather than handed over and slept for.
    CdStreamChannel* batch[kMaxBatch];
    const int taken = handOff == kHandOffQueued ? TakeOverHeadReads(channel, batch) : 0;
    if (taken > 0) {
        PerformReads(batch, taken);
        for (int i = 0; i < taken; ++i)
            EndChannelRead(*batch[i]);
        return ch.status.load(std::memory_order_relaxed);
    }
    // The flag is set only on a read that has not ended, in one step with the test: either the
    // reader has ended the read, or it finds the flag as it does and releases the caller.
    while (handOff != 0 &&
           !ch.handOff.compare_exchange_weak(handOff, handOff | kHandOffWaiting, std::memory_order_acquire))
        ;
    if (handOff != 0)
        ch.doneSemaphore->Acquire();
    return ch.status.load(std::memory_order_relaxed);
}

void CdStream::PushRequest(int32_t channel)
{
    if (!requestQueue)
        return;
    const int32_t next = PushToRing(channel);
    if (queueHead.value.load(std::memory_order_relaxed) == next)
        TraceMessage("Queue is full\n");
}

int32_t CdStream::PeekRequest()
{
    if (!requestQueue)
        return -1;
    const int32_t head = queueHead.value.load(std::memory_order_acquire);
    return head == queueTail.value.load(std::memory_order_acquire) ? -1 : requestQueue[head];
}

void CdStream::PopRequest()
{
    if (!requestQueue)
        return;
    const int32_t head = queueHead.value.load(std::memory_order_relaxed);
    if (head == queueTail.value.load(std::memory_order_acquire)) {
        TraceMessage("Queue is empty\n");
        return;
    }
    queueHead.value.store((head + 1) % gQueueSize, std::memory_order_release);
}
