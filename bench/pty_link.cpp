/*
 * Runs tarnovexa-sim as a child process behind a pty link and gives the worker thread a serial
 * backend that adds every byte it moves to gBytes, plus a clock that totals the long sleeps.
 * PtySession owns the temporary folder, the simulator and the thread; it makes them in that order
 * and destroys the thread first, then the simulator, then the folder. TransferMeter snapshots
 * bytes, prescribed pause time, processor time and wall time when constructed, and Report turns
 * the differences into counters and manual time.
 */
#include "pty_link.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>

#include "link/timing.h"

extern char** environ;

namespace tvx::bench {

std::atomic<std::int64_t> gBytes{0};

void AccountingClock::SleepMs(std::int64_t ms) {
    // Only sleeps of at least the exchange pause count as prescribed; shorter ones are taken as
    // receive-poll waits and left out.
    if (ms >= timing::kAfterExchangeMs) prescribedMs += ms;
    real_.SleepMs(ms);
}

int CountingBackend::Write(const std::uint8_t* bytes, int count) {
    const int n = inner_.Write(bytes, count);
    // Adds what the inner backend reports having moved, not the count asked for.
    gBytes += n;
    return n;
}

int CountingBackend::ReadByte(std::uint8_t* out) {
    const int n = inner_.ReadByte(out);
    gBytes += n;
    return n;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time are summed, whole seconds and microseconds separately.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Simulator::Simulator(const std::string& link, int compartments,
                     const std::vector<std::string>& options) {
    int out[2];
    // If the pipe cannot be made, pid_ stays -1: no child is spawned and the destructor does
    // nothing.
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes into the pipe so its "ready" line can be read here.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> args = {TARNOVEXA_SIM_PATH, "--link", link, "--compartments",
                                     std::to_string(compartments)};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed so read returns 0 once the child closes its output.
    close(out[1]);
    std::string said;
    char buffer[256];
    pollfd fd{out[0], POLLIN, 0};
    // Reads until "ready" appears, the child's output ends, or 20 s pass with nothing new; the
    // constructor returns in every case, so a simulator that never got ready only shows later as
    // no link in Connected.
    while (pid_ > 0 && said.find("ready") == std::string::npos && poll(&fd, 1, 20000) > 0) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
}

Simulator::~Simulator() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Waits for the child to exit so no zombie is left.
    waitpid(pid_, nullptr, 0);
}

PtySession::PtySession(LoadFileHook load, std::int64_t exchangePauseMs) {
    // The Qt serial port wants an application object in the process.
    static int argc = 1;
    static char name[] = "tarnovexa-bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    char folder[] = "/tmp/tvx-bench-XXXXXX";
    // On failure folder_ stays empty and neither simulator nor thread is made; Connected then
    // skips the benchmark.
    if (mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    const std::string link = folder_ + "/com";
    // The simulator has waited for its ready line before the thread starts opening the link.
    simulator_ = std::make_unique<Simulator>(link);
    PortMap ports;
    ports.Assign(0, link);
    thread_ = std::make_unique<DataManagerThread>(
        DataManagerThread::Setup{notes, clock, [] { return std::make_unique<CountingBackend>(); },
                                 ports, 0, std::move(load), exchangePauseMs});
}

PtySession::~PtySession() {
    thread_.reset();
    simulator_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

bool PtySession::Connected(benchmark::State& state) {
    if (folder_.empty()) {
        state.SkipWithError("no temporary folder");
        return false;
    }
    if (!notes.WaitFor(IsLinkState(LinkState::kEstablished), std::chrono::minutes(2))) {
        state.SkipWithError("no link to the simulator");
        return false;
    }
    return true;
}

TransferMeter::TransferMeter(const AccountingClock& clock)
    : clock_(clock),
      bytes_(gBytes),
      prescribedMs_(clock.prescribedMs),
      cpu_(CpuSeconds()),
      wall_(std::chrono::steady_clock::now()) {}

void TransferMeter::Report(benchmark::State& state) const {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
    const double cpu = CpuSeconds() - cpu_;
    const double wire = (gBytes - bytes_) / kWireBytesPerSecond;
    const double prescribed = (clock_.prescribedMs - prescribedMs_) / 1000.0;
    state.SetIterationTime(wall);
    state.counters["wall_s"] = wall;
    state.counters["wire_s"] = wire;
    state.counters["prescribed_waits_s"] = prescribed;
    state.counters["cpu_s"] = cpu;
    state.counters["wall_over_wire"] = wall / wire;
    state.counters["wall_over_wire_plus_waits"] = wall / (wire + prescribed);
    state.counters["cpu_share_of_wall"] = cpu / wall;
}

}  // namespace tvx::bench
