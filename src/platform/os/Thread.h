// The os stand-in's worker threads and counting semaphores.
//
// A worker thread is started with a stack of a given size and, when asked, one scheduling step
// below the thread that starts it (where the system lets a thread lower its own priority; a
// refusal leaves it at the creator's level). Semaphores block without spinning; each has a
// maximum count that a release may not pass.
#pragma once

#include <atomic>
#include <cstddef>

namespace os {

struct Thread;  // opaque; released by JoinThread
using ThreadFunction = void (*)(void* argument);

// Runs function(argument) on a new thread with at least stackBytes of stack (the system's
// minimum when that is larger). The new thread has lowered its priority before function runs.
// Null when the thread could not be created.
Thread* StartThread(ThreadFunction function, void* argument, size_t stackBytes, bool lowerPriority);
// Waits for the thread's function to return and frees the handle. A null thread is ignored.
void JoinThread(Thread* thread);
// The calling thread's scheduling level as a nice value: larger is lower priority.
int GetThreadNiceValue();

// For tests: while set, StartThread creates nothing and returns null.
void SetThreadStartRefused(bool refused);

// A counting semaphore on the system's wait primitive: a release wakes one blocked waiter with a
// single call, and a waiter that finds the count at zero goes straight to sleep (no spinning, no
// yielding). Taking a count that is there costs no call at all. Each semaphore has a cache line
// of its own, so the threads that use it do not slow those working on the data beside it.
class alignas(64) Semaphore
{
public:
    Semaphore(int initialCount, int maximumCount) : mCount(initialCount), mMaximum(maximumCount) {}
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds one to the count and wakes a waiter. False (and nothing changes) when the count is
    // already at its maximum.
    bool Release()
    {
        int count = mCount.load();
        do {
            if (count >= mMaximum)
                return false;
        } while (!mCount.compare_exchange_weak(count, count + 1));
        // Costs a system call only when a thread sleeps on the count.
        if (mSleepers.load() > 0)
            WakeOne();
        return true;
    }
    // Blocks until the count is above zero, then takes one.
    void Acquire()
    {
        for (;;) {
            int count = mCount.load();
            while (count > 0)
                if (mCount.compare_exchange_weak(count, count - 1))
                    return;
            Sleep();
        }
    }
    // Takes one when the count is above zero; never blocks.
    bool TryAcquire() { return TryAcquireUpTo(1) == 1; }
    // Takes as many as the count holds, up to `most`, in one step; never blocks. How many it took.
    int TryAcquireUpTo(int most)
    {
        int count = mCount.load();
        for (;;) {
            const int taken = count < most ? count : most;
            if (taken <= 0)
                return 0;
            if (mCount.compare_exchange_weak(count, count - taken))
                return taken;
        }
    }

private:
    // Sleeps while the count is zero (returns at once when it no longer is), noted as a sleeper
    // so that a release knows to wake it.
    void Sleep();
    void WakeOne();

    std::atomic<int> mCount;
    std::atomic<int> mSleepers{0};
    int mMaximum;
};

}  // namespace os
