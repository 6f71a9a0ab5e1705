#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace tvx {

// The millisecond clock and sleeping, injected so that tests run a whole transfer without real
// waiting.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t NowMs() const = 0;
    virtual void SleepMs(std::int64_t ms) = 0;
    // Sleeps `ms`, or less once `wake` holds: it is looked at every few milliseconds, so work
    // that comes in during a pause does not wait the pause out.
    virtual void SleepMsUnless(std::int64_t ms, const std::function<bool()>& wake);

    // How often a sleep that may be cut short looks at its condition.
    static constexpr std::int64_t kWakeCheckMs = 10;
};

// The process's monotonic clock; sleeping really sleeps.
class SteadyClock final : public Clock {
  public:
    std::int64_t NowMs() const override;
    void SleepMs(std::int64_t ms) override;
};

// Virtual time: sleeping advances the clock at once (and yields the processor), so waits of
// seconds cost nothing in a test while every time-out still fires in order.
class FakeClock final : public Clock {
  public:
    explicit FakeClock(std::int64_t startMs = 0) : now_(startMs) {}
    std::int64_t NowMs() const override { return now_.load(); }
    void SleepMs(std::int64_t ms) override;
    void Advance(std::int64_t ms) { now_ += ms; }
    // Time stands still while the returned lock is held: a sleeping thread waits for it. So a
    // test can read the time and act on it before another thread's sleep moves the time on.
    std::unique_lock<std::mutex> Hold() { return std::unique_lock(holdMutex_); }

  private:
    std::atomic<std::int64_t> now_;
    std::mutex holdMutex_;
};

}  // namespace tvx
