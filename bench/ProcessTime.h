// The clocks the benchmarks read, in seconds: the processor time of the whole process (every
// thread, a driver's among them), of the calling thread alone (the machine is shared, and time
// spent waiting for it is no part of the work's cost) and the wall time.
#pragma once

#include <time.h>

#include <chrono>

namespace bench {

inline double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace bench
