// The disc stream reader against plain reads of the same archive in the same run.
//
// BM_ArchiveReadAgainstPlainRead reads a 64 MB image archive whole, both ways, with the same read
// size and into the same five buffers in turn: plain sequential read(2) calls against the
// reader's channels, all five kept queued. `throughput_ratio` is the reader's
// throughput over the plain reads' (goal: at least 0.9 from 16 sectors a read up).
//
// BM_ArchiveReadAgainstPlainReadOnAThread is the same side by side with the plain reads done on a
// second thread while the caller polls for their end as it polls the reader's channels. On a
// machine where a second thread's transfers run slower than the first's (a busy or virtual
// machine), this shows what the reader itself costs beyond the transfers; `throughput_ratio`
// above stays the measure of the goal.
//
// BM_HandOffAgainstWakeUp measures what a read costs beyond the transfer: one-sector reads on one
// channel, each handed in and waited for (the reader is woken; a caller that comes to wait before
// the reader has begun the read reads it itself rather than sleeping for it), against plain
// one-sector reads of the same sectors, beside a bare thread wake-up: two threads taking turns
// through a mutex and a condition variable (a round trip is two wake-ups). `fixed_us` is the
// time a read takes beyond the plain read, `wakeup_us` one bare wake-up and `fixed_over_wakeup`
// their ratio (goal: at most 2). The three are timed in turn, the order rotating every iteration.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "SideBySide.h"
#include "loading/CdStream.h"
#include "platform/os/Files.h"
#include "support/ArchiveWriter.h"
#include "support/TempFolder.h"

namespace {

constexpr uint32_t kArchiveSectors = 64u * 1024u * 1024u / 2048u;
constexpr int kChannels = 5;

// The archive is written once for all the benchmarks and removed at exit.
struct Archive
{
    Archive()
    {
        temp.MakeFolder("models");
        test::ArchiveWriter writer;
        writer.Add("stream.dff", test::ArchiveWriter::Pattern(size_t{kArchiveSectors} * 2048, 7));
        writer.Write(temp.Path("models/krv3.img"), temp.Path("models/krv3.dir"));
        os::SetCurrentFolder(temp.Path().c_str());
    }
    test::TempFolder temp;
};

Archive& GetArchive()
{
    static Archive archive;
    return archive;
}

struct AlignedBuffer
{
    explicit AlignedBuffer(size_t bytes)
        : data(static_cast<char*>(::operator new (bytes, std::align_val_t{2048}))), size(bytes)
    {}
    ~AlignedBuffer() { ::operator delete (data, std::align_val_t{2048}); }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    char* data;
    size_t size;
};

// Whole archive with read(2), sectorsPerRead sectors at a time, into the same buffers the reader's
// channels use, in the same turn. Bytes read, or -1.
int64_t ReadPlain(const std::string& path, std::vector<std::unique_ptr<AlignedBuffer>>& buffers,
                  uint32_t sectorsPerRead)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return -1;
    int64_t total = 0;
    const size_t chunk = size_t{sectorsPerRead} * 2048;
    for (size_t next = 0;; next = (next + 1) % buffers.size()) {
        const ssize_t got = ::read(descriptor, buffers[next]->data, chunk);
        if (got <= 0)
            break;
        total += got;
    }
    ::close(descriptor);
    return total;
}

