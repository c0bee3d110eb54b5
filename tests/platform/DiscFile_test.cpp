/*
 * Checks positioned and scattered reads of a disc file, then the worker threads and counting
 * semaphores of the same platform layer. The file tests write ten digits into a temporary folder
 * and make it the current one, so each byte's value equals its offset and a wrong offset shows up
 * in the text read. The thread tests pass a pointer to a local struct into the worker, so the join
 * has to come before the results are read and the struct goes out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/os/DiscFile.h"
#include "platform/os/Files.h"
#include "platform/os/Thread.h"
#include "support/TempFolder.h"

namespace {

TEST(DiscFile, PositionedReadsLeaveTheFilePositionAndStopAtTheEnd)
{
    test::TempFolder temp;
    temp.MakeFolder("models");
    temp.WriteFile("models/data.img", "0123456789");
    ASSERT_TRUE(os::SetCurrentFolder(temp.Path().c_str()));

    // Opened with backslashes and in capitals, though the file was written as models/data.img.
    os::DiscFile* file = os::OpenDiscFile("MODELS\\DATA.IMG");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(os::GetDiscFileSize(file), 10);
    char buffer[8] = {};
    // The count comes before the offset: 4 bytes from offset 6 are the file's last four.
    EXPECT_EQ(os::ReadDiscFileAt(file, buffer, 4, 6), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // The shared position has not moved: a plain read starts at 0.
    EXPECT_EQ(os::ReadDiscFile(file, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "012");
    // Only offsets 7, 8 and 9 remain, so 3 of the 8 bytes come back; starting past the end gives
    // 0, while a null file gives -1.
    EXPECT_EQ(os::ReadDiscFileAt(file, buffer, 8, 7), 3);
    EXPECT_EQ(os::ReadDiscFileAt(file, buffer, 8, 100), 0);
    ASSERT_TRUE(os::SeekDiscFile(file, 8));
    EXPECT_EQ(os::ReadDiscFile(file, buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    os::CloseDiscFile(file);

    EXPECT_EQ(os::OpenDiscFile("models/missing.img"), nullptr);
    EXPECT_EQ(os::OpenDiscFile("models"), nullptr);  // a folder is no disc file
    EXPECT_EQ(os::ReadDiscFileAt(nullptr, buffer, 1, 0), -1);
}

// A scattered read fills its buffers in turn from one offset, and stops where the file does.
TEST(DiscFile, ScatteredReadsFillTheirBuffersInTurn)
{
    test::TempFolder temp;
    temp.WriteFile("data.img", "0123456789");
    ASSERT_TRUE(os::SetCurrentFolder(temp.Path().c_str()));
    os::DiscFile* file = os::OpenDiscFile("DATA.IMG");
    ASSERT_NE(file, nullptr);
    char a[3] = {}, b[1] = {}, c[4] = {};
    const os::DiscBuffer parts[] = {{a, 3}, {b, 1}, {c, 4}};
    // 3 + 1 + 4 bytes from offset 1 take the digits 1 to 8. From offset 5 only five are left,
    // which fill a and b and put one byte in c.
    EXPECT_EQ(os::ReadDiscFileScattered(file, parts, 3, 1), 8);
    EXPECT_EQ(std::string(a, 3) + std::string(b, 1) + std::string(c, 4), "12345678");
    EXPECT_EQ(os::ReadDiscFileScattered(file, parts, 3, 5), 5) << "the file ends inside the last buffer";
    EXPECT_EQ(std::string(a, 3) + std::string(b, 1) + std::string(c, 1), "56789");
    EXPECT_EQ(os::ReadDiscFileScattered(file, parts, 3, 10), 0);
    EXPECT_EQ(os::ReadDiscFileScattered(file, parts, 0, 0), 0);
    // The array holds just three parts, so the count must be refused before the parts are read.
    EXPECT_EQ(os::ReadDiscFileScattered(file, parts, os::kMaxDiscBuffers + 1, 0), -1);
    EXPECT_EQ(os::ReadDiscFileScattered(nullptr, parts, 1, 0), -1);
    os::CloseDiscFile(file);
}

TEST(WorkerThread, RunsOneStepBelowItsCreatorWithTheStackAskedFor)
{
    struct Seen
    {
        // -100 lies outside the nice range of -20 to 19, so it remains only if the worker never
        // stored its value.
        std::atomic<int> nice{-100};
    } seen;
    os::Thread* thread = os::StartThread(
        [](void* raw) { static_cast<Seen*>(raw)->nice.store(os::GetThreadNiceValue()); }, &seen, 64 * 1024, true);
    ASSERT_NE(thread, nullptr);
    os::JoinThread(thread);
    const int creator = os::GetThreadNiceValue();
    // 19 is the weakest priority there is, so a creator already there cannot be undercut.
    EXPECT_EQ(seen.nice.load(), creator < 19 ? creator + 1 : creator);

    // The refusal stays on until cleared, and the later tests start threads too.
    os::SetThreadStartRefused(true);
    EXPECT_EQ(os::StartThread([](void*) {}, nullptr, 64 * 1024, false), nullptr);
    os::SetThreadStartRefused(false);
}

TEST(WorkerThread, ASemaphoreRefusesToPassItsMaximum)
{
    // Starts at 1 of at most 2, so the first release fills it and the second is refused.
    os::Semaphore semaphore(1, 2);
    EXPECT_TRUE(semaphore.Release());
    EXPECT_FALSE(semaphore.Release());
    semaphore.Acquire();
    EXPECT_TRUE(semaphore.TryAcquire());
    EXPECT_FALSE(semaphore.TryAcquire()) << "nothing left to take";
    EXPECT_TRUE(semaphore.Release());
    semaphore.Acquire();
}

TEST(WorkerThread, ASemaphoreGivesSeveralCountsAtOnceUpToWhatItHolds)
{
    os::Semaphore semaphore(3, 5);
    EXPECT_EQ(semaphore.TryAcquireUpTo(2), 2);
    EXPECT_EQ(semaphore.TryAcquireUpTo(4), 1) << "only one was left";
    EXPECT_EQ(semaphore.TryAcquireUpTo(4), 0);
    EXPECT_EQ(semaphore.TryAcquireUpTo(0), 0);
    EXPECT_TRUE(semaphore.Release());
    EXPECT_EQ(semaphore.TryAcquireUpTo(0), 0) << "asking for none takes none";
    EXPECT_TRUE(semaphore.TryAcquire());
}

// Two threads hand a turn back and forth many times through two semaphores, each sleeping until
// woken: a wake-up lost between a waiter's look at the count and its sleep would stop them both.
TEST(WorkerThread, SemaphoresLoseNoWakeUp)
{
    struct Turns
    {
        // Both start empty, so the worker sleeps until the first release below.
        os::Semaphore mine{0, 1};
        os::Semaphore theirs{0, 1};
        // A plain int is enough: the semaphores let one thread at a time touch it, and the last
        // read follows the join.
        int played = 0;
    } turns;
    constexpr int kTurns = 20000;
    os::Thread* other = os::StartThread(
        [](void* raw) {
            Turns& t = *static_cast<Turns*>(raw);
            for (int i = 0; i < kTurns; ++i) {
                t.theirs.Acquire();
                ++t.played;
                t.mine.Release();
            }
        },
        &turns, 64 * 1024, false);
    ASSERT_NE(other, nullptr);
    for (int i = 0; i < kTurns; ++i) {
        ASSERT_TRUE(turns.theirs.Release());
        turns.mine.Acquire();
    }
    os::JoinThread(other);
    EXPECT_EQ(turns.played, kTurns);
}

}  // namespace
