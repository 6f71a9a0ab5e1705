#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "clock.h"
#include "qt_serial_backend.h"
#include "serial_backend.h"

// What the benchmarks over a real pty share: tarnovexa-sim behind a link, a serial backend that
// counts the bytes on the line, and a clock that keeps account of the prescribed pauses.
namespace tvx::bench {

// 9600 baud, 8N1: ten bits a byte.
inline constexpr double kWireBytesPerSecond = 960.0;

// The real clock, keeping account of the pauses the protocol prescribes (as opposed to the
// short sleeps of the receive poll, which only wait for the line).
class AccountingClock final : public Clock {
  public:
    std::int64_t NowMs() const override { return real_.NowMs(); }
    void SleepMs(std::int64_t ms) override;
    std::atomic<std::int64_t> prescribedMs{0};

  private:
    SteadyClock real_;
};

// Bytes written and read by every CountingBackend.
extern std::atomic<std::int64_t> gBytes;

class CountingBackend final : public SerialBackend {
  public:
    int Open(const std::string& device) override { return inner_.Open(device); }
    void Close() override { inner_.Close(); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    int Write(const std::uint8_t* bytes, int count) override;
    int ReadByte(std::uint8_t* out) override;
    int BytesWaiting() override { return inner_.BytesWaiting(); }

  private:
    QtSerialBackend inner_;
};

// Processor time of this process so far.
double CpuSeconds();

// tarnovexa-sim on a pty behind `link` (nine compartments, paced at 9600 baud), until destroyed.
class Simulator {
  public:
    explicit Simulator(const std::string& link);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

  private:
    pid_t pid_ = -1;
};

}  // namespace tvx::bench
