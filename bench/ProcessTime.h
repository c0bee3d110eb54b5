// The clocks the benchmarks of whole-program work read: the processor time of the whole process
// (every thread, a driver's among them) and the wall time, in seconds.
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

inline double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace bench
