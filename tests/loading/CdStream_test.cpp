#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loading/CdStream.h"
#include "loading/ImageDirectory.h"
#include "platform/os/DiscFile.h"
#include "platform/os/Files.h"
#include "platform/os/Thread.h"
#include "support/ArchiveWriter.h"
#include "support/EnvironmentScope.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"

namespace {

using test::ArchiveWriter;

// Holds the reader thread inside its next disc read until opened, can make reads fail, and notes
// which thread made each read.
class ReaderGate
{
public:
    ReaderGate() { os::SetDiscReadHook(&ReaderGate::Hook, this); }
    ~ReaderGate()
    {
        Open();
        os::SetDiscReadHook(nullptr, nullptr);
    }

    void Close()
    {
        std::lock_guard lock(mMutex);
        mOpen = false;
    }
    void Open()
    {
        std::lock_guard lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    // The next thread other than the gate's maker to read drops itself to the idle scheduling
    // class: woken, it no longer takes the processor from the thread that woke it.
    void LowerTheNextReader()
    {
        std::lock_guard lock(mMutex);
        mLowerReader = true;
    }
    bool ReaderLowered()
    {
        std::lock_guard lock(mMutex);
        return mReaderLowered;
    }
    void FailNextReads(int count)
    {
        std::lock_guard lock(mMutex);
        mFailures = count;
    }
    // Blocks until n reads have begun in all.
    void WaitForReads(int n)
    {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [&] { return mReads >= n; });
    }
    int Reads()
    {
        std::lock_guard lock(mMutex);
        return mReads;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard lock(mMutex);
        return mThreads;
    }

private:
    static bool Hook(void* context)
    {
        ReaderGate& gate = *static_cast<ReaderGate*>(context);
        std::unique_lock lock(gate.mMutex);
        ++gate.mReads;
        gate.mThreads.push_back(std::this_thread::get_id());
        if (gate.mLowerReader && std::this_thread::get_id() != gate.mMaker) {
            gate.mLowerReader = false;
            const sched_param idle{};
            gate.mReaderLowered = pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle) == 0;
        }
        gate.mChanged.notify_all();
        gate.mChanged.wait(lock, [&] { return gate.mOpen; });
        if (gate.mFailures > 0) {
            --gate.mFailures;
            return false;
        }
        return true;
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = true;
    int mFailures = 0;
    int mReads = 0;
    std::vector<std::thread::id> mThreads;
    const std::thread::id mMaker = std::this_thread::get_id();
    bool mLowerReader = false;
    bool mReaderLowered = false;
};

// The first archive holds three entries; the second has 24 sectors of a pattern of its own.
class CdStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mTemp.Path().empty());
        mTemp.MakeFolder("models");
        first.Add("building.dff", ArchiveWriter::Pattern(5000, 1));  // 3 sectors, the last part zero
        first.Add("generic.txd", ArchiveWriter::Pattern(2048, 2));
        first.Add("car.dff", ArchiveWriter::Pattern(9000, 3));
        ASSERT_TRUE(first.Write(mTemp.Path("models/krv3.img"), mTemp.Path("models/krv3.dir")));
        second.Add("big.dff", ArchiveWriter::Pattern(24 * 2048, 4));
        ASSERT_TRUE(second.Write(mTemp.Path("models/second.img"), mTemp.Path("models/second.dir")));
        ASSERT_TRUE(os::SetCurrentFolder(mTemp.Path().c_str()));
    }

    void TearDown() override
    {
        CdStream::Shutdown();
        os::SetThreadStartRefused(false);
    }

    // Starts the reader and opens both archives as images 0 and 1.
    void StartWithImages()
    {
        ASSERT_TRUE(CdStream::StartReader(5));
        ASSERT_TRUE(CdStream::OpenImage("MODELS\\KRV3.IMG"));
        ASSERT_TRUE(CdStream::OpenImage("MODELS\\SECOND.IMG"));
    }

    // The bytes of an archive at [sector, sector + sectors), zero-filled past its end.
    static std::string Expected(const ArchiveWriter& archive, uint32_t sector, uint32_t sectors)
    {
        std::string bytes = archive.ImageBytes().substr(std::min<size_t>(archive.ImageBytes().size(), sector * 2048ull),
                                                        sectors * 2048ull);
        return bytes;
    }

    test::TempFolder mTemp;
    test::TraceCapture mTraces;
    ArchiveWriter first;
    ArchiveWriter second;
};

std::string AsString(const std::vector<char>& buffer)
{
    return std::string(buffer.begin(), buffer.end());
}

TEST_F(CdStreamTest, StartUpChoosesPositionedReadsWhenTheFirstArchiveReads)
{
    ASSERT_TRUE(CdStream::StartReader(5));
    EXPECT_TRUE(mTraces.HasTrace("Using async loading for streaming\n"));
    EXPECT_TRUE(mTraces.HasTrace("Created cdstream thread\n"));
    ASSERT_FALSE(mTraces.Traces().empty());
    EXPECT_EQ(mTraces.Traces().front().rfind("cdvd_stream: read info ", 0), 0u);
    // The test read's archive is closed again; the level list opens the archives for real.
    EXPECT_EQ(CdStream::GetImageCount(), 0);
    EXPECT_EQ(CdStream::GetImageName(0), nullptr);
}

