// A full read of a nine-compartment controller over a real pty: tarnovexa-sim at 9600 baud on
// one end, the worker thread with the Qt serial port on the other. Reports how the wall time
// compares with what the line and the prescribed pauses make unavoidable, and how much
// processor time the reading process spends meanwhile.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "clock.h"
#include "data_manager_thread.h"
#include "notification_queue.h"
#include "qt_serial_backend.h"
#include "task_builders.h"
#include "timing.h"

extern char** environ;

namespace tvx {
namespace {

// 9600 baud, 8N1: ten bits a byte.
constexpr double kWireBytesPerSecond = 960.0;

// The real clock, keeping account of the pauses the protocol prescribes (as opposed to the
// short sleeps of the receive poll, which only wait for the line).
class AccountingClock final : public Clock {
  public:
    std::int64_t NowMs() const override { return real_.NowMs(); }
    void SleepMs(std::int64_t ms) override {
        if (ms >= timing::kAfterExchangeMs) prescribedMs += ms;
        real_.SleepMs(ms);
    }
    std::atomic<std::int64_t> prescribedMs{0};

  private:
    SteadyClock real_;
};

std::atomic<std::int64_t> gBytes{0};

class CountingBackend final : public SerialBackend {
  public:
    int Open(const std::string& device) override { return inner_.Open(device); }
    void Close() override { inner_.Close(); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    int Write(const std::uint8_t* bytes, int count) override {
        const int n = inner_.Write(bytes, count);
        gBytes += n;
        return n;
    }
    int ReadByte(std::uint8_t* out) override {
        const int n = inner_.ReadByte(out);
        gBytes += n;
        return n;
    }
    int BytesWaiting() override { return inner_.BytesWaiting(); }

  private:
    QtSerialBackend inner_;
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// tarnovexa-sim on a pty behind `link`, until destroyed.
class Simulator {
  public:
    explicit Simulator(const std::string& link) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string args[] = {TARNOVEXA_SIM_PATH, "--link", link, "--compartments", "9"};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(),
                        args[3].data(), args[4].data(), nullptr};
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string said;
        char buffer[256];
        pollfd fd{out[0], POLLIN, 0};
        while (pid_ > 0 && said.find("ready") == std::string::npos && poll(&fd, 1, 20000) > 0) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            said.append(buffer, static_cast<std::size_t>(n));
        }
        close(out[0]);
    }
    ~Simulator() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

  private:
    pid_t pid_ = -1;
};

void BM_FullReadOverPty(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "tarnovexa-bench-link";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    char folder[] = "/tmp/tvx-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string link = std::string(folder) + "/com";
    for (auto _ : state) {
        Simulator sim(link);
        AccountingClock clock;
        NotificationQueue notes;
        PortMap ports;
        ports.Assign(0, link);
        DataManagerThread thread(DataManagerThread::Setup{
            notes, clock, [] { return std::make_unique<CountingBackend>(); }, ports, 0, {}});
        if (!notes.WaitFor(IsLinkState(2), std::chrono::minutes(2))) {
            state.SkipWithError("no link to the simulator");
            break;
        }
        const std::int64_t bytesBefore = gBytes;
        const std::int64_t prescribedBefore = clock.prescribedMs;
        const double cpuBefore = CpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(thread.CatalogueLock());
            thread.QueueTask(FullReadTask(*thread.Catalogue()));
        }
        const auto end = notes.WaitFor(IsTransferEnd(), std::chrono::minutes(5));
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const double cpu = CpuSeconds() - cpuBefore;
        if (!end || end->message != MSG_TRANSFER_DONE) {
            state.SkipWithError("the read failed");
            break;
        }
        const double wire = (gBytes - bytesBefore) / kWireBytesPerSecond;
        const double prescribed = (clock.prescribedMs - prescribedBefore) / 1000.0;
        state.SetIterationTime(wall);
        state.counters["wall_s"] = wall;
        state.counters["wire_s"] = wire;
        state.counters["prescribed_waits_s"] = prescribed;
        state.counters["cpu_s"] = cpu;
        state.counters["wall_over_wire_plus_waits"] = wall / (wire + prescribed);
        state.counters["cpu_share_of_wall"] = cpu / wall;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FullReadOverPty)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tvx
