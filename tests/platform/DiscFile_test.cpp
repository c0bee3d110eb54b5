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

    os::DiscFile* file = os::OpenDiscFile("MODELS\\DATA.IMG");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(os::GetDiscFileSize(file), 10);
    char buffer[8] = {};
    EXPECT_EQ(os::ReadDiscFileAt(file, buffer, 4, 6), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // The shared position has not moved: a plain read starts at 0.
    EXPECT_EQ(os::ReadDiscFile(file, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "012");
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

TEST(WorkerThread, RunsOneStepBelowItsCreatorWithTheStackAskedFor)
{
    struct Seen
    {
        std::atomic<int> nice{-100};
    } seen;
    os::Thread* thread = os::StartThread(
        [](void* raw) { static_cast<Seen*>(raw)->nice.store(os::GetThreadNiceValue()); }, &seen, 64 * 1024, true);
    ASSERT_NE(thread, nullptr);
    os::JoinThread(thread);
    const int creator = os::GetThreadNiceValue();
    EXPECT_EQ(seen.nice.load(), creator < 19 ? creator + 1 : creator);

    os::SetThreadStartRefused(true);
    EXPECT_EQ(os::StartThread([](void*) {}, nullptr, 64 * 1024, false), nullptr);
    os::SetThreadStartRefused(false);
}

TEST(WorkerThread, ASemaphoreRefusesToPassItsMaximum)
{
    os::Semaphore semaphore(1, 2);
    EXPECT_TRUE(semaphore.Release());
    EXPECT_FALSE(semaphore.Release());
    semaphore.Acquire();
    semaphore.Acquire();
    EXPECT_TRUE(semaphore.Release());
    semaphore.Acquire();
}

}  // namespace