TEST_F(CdStreamTest, StartUpFallsBackToSeekAndReadWithoutTheFirstArchive)
{
    ASSERT_TRUE(std::remove(mTemp.Path("models/krv3.img").c_str()) == 0);
    ASSERT_TRUE(CdStream::StartReader(5));
    EXPECT_TRUE(mTraces.HasTrace("Using sync loading for streaming\n"));
    EXPECT_FALSE(mTraces.HasTrace("Using async loading for streaming\n"));
    // Reads of another archive still go through the reader thread.
    ASSERT_TRUE(CdStream::OpenImage("models/second.img"));
    std::vector<char> buffer(3 * 2048);
    ASSERT_TRUE(CdStream::QueueRead(2, buffer.data(), 16, 3));
    EXPECT_EQ(CdStream::WaitRead(2), CdStream::kStatusOk);
    EXPECT_EQ(AsString(buffer), Expected(second, 16, 3));
}

// Both transfer kinds read the three entries as the directory places them.
TEST_F(CdStreamTest, ReadsEveryEntryOfAThreeEntryArchiveInBothModes)
{
    for (const bool withTestArchive : {true, false}) {
        SCOPED_TRACE(withTestArchive ? "positioned reads" : "seek and read");
        // Without the file under its start-up name the reader falls back to seek and read.
        if (!withTestArchive) {
            ASSERT_EQ(std::rename(mTemp.Path("models/krv3.img").c_str(), mTemp.Path("models/other.img").c_str()), 0);
        }
        ASSERT_TRUE(CdStream::StartReader(5));
        ASSERT_TRUE(CdStream::OpenImage(withTestArchive ? "MODELS\\KRV3.IMG" : "MODELS\\OTHER.IMG"));
        EXPECT_EQ(CdStream::GetImageFileSize(), static_cast<int64_t>(first.ImageBytes().size()));

        CImageDirectory directory(8);
        ASSERT_TRUE(directory.ReadFile("MODELS\\KRV3.DIR"));
        ASSERT_EQ(directory.GetCount(), 3);
        for (const char* name : {"BUILDING.DFF", "generic.txd", "Car.Dff"}) {
            SCOPED_TRACE(name);
            uint32_t sector = 0;
            uint32_t sectors = 0;
            ASSERT_TRUE(directory.FindEntry(name, sector, sectors));
            std::vector<char> buffer(sectors * 2048, 'x');
            ASSERT_TRUE(CdStream::QueueRead(1, buffer.data(), sector, sectors));
            EXPECT_EQ(CdStream::GetLastReadEnd(), sector + sectors);
            EXPECT_EQ(CdStream::WaitRead(1), CdStream::kStatusOk);
            EXPECT_EQ(CdStream::ReadStatus(1), CdStream::kStatusOk);
            EXPECT_EQ(AsString(buffer), Expected(first, sector, sectors));
        }
        CdStream::Shutdown();
    }
}

TEST_F(CdStreamTest, ThePositionCodesArchiveSelectsTheImage)
{
    StartWithImages();
    // Sector 16 of image 1, three sectors: bytes 32768..38911 of the second archive.
    std::vector<char> buffer(3 * 2048);
    ASSERT_TRUE(CdStream::QueueRead(0, buffer.data(), (1u << 24) | 16u, 3));
    EXPECT_EQ(CdStream::WaitRead(0), CdStream::kStatusOk);
    EXPECT_EQ(AsString(buffer), second.ImageBytes().substr(32768, 38912 - 32768));
    EXPECT_EQ(CdStream::GetLastReadEnd(), ((1u << 24) | 16u) + 3u);
}

TEST_F(CdStreamTest, FiveChannelsReadAtOnce)
{
    StartWithImages();
    struct Read
    {
        uint32_t position;
        uint32_t sectors;
        const ArchiveWriter* archive;
    } reads[5] = {
        {0, 3, &first}, {3, 1, &first}, {(1u << 24) | 2u, 8, &second}, {4, 5, &first}, {1u << 24, 24, &second}};
    std::vector<std::vector<char>> buffers;
    for (const Read& read : reads)
        buffers.emplace_back(read.sectors * 2048, 'x');
    for (int channel = 0; channel < 5; ++channel)
        ASSERT_TRUE(
            CdStream::QueueRead(channel, buffers[channel].data(), reads[channel].position, reads[channel].sectors));
    // Blocking waits on some channels, polling on the others.
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(CdStream::WaitRead(channel), CdStream::kStatusOk);
    for (int channel = 3; channel < 5; ++channel) {
        int32_t status;
        while ((status = CdStream::ReadStatus(channel)) == CdStream::kStatusQueued || status == CdStream::kStatusBusy)
            std::this_thread::yield();
        EXPECT_EQ(status, CdStream::kStatusOk);
    }
    for (int channel = 0; channel < 5; ++channel) {
        const Read& read = reads[channel];
        EXPECT_EQ(AsString(buffers[channel]), Expected(*read.archive, read.position & 0xFFFFFF, read.sectors))
            << "channel " << channel;
    }
    EXPECT_FALSE(mTraces.HasTrace("Queue is full\n"));
    EXPECT_FALSE(mTraces.HasTrace("Queue is empty\n"));
}

