// Reading a 64 MB image archive through the disc stream reader against plain sequential reads of
// the same file, in the same run and with the same read size. Each iteration reads the whole
// archive both ways; the counters give both throughputs and their ratio (reader / plain).
// The caller keeps all five channels busy and hands finished channels in again four at a time, so
// that the reader always has a read queued while the caller is being woken. Every read is one
// hand-over between two threads; small reads pay that cost on every sector.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "loading/CdStream.h"
#include "platform/os/Files.h"
#include "support/ArchiveWriter.h"
#include "support/TempFolder.h"

namespace {

constexpr uint32_t kArchiveSectors = 64u * 1024u * 1024u / 2048u;
constexpr int kChannels = 5;
constexpr int kBatch = 4;  // channels handed in again together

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

// Whole archive with read(2), sectorsPerRead sectors at a time. Bytes read, or -1.
int64_t ReadPlain(const std::string& path, char* buffer, uint32_t sectorsPerRead)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return -1;
    int64_t total = 0;
    const size_t chunk = size_t{sectorsPerRead} * 2048;
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, chunk);
        if (got <= 0)
            break;
        total += got;
    }
    ::close(descriptor);
    return total;
}

// Whole archive through the reader's channels. The finished channels are handed in again a batch
// at a time, waiting first for the newest of the batch, so that the caller blocks once per batch
// rather than once per read. Bytes read, or -1 on a failed read.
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
    while (true) {
        const bool last = next >= kArchiveSectors;
        const int batch = last ? kChannels : kBatch;
        // The newest read of the batch first: the older ones have ended by then.
        for (int i = batch - 1; i >= 0; --i)
            if (CdStream::WaitRead((oldest + i) % kChannels) != CdStream::kStatusOk)
                return -1;
        if (last)
            break;
        for (int i = 0; i < batch; ++i)
            if (!queue((oldest + i) % kChannels))
                return -1;
        oldest = (oldest + batch) % kChannels;
    }
    return total;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_ArchiveReadAgainstPlainRead(benchmark::State& state)
{
    Archive& archive = GetArchive();
    const uint32_t sectorsPerRead = static_cast<uint32_t>(state.range(0));
    const std::string path = archive.temp.Path("models/krv3.img");
    if (!CdStream::StartReader(kChannels) || !CdStream::OpenImage("MODELS\\KRV3.IMG")) {
        state.SkipWithError("the stream reader did not start");
        CdStream::Shutdown();
        return;
    }
    std::vector<std::unique_ptr<AlignedBuffer>> buffers;
    for (int c = 0; c < kChannels; ++c)
        buffers.push_back(std::make_unique<AlignedBuffer>(size_t{sectorsPerRead} * 2048));
    AlignedBuffer plainBuffer(size_t{sectorsPerRead} * 2048);

    double plainSeconds = 0;
    double streamSeconds = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int64_t plain = ReadPlain(path, plainBuffer.data, sectorsPerRead);
        const auto t1 = std::chrono::steady_clock::now();
        const int64_t streamed = ReadThroughStream(buffers, sectorsPerRead);
        const auto t2 = std::chrono::steady_clock::now();
        if (plain != int64_t{kArchiveSectors} * 2048 || streamed != plain) {
            state.SkipWithError("a read came back short");
            break;
        }
        benchmark::DoNotOptimize(buffers[0]->data[0]);
        plainSeconds += Seconds(t1 - t0);
        streamSeconds += Seconds(t2 - t1);
        bytes += streamed;
    }
    CdStream::Shutdown();
    if (plainSeconds > 0 && streamSeconds > 0) {
        state.counters["plain_MBps"] = static_cast<double>(bytes) / plainSeconds / 1e6;
        state.counters["stream_MBps"] = static_cast<double>(bytes) / streamSeconds / 1e6;
        state.counters["ratio"] = plainSeconds / streamSeconds;
    }
}
BENCHMARK(BM_ArchiveReadAgainstPlainRead)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
