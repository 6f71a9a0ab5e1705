#pragma once

#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/clock.h"
#include "link/data_manager_thread.h"
#include "link/notification_queue.h"
#include "link/qt_serial_backend.h"
#include "link/serial_backend.h"
#include "link/timing.h"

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
    OpenResult Open(const std::string& device) override { return inner_.Open(device); }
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

// tarnovexa-sim on a pty behind `link` (nine compartments unless told, paced at 9600 baud, with
// any further options given), until destroyed.
class Simulator {
  public:
    explicit Simulator(const std::string& link, int compartments = 9,
                       const std::vector<std::string>& options = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

  private:
    pid_t pid_ = -1;
};

// A temporary folder, tarnovexa-sim on a pty inside it, and a worker thread on the counting
// backend and the accounting clock, connected to the simulator once Connected() says so.
class PtySession {
  public:
    // `exchangePauseMs`: the pause after every exchange ("ExchangePause").
    explicit PtySession(LoadFileHook load = {},
                        std::int64_t exchangePauseMs = timing::kAfterExchangeMs);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // False (and the benchmark skipped with the reason) when the link did not come up.
    bool Connected(benchmark::State& state);
    const std::string& Folder() const { return folder_; }
    DataManagerThread& Thread() { return *thread_; }

    AccountingClock clock;
    NotificationQueue notes;

  private:
    std::string folder_;
    std::unique_ptr<Simulator> simulator_;
    std::unique_ptr<DataManagerThread> thread_;
};

// What one transfer costs from construction to Report: bytes on the wire, prescribed pauses,
// wall and processor time, reported as the benchmark's counters and manual time.
class TransferMeter {
  public:
    explicit TransferMeter(const AccountingClock& clock);
    void Report(benchmark::State& state) const;

  private:
    const AccountingClock& clock_;
    std::int64_t bytes_;
    std::int64_t prescribedMs_;
    double cpu_;
    std::chrono::steady_clock::time_point wall_;
};

}  // namespace tvx::bench