// Reads that run past the end of the archive, or that the disc refuses, end with the error
// status; it is reported once by ReadStatus and the data never counts as read.
TEST_F(CdStreamTest, AReadPastTheEndOrAFailedReadReportsTheErrorOnce)
{
    // A directory that places an entry past the end of its archive.
    ArchiveWriter broken;
    broken.Add("real.dff", ArchiveWriter::Pattern(2048, 9));
    broken.AddDirectoryOnly("ghost.dff", 40, 2);
    ASSERT_TRUE(broken.Write(mTemp.Path("models/broken.img"), mTemp.Path("models/broken.dir")));
    StartWithImages();
    ASSERT_TRUE(CdStream::OpenImage("models/broken.img"));
    CImageDirectory directory(4);
    ASSERT_TRUE(directory.ReadFile("models/broken.dir"));
    uint32_t ghostSector = 0;
    uint32_t ghostSectors = 0;
    ASSERT_TRUE(directory.FindEntry("ghost.dff", ghostSector, ghostSectors));

    struct Case
    {
        const char* what;
        uint32_t position;
        uint32_t sectors;
        bool injectFailure;
    } cases[] = {
        {"wholly past the end", (2u << 24) | ghostSector, ghostSectors, false},
        {"straddling the end", 7, 4, false},  // the first archive has 9 sectors
        {"a missing sector of image 1", (1u << 24) | 24u, 1, false},
        {"refused by the disc", 0, 1, true},
    };
    ReaderGate gate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gate.FailNextReads(c.injectFailure ? 1 : 0);
        std::vector<char> buffer(c.sectors * 2048);
        ASSERT_TRUE(CdStream::QueueRead(3, buffer.data(), c.position, c.sectors));
        EXPECT_EQ(CdStream::WaitRead(3), CdStream::kStatusError);
        EXPECT_EQ(CdStream::ReadStatus(3), CdStream::kStatusError);
        EXPECT_EQ(CdStream::ReadStatus(3), CdStream::kStatusOk);
    }
    // The next read on the channel is a fresh one.
    std::vector<char> buffer(2048);
    ASSERT_TRUE(CdStream::QueueRead(3, buffer.data(), 2u << 24, 1));
    EXPECT_EQ(CdStream::WaitRead(3), CdStream::kStatusOk);
    EXPECT_EQ(AsString(buffer), broken.ImageBytes().substr(0, 2048));
}