// Eases the caller's polling, so that it takes little from a reader on the same core.
inline void CpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Whole archive through the reader's channels. The caller keeps every channel queued: it looks
// at the oldest read's status (as the streamer does each frame) and hands that channel in again
// as soon as its read has ended, so the reader always has reads waiting and what is measured is
// the reader's own throughput (what a blocking wait costs is BM_HandOffAgainstWakeUp's). Bytes
// read, or -1 on a failed read.
int64_t ReadThroughStream(std::vector<std::unique_ptr<AlignedBuffer>>& buffers, uint32_t sectorsPerRead)
{
    int64_t total = 0;
    uint32_t next = 0;
    auto queue = [&](int channel) {
        if (next >= kArchiveSectors)
            return true;
        const uint32_t count = std::min(sectorsPerRead, kArchiveSectors - next);
        if (!CdStream::QueueRead(channel, buffers[channel]->data, next, count))
            return false;
        next += count;
        total += int64_t{count} * 2048;
        return true;
    };
    for (int c = 0; c < kChannels; ++c)
        if (!queue(c))
            return -1;
    int oldest = 0;
    int pending = kChannels;
    while (pending > 0) {
        const int32_t status = CdStream::ReadStatus(oldest);
        if (status == CdStream::kStatusQueued || status == CdStream::kStatusBusy) {
            CpuPause();
            continue;
        }
        if (status != CdStream::kStatusOk)
            return -1;
        --pending;
        if (next < kArchiveSectors) {
            if (!queue(oldest))
                return -1;
            ++pending;
        }
        oldest = (oldest + 1) % kChannels;
    }
    return total;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

bool StartStreaming()
{
    if (CdStream::StartReader(kChannels) && CdStream::OpenImage("MODELS\\KRV3.IMG"))
        return true;
    CdStream::Shutdown();
    return false;
}

// The whole archive through the reader against a baseline reading the same bytes into the same
// buffers, sides alternated; the baseline is handed the archive's path, the buffers and the read
// size. Counters: <name>_MBps, stream_MBps and the baseline's time over the reader's as `ratio`.
template <class Baseline>
void ReaderAgainst(benchmark::State& state, const char* name, const char* ratio, Baseline baseline)
{
    Archive& archive = GetArchive();
    const uint32_t sectorsPerRead = static_cast<uint32_t>(state.range(0));
    const std::string path = archive.temp.Path("models/krv3.img");
    if (!StartStreaming()) {
        state.SkipWithError("the stream reader did not start");
        return;
    }
    std::vector<std::unique_ptr<AlignedBuffer>> buffers;
    for (int c = 0; c < kChannels; ++c)
        buffers.push_back(std::make_unique<AlignedBuffer>(size_t{sectorsPerRead} * 2048));
    constexpr int64_t kArchiveBytes = int64_t{kArchiveSectors} * 2048;

    const bench::SideTimes times = bench::RunSideBySide(
        state, name, [&] { return baseline(path, buffers, sectorsPerRead) == kArchiveBytes; }, "stream",
        [&] { return ReadThroughStream(buffers, sectorsPerRead) == kArchiveBytes; }, "a read came back short");
    CdStream::Shutdown();
    if (times.baseline > 0 && times.measured > 0) {
        const double bytes = double(kArchiveBytes) * double(state.iterations());
        state.counters[std::string(name) + "_MBps"] = bytes / times.baseline / 1e6;
        state.counters["stream_MBps"] = bytes / times.measured / 1e6;
        state.counters[ratio] = times.baseline / times.measured;
    }
}

void BM_ArchiveReadAgainstPlainRead(benchmark::State& state)
{
    ReaderAgainst(state, "plain", "throughput_ratio", ReadPlain);
}
BENCHMARK(BM_ArchiveReadAgainstPlainRead)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

// A thread that runs one job at a time when asked; the caller polls Done() until it has ended.
class Worker
{
public:
    Worker() : mThread([this] { Serve(); }) {}
    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mChanged.notify_one();
        mThread.join();
    }
    void Start(std::function<void()> job)
    {
        mDone.store(false);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mJob = std::move(job);
        }
        mChanged.notify_one();
    }
    bool Done() const { return mDone.load(); }

private:
    void Serve()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mChanged.wait(lock, [this] { return mJob || mStop; });
            if (mStop)
                return;
            std::function<void()> job = std::move(mJob);
            mJob = nullptr;
            lock.unlock();
            job();
            mDone.store(true);
            lock.lock();
        }
    }
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::function<void()> mJob;
    bool mStop = false;
    std::atomic<bool> mDone{true};
    std::thread mThread;
};

