/*
 * Sleeping for both clocks: real sleeps on the monotonic clock, virtual sleeps that advance time
 * at once, and a shared sleep cut into short slices.
 */
#include "link/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tvx {

void Clock::SleepMsUnless(std::int64_t ms, const std::function<bool()>& wake) {
    const std::int64_t end = NowMs() + ms;
    // The time left is measured from a fixed end, so 25 ms sleeps 10, 10, then 5.
    for (std::int64_t left = ms; left > 0 && !wake(); left = end - NowMs())
        SleepMs(std::min(left, kWakeCheckMs));
}

std::int64_t SteadyClock::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::SleepMs(std::int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void FakeClock::SleepMs(std::int64_t ms) {
    if (ms > 0) {
        std::lock_guard hold(holdMutex_);
        now_ += ms;
    }
    std::this_thread::yield();
}

}  // namespace tvx
