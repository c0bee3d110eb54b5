// Waits, in steps of 5 ms, for something a real backend does in its own time.
#pragma once

#include <chrono>
#include <thread>

namespace test {

// True as soon as done() is; false when it still is not after `milliseconds`.
template <typename Done> bool WaitFor(Done done, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

}  // namespace test
