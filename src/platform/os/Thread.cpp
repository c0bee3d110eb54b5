#include "platform/os/Thread.h"

#include <limits.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace os {

struct Thread
{
    pthread_t handle{};
    ThreadFunction function = nullptr;
    void* argument = nullptr;
    bool lowerPriority = false;
    int creatorNice = 0;
};

namespace {

std::atomic<bool> gStartRefused{false};

// The nice value of the lowest priority a thread can have.
constexpr int kLowestPriorityNice = 19;

void* ThreadEntry(void* raw)
{
    Thread* thread = static_cast<Thread*>(raw);
    if (thread->lowerPriority && thread->creatorNice < kLowestPriorityNice) {
        // Each thread has its own nice value here; raising it is always allowed, so a failure
        // only leaves the thread at its creator's level.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), thread->creatorNice + 1);
    }
    thread->function(thread->argument);
    return nullptr;
}

}  // namespace

Thread* StartThread(ThreadFunction function, void* argument, size_t stackBytes, bool lowerPriority)
{
    if (!function || gStartRefused.load())
        return nullptr;
    Thread* thread = new Thread;
    thread->function = function;
    thread->argument = argument;
    thread->lowerPriority = lowerPriority;
    thread->creatorNice = GetThreadNiceValue();

    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        delete thread;
        return nullptr;
    }
    const long minimum = ::sysconf(_SC_THREAD_STACK_MIN);
    const size_t stack = std::max(stackBytes, minimum > 0 ? static_cast<size_t>(minimum) : static_cast<size_t>(PTHREAD_STACK_MIN));
    const bool created = ::pthread_attr_setstacksize(&attributes, stack) == 0 &&
                         ::pthread_create(&thread->handle, &attributes, ThreadEntry, thread) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!created) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void JoinThread(Thread* thread)
{
    if (!thread)
        return;
    ::pthread_join(thread->handle, nullptr);
    delete thread;
}

int GetThreadNiceValue()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    return (nice == -1 && errno != 0) ? 0 : nice;
}

void SetThreadStartRefused(bool refused)
{
    gStartRefused.store(refused);
}

// ---- semaphores --------------------------------------------------------------------------------

// The kernel waits on the count itself.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

// The sleeper is counted before the count is looked at again, and a release adds to the count
// before it looks for sleepers: so either the sleeper sees the new count, or the release sees the
// sleeper and wakes it. The kernel sleeps only while the count still reads zero.
void Semaphore::Sleep()
{
    mSleepers.fetch_add(1);
    if (mCount.load() == 0)
        ::syscall(SYS_futex, reinterpret_cast<int*>(&mCount), FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
    mSleepers.fetch_sub(1);
}

void Semaphore::WakeOne()
{
    ::syscall(SYS_futex, reinterpret_cast<int*>(&mCount), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace os
