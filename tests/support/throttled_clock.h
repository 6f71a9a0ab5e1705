#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "link/clock.h"

namespace tvx::test {

// Virtual time for tests with an event loop: like the fake clock, sleeping moves time on at once,
// so a transfer runs with a real line's timings in a moment; but the idle passes of the worker
// thread (its long sleeps) cost a little real time too, so that an idle link posts a few hundred
// notifications a second rather than flooding the window's queue.
class ThrottledClock final : public Clock {
  public:
    static constexpr std::int64_t kLongSleepMs = 100;

    std::int64_t NowMs() const override { return now_.load(); }
    void SleepMs(std::int64_t ms) override {
        if (ms > 0) now_ += ms;
        if (ms >= kLongSleepMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        else
            std::this_thread::yield();
    }
    // An idle pass of the worker costs its bit of real time too, unless work comes in.
    void SleepMsUnless(std::int64_t ms, const std::function<bool()>& wake) override {
        if (ms < kLongSleepMs) {
            Clock::SleepMsUnless(ms, wake);
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (wake()) {
                now_ += kWakeCheckMs;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        now_ += ms;
    }

  private:
    std::atomic<std::int64_t> now_{0};
};

}  // namespace tvx::test
