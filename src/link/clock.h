#pragma once

#include <atomic>
#include <cstdint>

namespace tvx {

// The millisecond clock and sleeping, injected so that tests run a whole transfer without real
// waiting.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t NowMs() const = 0;
    virtual void SleepMs(std::int64_t ms) = 0;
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

  private:
    std::atomic<std::int64_t> now_;
};

}  // namespace tvx