void BM_ArchiveReadAgainstPlainReadOnAThread(benchmark::State& state)
{
    Worker worker;
    ReaderAgainst(state, "plain_on_thread", "throughput_ratio_on_thread",
                  [&](const std::string& path, std::vector<std::unique_ptr<AlignedBuffer>>& buffers,
                      uint32_t sectorsPerRead) {
                      int64_t got = -1;
                      worker.Start([&] { got = ReadPlain(path, buffers, sectorsPerRead); });
                      while (!worker.Done())
                          CpuPause();
                      return got;
                  });
}
BENCHMARK(BM_ArchiveReadAgainstPlainReadOnAThread)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

// Two threads taking turns: the caller wakes the other and sleeps until it is woken back.
class PingPong
{
public:
    PingPong() : mThread([this] { Serve(); }) {}
    ~PingPong()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mChanged.notify_all();
        mThread.join();
    }
    void RoundTrip()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mBall = 1;
        mChanged.notify_one();
        mChanged.wait(lock, [this] { return mBall == 0; });
    }

private:
    void Serve()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mChanged.wait(lock, [this] { return mBall == 1 || mStop; });
            if (mStop)
                return;
            mBall = 0;
            mChanged.notify_one();
        }
    }
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mBall = 0;
    bool mStop = false;
    std::thread mThread;
};

void BM_HandOffAgainstWakeUp(benchmark::State& state)
{
    constexpr int kReads = 2000;
    Archive& archive = GetArchive();
    if (!StartStreaming()) {
        state.SkipWithError("the stream reader did not start");
        return;
    }
    const int descriptor = ::open(archive.temp.Path("models/krv3.img").c_str(), O_RDONLY);
    AlignedBuffer buffer(2048);
    PingPong pingPong;
    // Every side reads or wakes kReads times; the sectors are spread over the archive.
    const auto sector = [](int i) { return uint32_t(i) * 7919u % kArchiveSectors; };
    const auto wakeUps = [&] {
        for (int i = 0; i < kReads; ++i)
            pingPong.RoundTrip();
        return true;
    };
    const auto plainReads = [&] {
        for (int i = 0; i < kReads; ++i)
            if (::pread(descriptor, buffer.data, 2048, off_t(sector(i)) * 2048) != 2048)
                return false;
        return true;
    };
    const auto streamReads = [&] {
        for (int i = 0; i < kReads; ++i)
            if (!CdStream::QueueRead(0, buffer.data, sector(i), 1) || CdStream::WaitRead(0) != CdStream::kStatusOk)
                return false;
        return true;
    };
    double seconds[3] = {};
    int first = 0;
    bool ok = descriptor >= 0;
    for (auto _ : state) {
        for (int turn = 0; ok && turn < 3; ++turn) {
            const int side = (first + turn) % 3;
            const auto start = std::chrono::steady_clock::now();
            ok = side == 0 ? wakeUps() : side == 1 ? plainReads() : streamReads();
            seconds[side] += Seconds(std::chrono::steady_clock::now() - start);
        }
        if (!ok) {
            state.SkipWithError("a read failed");
            break;
        }
        first = (first + 1) % 3;
    }
    CdStream::Shutdown();
    if (descriptor >= 0)
        ::close(descriptor);
    if (ok && seconds[0] > 0) {
        const double reads = double(kReads) * double(state.iterations());
        const double wakeUp = seconds[0] / reads / 2.0;
        const double fixed = (seconds[2] - seconds[1]) / reads;
        state.counters["wakeup_us"] = wakeUp * 1e6;
        state.counters["plain_read_us"] = seconds[1] / reads * 1e6;
        state.counters["stream_read_us"] = seconds[2] / reads * 1e6;
        state.counters["fixed_us"] = fixed * 1e6;
        state.counters["fixed_over_wakeup"] = fixed / wakeUp;
    }
}
BENCHMARK(BM_HandOffAgainstWakeUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(5);

}  // namespace