// An archive whose last entry is not padded to a whole sector: a read that ends inside that last
// partial sector gives the bytes the file has (the rest of the sector zero), as a plain read of
// the file would; one that runs a whole sector further still fails.
TEST_F(CdStreamTest, AReadEndingInsideTheLastPartialSectorGivesTheBytesTheFileHas)
{
    ArchiveWriter unpadded;
    unpadded.Add("first.dff", ArchiveWriter::Pattern(2048, 5));
    const uint32_t last = unpadded.AddUnpadded("last.dff", ArchiveWriter::Pattern(3000, 6));  // 2 sectors
    ASSERT_TRUE(unpadded.Write(mTemp.Path("models/unpadded.img"), mTemp.Path("models/unpadded.dir")));
    ASSERT_EQ(unpadded.ImageBytes().size(), 2048u + 3000u);
    StartWithImages();
    ASSERT_TRUE(CdStream::OpenImage("models/unpadded.img"));

    struct Case
    {
        const char* what;
        uint32_t sector;
        uint32_t sectors;
        int32_t status;
    } cases[] = {
        {"the last entry", last, 2, CdStream::kStatusOk},
        {"the whole archive", 0, 3, CdStream::kStatusOk},
        {"the partial sector alone", last + 1, 1, CdStream::kStatusOk},
        {"a sector past the partial one", last, 3, CdStream::kStatusError},
        {"only past the end", last + 2, 1, CdStream::kStatusError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> buffer(c.sectors * 2048, 'x');
        ASSERT_TRUE(CdStream::QueueRead(4, buffer.data(), (2u << 24) | c.sector, c.sectors));
        EXPECT_EQ(CdStream::WaitRead(4), c.status);
        EXPECT_EQ(CdStream::ReadStatus(4), c.status);
        if (c.status != CdStream::kStatusOk)
            continue;
        std::string expected = unpadded.ImageBytes().substr(c.sector * 2048ull);
        expected.resize(buffer.size(), '\0');
        EXPECT_EQ(AsString(buffer), expected);
    }
}

TEST_F(CdStreamTest, ABusyChannelShowsItsStateAndRefusesASecondRead)
{
    StartWithImages();
    ReaderGate gate;
    gate.Close();
    std::vector<char> held(2048, 'h');
    std::vector<char> queued(2048, 'q');
    ASSERT_TRUE(CdStream::QueueRead(0, held.data(), 1, 1));
    gate.WaitForReads(1);
    ASSERT_TRUE(CdStream::QueueRead(1, queued.data(), 2, 1));
    EXPECT_EQ(CdStream::ReadStatus(0), CdStream::kStatusBusy);
    EXPECT_EQ(CdStream::ReadStatus(1), CdStream::kStatusQueued);

    // Neither channel takes another read while it has one; the refused buffer stays untouched.
    std::vector<char> refused(2048, 'r');
    EXPECT_FALSE(CdStream::QueueRead(0, refused.data(), 0, 1));
    EXPECT_FALSE(CdStream::QueueRead(1, refused.data(), 0, 1));
    EXPECT_EQ(CdStream::GetLastReadEnd(), 1u);  // remembered even for a refused read

    gate.Open();
    EXPECT_EQ(CdStream::WaitRead(0), CdStream::kStatusOk);
    EXPECT_EQ(CdStream::WaitRead(1), CdStream::kStatusOk);
    EXPECT_EQ(AsString(held), Expected(first, 1, 1));
    EXPECT_EQ(AsString(queued), Expected(first, 2, 1));
    EXPECT_EQ(AsString(refused), std::string(2048, 'r'));
    EXPECT_EQ(gate.Reads(), 2);
}

// Queued reads that continue one another in one archive are served by one transfer, each into
// its own buffer; the newest queued read waits for a turn of its own, and a read elsewhere too.
// Each ends as it would alone: one that runs whole sectors past the archive's end fails, the
// reads before it do not.
TEST_F(CdStreamTest, NeighbouringQueuedReadsShareOneTransfer)
{
    StartWithImages();
    ReaderGate gate;
    gate.Close();
    struct Read
    {
        uint32_t position;
        uint32_t sectors;
        int32_t status;
    };
    // The second archive has 24 sectors; the first channel is held while the others queue.
    const Read reads[5] = {{(1u << 24) | 0u, 1, CdStream::kStatusOk},
                           {(1u << 24) | 4u, 2, CdStream::kStatusOk},
                           {(1u << 24) | 6u, 18, CdStream::kStatusOk},
                           {(1u << 24) | 24u, 1, CdStream::kStatusError},
                           {(1u << 24) | 25u, 1, CdStream::kStatusError}};
    std::vector<std::vector<char>> buffers;
    for (const Read& read : reads)
        buffers.emplace_back(read.sectors * 2048, 'x');
    ASSERT_TRUE(CdStream::QueueRead(0, buffers[0].data(), reads[0].position, reads[0].sectors));
    gate.WaitForReads(1);
    for (int channel = 1; channel < 5; ++channel)
        ASSERT_TRUE(
            CdStream::QueueRead(channel, buffers[channel].data(), reads[channel].position, reads[channel].sectors));
    gate.Open();
    for (int channel = 0; channel < 5; ++channel)
        EXPECT_EQ(CdStream::WaitRead(channel), reads[channel].status) << "channel " << channel;
    // The held read, then channels 1 to 3 together, then the newest alone.
    EXPECT_EQ(gate.Reads(), 3);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(AsString(buffers[channel]), Expected(second, reads[channel].position & 0xFFFFFF, reads[channel].sectors))
            << "channel " << channel;
    EXPECT_FALSE(mTraces.HasTrace("Queue is empty\n"));
}

TEST_F(CdStreamTest, ReadsNamingNoOpenArchiveOrChannelAreRefused)
{
    StartWithImages();
    std::vector<char> buffer(2048, 'b');
    struct Case
    {
        const char* what;
        int32_t channel;
        uint32_t position;
        void* buffer;
        uint32_t sectors;
    } cases[] = {
        {"image 2 is not open", 0, 2u << 24, buffer.data(), 1},
        {"image 255", 0, 0xFF000000u, buffer.data(), 1},
        {"channel 5 of 5", 5, 0, buffer.data(), 1},
        {"channel -1", -1, 0, buffer.data(), 1},
        {"no buffer", 0, 0, nullptr, 1},
        {"no sectors", 0, 0, buffer.data(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(CdStream::QueueRead(c.channel, c.buffer, c.position, c.sectors));
    }
    EXPECT_EQ(CdStream::ReadStatus(5), CdStream::kStatusError);
    EXPECT_EQ(CdStream::WaitRead(-1), CdStream::kStatusError);
    EXPECT_EQ(CdStream::ReadStatus(0), CdStream::kStatusOk);
    EXPECT_EQ(AsString(buffer), std::string(2048, 'b'));
}

TEST_F(CdStreamTest, ManyShortReadsNeverLoseAWakeUp)
{
    StartWithImages();
    std::vector<char> buffer(2048);
    for (int i = 0; i < 2000; ++i) {
        const int32_t channel = i % 5;
        const uint32_t sector = static_cast<uint32_t>(i % 9);
        ASSERT_TRUE(CdStream::QueueRead(channel, buffer.data(), sector, 1)) << i;
        // Every other round the read has probably ended before the wait starts.
        if (i % 2)
            std::this_thread::yield();
        ASSERT_EQ(CdStream::WaitRead(channel), CdStream::kStatusOk) << i;
        ASSERT_EQ(AsString(buffer), Expected(first, sector, 1)) << i;
    }
}

TEST_F(CdStreamTest, OpenImageRefusesANinthArchiveAndAnOverlongName)
{
    ASSERT_TRUE(CdStream::StartReader(5));
    EXPECT_FALSE(CdStream::OpenImage("models/missing.img"));
    // A name of 63 characters fits its field; 64 does not.
    const std::string fits = "models/" + std::string(56, 'a');
    const std::string tooLong = "models/" + std::string(57, 'b');
    mTemp.WriteFile(fits, "x");
    mTemp.WriteFile(tooLong, "x");
    ASSERT_EQ(fits.size(), 63u);
    EXPECT_FALSE(CdStream::OpenImage(tooLong.c_str()));
    EXPECT_EQ(CdStream::GetImageCount(), 0);
    ASSERT_TRUE(CdStream::OpenImage(fits.c_str()));
    EXPECT_STREQ(CdStream::GetImageName(0), fits.c_str());
    for (int i = 1; i < 8; ++i)
        ASSERT_TRUE(CdStream::OpenImage("MODELS\\KRV3.IMG")) << i;
    EXPECT_EQ(CdStream::GetImageCount(), 8);
    EXPECT_FALSE(CdStream::OpenImage("MODELS\\SECOND.IMG"));
    EXPECT_EQ(CdStream::GetImageCount(), 8);
    EXPECT_STREQ(CdStream::GetImageName(7), "MODELS\\KRV3.IMG");
    EXPECT_EQ(CdStream::GetImageName(8), nullptr);
    EXPECT_EQ(CdStream::GetImageFileSize(), 1);

    CdStream::CloseImages();
    EXPECT_EQ(CdStream::GetImageCount(), 0);
    EXPECT_EQ(CdStream::GetImageName(0), nullptr);
    EXPECT_EQ(CdStream::GetImageFileSize(), 0);
}

TEST_F(CdStreamTest, ClosingTheArchivesWaitsForAReadInFlight)
{
    StartWithImages();
    ReaderGate gate;
    gate.Close();
    std::vector<char> buffer(24 * 2048);
    ASSERT_TRUE(CdStream::QueueRead(4, buffer.data(), 1u << 24, 24));
    gate.WaitForReads(1);

    // The closing runs on a thread of its own so that this one can open the gate.
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        CdStream::CloseImages();
        closed.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(closed.load());
    gate.Open();
    closer.join();
    EXPECT_TRUE(closed.load());
    EXPECT_EQ(CdStream::GetImageCount(), 0);
    EXPECT_EQ(CdStream::ReadStatus(4), CdStream::kStatusOk);
    EXPECT_EQ(AsString(buffer), second.ImageBytes());
}

TEST_F(CdStreamTest, AReaderThatCannotStartRefusesEveryRead)
{
    os::SetThreadStartRefused(true);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CdStream::StartReader(5));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "cdvd_stream: failed to create streaming thread\n");
    ASSERT_TRUE(CdStream::OpenImage("MODELS\\KRV3.IMG"));
    std::vector<char> buffer(2048);
    EXPECT_FALSE(CdStream::QueueRead(0, buffer.data(), 0, 1));
    EXPECT_EQ(CdStream::WaitRead(0), CdStream::kStatusError);
    CdStream::CloseImages();

    // Once threads can start again, so can the reader.
    CdStream::Shutdown();
    os::SetThreadStartRefused(false);
    ASSERT_TRUE(CdStream::StartReader(5));
    ASSERT_TRUE(CdStream::OpenImage("MODELS\\KRV3.IMG"));
    ASSERT_TRUE(CdStream::QueueRead(0, buffer.data(), 0, 1));
    EXPECT_EQ(CdStream::WaitRead(0), CdStream::kStatusOk);
}

TEST_F(CdStreamTest, ShutdownWithReadsQueuedEndsTheReaderAndCanStartAgain)
{
    StartWithImages();
    ReaderGate gate;
    gate.Close();
    std::vector<std::vector<char>> buffers(5, std::vector<char>(2048));
    ASSERT_TRUE(CdStream::QueueRead(0, buffers[0].data(), 0, 1));
    gate.WaitForReads(1);
    for (int channel = 1; channel < 5; ++channel)
        ASSERT_TRUE(CdStream::QueueRead(channel, buffers[channel].data(), static_cast<uint32_t>(channel), 1));
    // All five are in the ring at once (the held one is popped only when its read ends).
    EXPECT_EQ(CdStream::PeekRequest(), 0);
    for (int channel = 1; channel < 5; ++channel)
        EXPECT_EQ(CdStream::ReadStatus(channel), CdStream::kStatusQueued) << channel;
    EXPECT_FALSE(mTraces.HasTrace("Queue is full\n"));

    std::thread stopper([] { CdStream::Shutdown(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.Open();
    stopper.join();
    EXPECT_LE(gate.Reads(), 5);
    EXPECT_EQ(CdStream::GetImageCount(), 0);
    EXPECT_EQ(CdStream::ReadStatus(0), CdStream::kStatusError);  // no channels any more

    ASSERT_TRUE(CdStream::StartReader(5));
    ASSERT_TRUE(CdStream::OpenImage("MODELS\\KRV3.IMG"));
    ASSERT_TRUE(CdStream::QueueRead(0, buffers[0].data(), 6, 1));
    EXPECT_EQ(CdStream::WaitRead(0), CdStream::kStatusOk);
    EXPECT_EQ(AsString(buffers[0]), Expected(first, 6, 1));
}

TEST_F(CdStreamTest, TheRingOfQueuedChannels)
{
    EXPECT_EQ(CdStream::PeekRequest(), -1);  // before start there is no ring
    ASSERT_TRUE(CdStream::StartReader(5));
    EXPECT_EQ(CdStream::PeekRequest(), -1);
    CdStream::PopRequest();
    EXPECT_TRUE(mTraces.HasTrace("Queue is empty\n"));
}

}  // namespace

// A channel handed in again as soon as its read is waited for, many times over: every wait ends
// with that read's own bytes in the buffer. (The reader's last touch of an ended read must not
// be taken for the next read's wake-up.)
TEST_F(CdStreamTest, AChannelQueuedAgainAtOnceGetsEachReadsOwnBytes)
{
    StartWithImages();
    std::vector<char> buffer(2048);
    int wrong = 0;
    for (int i = 0; i < 20000 && wrong == 0; ++i) {
        const uint32_t sector = uint32_t(i % 24);
        buffer.assign(buffer.size(), 'x');
        ASSERT_TRUE(CdStream::QueueRead(0, buffer.data(), (1u << 24) | sector, 1)) << "read " << i;
        ASSERT_EQ(CdStream::WaitRead(0), CdStream::kStatusOk) << "read " << i;
        if (AsString(buffer) != Expected(second, sector, 1)) {
            ADD_FAILURE() << "read " << i << " ended before its bytes came";
            ++wrong;
        }
    }
}

// A read done at once gives what the same read handed to the reader and waited for gives: the
// bytes, the status (reported once more by ReadStatus), the remembered end and the refusals; it
// is read on the caller's thread.
TEST_F(CdStreamTest, AReadDoneAtOnceGivesWhatAQueuedReadWaitedForGives)
{
    StartWithImages();
    struct Case
    {
        const char* what;
        int32_t channel;
        uint32_t position;
        uint32_t sectors;
        int32_t status;
    } cases[] = {
        {"an entry", 2, 0, 3, CdStream::kStatusOk},
        {"the last entry", 0, 4, 5, CdStream::kStatusOk},
        {"the second archive", 4, (1u << 24) | 3u, 21, CdStream::kStatusOk},
        {"straddling the end", 1, 7, 4, CdStream::kStatusError},
        {"no sectors", 1, 2, 0, CdStream::kStatusError},
        {"an archive not open", 1, 5u << 24, 1, CdStream::kStatusError},
        {"no such channel", 5, 0, 1, CdStream::kStatusError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> queued(c.sectors * 2048 + 1, 'q');
        std::vector<char> now(c.sectors * 2048 + 1, 'q');
        const bool accepted = CdStream::QueueRead(c.channel, queued.data(), c.position, c.sectors);
        const int32_t queuedStatus = accepted ? CdStream::WaitRead(c.channel) : CdStream::kStatusError;
        if (accepted) {
            EXPECT_EQ(CdStream::ReadStatus(c.channel), queuedStatus);
        }
        CdStream::QueueRead(c.channel, nullptr, 0, 0);  // another end remembered meanwhile

        ReaderGate gate;
        EXPECT_EQ(CdStream::ReadNow(c.channel, now.data(), c.position, c.sectors), c.status);
        EXPECT_EQ(queuedStatus, c.status);
        EXPECT_EQ(CdStream::GetLastReadEnd(), c.position + c.sectors);
        if (accepted) {
            EXPECT_EQ(CdStream::ReadStatus(c.channel), c.status);
            EXPECT_EQ(CdStream::ReadStatus(c.channel), CdStream::kStatusOk);
        }
        if (c.status == CdStream::kStatusOk) {
            EXPECT_EQ(AsString(now), AsString(queued));
        }
        const std::vector<std::thread::id> ids = gate.Threads();
        for (const std::thread::id& id : ids)
            EXPECT_EQ(id, std::this_thread::get_id());
        EXPECT_EQ(ids.size(), accepted ? 1u : 0u);
    }
}

// A channel whose read the reader holds or has queued is left to it.
TEST_F(CdStreamTest, AReadDoneAtOnceLeavesAChannelWithAReadToTheReader)
{
    StartWithImages();
    ReaderGate gate;
    gate.Close();
    std::vector<char> held(2048, 'h');
    std::vector<char> queued(2048, 'q');
    std::vector<char> refused(2048, 'r');
    ASSERT_TRUE(CdStream::QueueRead(0, held.data(), 1, 1));
    gate.WaitForReads(1);
    ASSERT_TRUE(CdStream::QueueRead(1, queued.data(), 2, 1));
    EXPECT_EQ(CdStream::ReadNow(0, refused.data(), 3, 1), CdStream::kStatusError);
    EXPECT_EQ(CdStream::ReadNow(1, refused.data(), 3, 1), CdStream::kStatusError);
    EXPECT_EQ(AsString(refused), std::string(2048, 'r'));
    gate.Open();
    EXPECT_EQ(CdStream::WaitRead(0), CdStream::kStatusOk);
    EXPECT_EQ(CdStream::WaitRead(1), CdStream::kStatusOk);
    EXPECT_EQ(CdStream::ReadStatus(0), CdStream::kStatusOk);
    EXPECT_EQ(AsString(held), Expected(first, 1, 1));
    EXPECT_EQ(AsString(queued), Expected(first, 2, 1));
    EXPECT_EQ(gate.Reads(), 2);
    // Ended, the channels read at once again.
    EXPECT_EQ(CdStream::ReadNow(0, refused.data(), 3, 1), CdStream::kStatusOk);
    EXPECT_EQ(AsString(refused), Expected(first, 3, 1));
}

// A caller that comes to wait for a read the reader has not begun reads it itself instead of
// sleeping until the reader has: the same bytes, then the reader's turn as before.
TEST_F(CdStreamTest, AReadWaitedForBeforeTheReaderBeginsItIsReadByTheCaller)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "with one processor the woken reader may always begin the read first";
    StartWithImages();
    ReaderGate gate;
    // On a busy machine a woken reader that outranks its waker takes the processor at once and
    // always claims the read first: one read through the reader lowers it (the reader thread ends
    // with the test).
    gate.LowerTheNextReader();
    std::vector<char> buffer(2048);
    ASSERT_TRUE(CdStream::QueueRead(0, buffer.data(), 1, 1));
    ASSERT_EQ(CdStream::WaitRead(0), CdStream::kStatusOk);
    if (!gate.ReaderLowered() && gate.Threads().back() != std::this_thread::get_id())
        GTEST_SKIP() << "the reader thread could not be given the idle scheduling class";
    bool readHere = false;
    for (int i = 0; i < 2000 && !readHere; ++i) {
        const uint32_t sector = uint32_t(i % 24);
        buffer.assign(buffer.size(), 'x');
        ASSERT_TRUE(CdStream::QueueRead(0, buffer.data(), (1u << 24) | sector, 1)) << i;
        ASSERT_EQ(CdStream::WaitRead(0), CdStream::kStatusOk) << i;
        ASSERT_EQ(AsString(buffer), Expected(second, sector, 1)) << i;
        const std::vector<std::thread::id> threads = gate.Threads();
        readHere = threads.back() == std::this_thread::get_id();
    }
    EXPECT_TRUE(readHere);
    // Taken over, the channel reads through the reader again.
    std::vector<char> other(2 * 2048, 'o');
    ASSERT_TRUE(CdStream::QueueRead(1, other.data(), 3, 2));
    EXPECT_EQ(CdStream::WaitRead(1), CdStream::kStatusOk);
    EXPECT_EQ(AsString(other), Expected(first, 3, 2));
    EXPECT_EQ(CdStream::ReadStatus(0), CdStream::kStatusOk);
    EXPECT_EQ(CdStream::PeekRequest(), -1);
}

// A waited-for read behind another in the ring is left to the reader, so reads still begin in
// the order they were handed in.
TEST_F(CdStreamTest, AWaitedForReadBehindAnotherIsLeftToTheReader)
{
    StartWithImages();
    ReaderGate gate;
    gate.Close();
    std::vector<char> held(2048, 'h');
    std::vector<char> behind(2048, 'b');
    ASSERT_TRUE(CdStream::QueueRead(0, held.data(), 1, 1));
    gate.WaitForReads(1);
    ASSERT_TRUE(CdStream::QueueRead(1, behind.data(), (1u << 24) | 9u, 1));
    int32_t status = -1;
    std::thread::id waiterId;
    std::thread waiter([&] {
        waiterId = std::this_thread::get_id();
        status = CdStream::WaitRead(1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(gate.Threads().size(), 1u);  // the waiter has not read the second one
    gate.Open();
    waiter.join();
    EXPECT_EQ(status, CdStream::kStatusOk);
    EXPECT_EQ(CdStream::WaitRead(0), CdStream::kStatusOk);
    EXPECT_EQ(AsString(held), Expected(first, 1, 1));
    EXPECT_EQ(AsString(behind), Expected(second, 9, 1));
    const std::vector<std::thread::id> threads = gate.Threads();
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[1], threads[0]);
    EXPECT_NE(threads[1], waiterId);
}

// With seek-and-read transfers the reader's file position is its own: a waited-for read and a
// read done at once go through the reader, one after another, even while the reader is between
// its seek and its read.
TEST_F(CdStreamTest, SeekAndReadTransfersStayWithTheReader)
{
    ASSERT_TRUE(std::remove(mTemp.Path("models/krv3.img").c_str()) == 0);
    ASSERT_TRUE(CdStream::StartReader(5));
    ASSERT_TRUE(mTraces.HasTrace("Using sync loading for streaming\n"));
    ASSERT_TRUE(CdStream::OpenImage("models/second.img"));
    ReaderGate gate;
    std::vector<char> waited(2048);
    ASSERT_TRUE(CdStream::QueueRead(0, waited.data(), 5, 1));
    EXPECT_EQ(CdStream::WaitRead(0), CdStream::kStatusOk);
    EXPECT_EQ(AsString(waited), Expected(second, 5, 1));

    gate.Close();
    std::vector<char> held(3 * 2048, 'h');
    std::vector<char> now(2 * 2048, 'n');
    ASSERT_TRUE(CdStream::QueueRead(0, held.data(), 2, 3));
    gate.WaitForReads(2);  // the reader has placed the file at sector 2
    int32_t status = -1;
    std::thread::id nowId;
    std::thread reader([&] {
        nowId = std::this_thread::get_id();
        status = CdStream::ReadNow(1, now.data(), 15, 2);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    gate.Open();
    reader.join();
    EXPECT_EQ(status, CdStream::kStatusOk);
    EXPECT_EQ(CdStream::WaitRead(0), CdStream::kStatusOk);
    EXPECT_EQ(AsString(held), Expected(second, 2, 3));
    EXPECT_EQ(AsString(now), Expected(second, 15, 2));
    const std::vector<std::thread::id> threads = gate.Threads();
    ASSERT_EQ(threads.size(), 3u);
    for (const std::thread::id& id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_NE(id, nowId);
    }
}

// With the os asking for disc reads in request order, a read has ended by the time its status is
// first asked, however slow the reader is: asking for the last of three waits for all three, in
// the order they were handed in, and a failure is still reported once. Any other value of the
// setting leaves the reads to the reader's pace.
TEST_F(CdStreamTest, ReadsInRequestOrderHaveEndedWhenTheirStatusIsFirstAsked)
{
    std::vector<char> a(2048, 'a'), b(3 * 2048, 'b'), c(2048, 'c');
    {
        test::EnvironmentScope order("KRV3_DISC_READS", "in-order");
        StartWithImages();
        ReaderGate gate;
        gate.Close();
        ASSERT_TRUE(CdStream::QueueRead(0, a.data(), 1, 1));
        ASSERT_TRUE(CdStream::QueueRead(3, b.data(), (1u << 24) | 16u, 3));
        ASSERT_TRUE(CdStream::QueueRead(1, c.data(), 6, 1));
        gate.WaitForReads(1);  // the reader is held inside the first read
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.Open();
        });
        EXPECT_EQ(CdStream::ReadStatus(1), CdStream::kStatusOk);
        opener.join();
        EXPECT_EQ(AsString(c), Expected(first, 6, 1));
        EXPECT_EQ(AsString(a), Expected(first, 1, 1));
        EXPECT_EQ(AsString(b), second.ImageBytes().substr(32768, 3 * 2048));
        EXPECT_EQ(CdStream::ReadStatus(0), CdStream::kStatusOk);
        EXPECT_EQ(CdStream::ReadStatus(3), CdStream::kStatusOk);

        gate.FailNextReads(1);
        ASSERT_TRUE(CdStream::QueueRead(2, a.data(), 0, 1));
        EXPECT_EQ(CdStream::ReadStatus(2), CdStream::kStatusError);
        EXPECT_EQ(CdStream::ReadStatus(2), CdStream::kStatusOk);
        CdStream::Shutdown();
    }

    test::EnvironmentScope other("KRV3_DISC_READS", "yes");
    StartWithImages();
    ReaderGate gate;
    gate.Close();
    ASSERT_TRUE(CdStream::QueueRead(0, a.data(), 1, 1));
    gate.WaitForReads(1);
    EXPECT_EQ(CdStream::ReadStatus(0), CdStream::kStatusBusy);
    gate.Open();
    EXPECT_EQ(CdStream::WaitRead(0), CdStream::kStatusOk);
}
