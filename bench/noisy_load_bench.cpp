// Loading a changed nine-compartment calibration file over a noisy line, seed after seed: the
// in-process simulated controller on a fake clock, so a load of minutes costs a second or two.
// Each load ends done (and the controller then holds the file, value for value), failed and said
// so, or done but wrong (the fault this must never show). Reports the counts, and the virtual
// time against the same load on a clean line. The whole file is loaded, or only its changed
// records (the "changed_" runs, measured against their own clean line). TARNOVEXA_NOISY_SEEDS sets
// the number of seeds (50 by default).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "data/element_ids.h"
#include "file/calibration_reader.h"
#include "link/clock.h"
#include "link/data_manager_thread.h"
#include "link/notification_queue.h"
#include "link/task_builders.h"
#include "link_outcome.h"
#include "sim/fault_modes.h"
#include "sim/line_faults.h"
#include "sim/sim_controller.h"
#include "sim/sim_serial_backend.h"

namespace tvx {
namespace {

namespace fs = std::filesystem;

constexpr auto kPatience = std::chrono::minutes(5);
const std::string kDevice = "/sim/COM1";

int Seeds() {
    const char* text = std::getenv("TARNOVEXA_NOISY_SEEDS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 50;
}

// How the line goes wrong once the controller has been read.
struct Line {
    sim::FaultSettings faults;
    // The cable is pulled (or the controller falls silent) at the first write of this block.
    int cutAtBlock = -1;
    bool silent = false;
    LoadScope scope = LoadScope::kWholeFile;
};

enum class Verdict { kDone, kFailed, kDoneButWrong };

struct LoadRun {
    Verdict verdict = Verdict::kFailed;
    std::int64_t virtualMs = 0;
    // From the cut to the failure being reported.
    std::int64_t cutToFailureMs = -1;
    bool editKept = false;
    std::uint64_t requests = 0, repeats = 0, timeouts = 0, probes = 0;
};

// Takes the cable out, or silences the controller, as the first request of a block arrives.
class CutAtBlock final : public sim::FaultMode {
  public:
    CutAtBlock(sim::SimPorts& ports, const Clock& clock, int block, bool silent,
               std::int64_t& cutAt)
        : ports_(ports), clock_(clock), block_(block), silent_(silent), cutAt_(cutAt) {}
    std::string_view Name() const override { return "cut"; }
    bool Admit(const sim::Request& r, sim::FaultContext&) override {
        if (!cut_ && r.block == block_) {
            cut_ = true;
            cutAt_ = clock_.NowMs();
            if (!silent_) ports_.SetPlugged(kDevice, false);
        }
        return !cut_;
    }

  private:
    sim::SimPorts& ports_;
    const Clock& clock_;
    int block_;
    bool silent_;
    bool cut_ = false;
    std::int64_t& cutAt_;
};

LoadRun LoadOnce(std::uint32_t seed, const Line& line) {
    LoadRun run;
    FakeClock clock{0};
    NotificationQueue notes;
    PortMap ports;
    ports.Assign(0, kDevice);
    sim::SimConfig config;
    config.compartments = 9;
    config.seed = seed;
    sim::SimController controller(config);
    sim::SimPorts simPorts;
    simPorts.Add(kDevice, controller);
    DataManagerThread thread(DataManagerThread::Setup{
        notes, clock, [&] { return std::make_unique<sim::SimSerialBackend>(simPorts, clock); },
        ports, 0, ReadCalibrationFile});
    if (!notes.WaitFor(IsLinkState(LinkState::kEstablished), kPatience)) return run;
    {
        std::lock_guard lock(thread.CatalogueLock());
        thread.QueueTask(FullReadTask(*thread.Catalogue()));
    }
    const auto read = notes.WaitFor(IsTransferEnd(), kPatience);
    if (!read || read->message != MSG_TRANSFER_DONE) return run;

    const fs::path dir = fs::temp_directory_path() /
                         ("tvx-noisy-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
    fs::create_directories(dir);
    const fs::path path = dir / "changed.tvx";
    std::string file;
    {
        std::lock_guard lock(thread.CatalogueLock());
        file = test::ChangedCalibrationText(*thread.Catalogue(), "NOISY " + std::to_string(seed),
                                            seed, '9');
    }
    std::ofstream(path, std::ios::binary) << file;

    for (auto& mode : sim::MakeFaultModes(line.faults)) controller.AddFaultMode(std::move(mode));
    std::int64_t cutAt = -1;
    if (line.cutAtBlock >= 0) {
        controller.AddFaultMode(
            std::make_unique<CutAtBlock>(simPorts, clock, line.cutAtBlock, line.silent, cutAt));
    }

    const LinkCounters& counters = thread.Counters();
    const std::uint64_t requests0 = counters.requests, repeats0 = counters.retries,
                        timeouts0 = counters.timeouts, probes0 = counters.probes;
    const std::size_t from = notes.All().size();
    const std::int64_t start = clock.NowMs();
    thread.SetLoadFileName(path.string());
    thread.SetLoadScope(line.scope);
    thread.QueueTask(Task(TaskKind::kLoadFile));
    bool failed = false;
    std::int64_t failedAt = -1;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<Notification> all = notes.All();
        // The failure's time is the link's clock at its last frame event before it: the idle
        // worker moves the clock on while this loop looks.
        std::int64_t lastFrameMs = start;
        for (std::size_t i = from; i < all.size() && !failed; ++i) {
            if (all[i].message == MSG_FRAME_EVENT)
                lastFrameMs = static_cast<std::int64_t>(all[i].wParam);
            if (all[i].message == MSG_TRANSFER_FAILED ||
                (all[i].message == MSG_FILE_LOADED && !FileLoaded(all[i]))) {
                failed = true;
                failedAt = lastFrameMs;
            }
        }
        if (failed || thread.AllTasksEnded()) break;
        notes.WaitFor([](const Notification&) { return true; }, std::chrono::milliseconds(20));
    }
    // The load ends with its last task; the idle worker's link checks after it do not count.
    std::int64_t end = clock.NowMs();
    {
        const std::vector<Notification> all = notes.All();
        std::int64_t lastFrameMs = start;
        for (std::size_t i = from; i < all.size(); ++i) {
            if (all[i].message == MSG_FRAME_EVENT)
                lastFrameMs = static_cast<std::int64_t>(all[i].wParam);
            if (Is(all[i], ProgressKind::kEnd) || all[i].message == MSG_TRANSFER_FAILED)
                end = lastFrameMs;
        }
    }
    run.virtualMs = end - start;
    run.requests = counters.requests - requests0;
    run.repeats = counters.retries - repeats0;
    run.timeouts = counters.timeouts - timeouts0;
    run.probes = counters.probes - probes0;
    if (failed) {
        if (cutAt >= 0) run.cutToFailureMs = failedAt - cutAt;
        std::lock_guard lock(thread.CatalogueLock());
        run.editKept = fs::exists(path) &&
                       thread.Catalogue()->RawText(id::kCompanyName, 0).rfind("NOISY", 0) == 0;
        fs::remove_all(dir);
        return run;
    }
    bool wrong = false;
    {
        std::lock_guard lock(thread.CatalogueLock());
        wrong = !test::FileNotLoaded(*thread.Catalogue(), controller, file).empty();
    }
    fs::remove_all(dir);
    run.verdict = wrong ? Verdict::kDoneButWrong : Verdict::kDone;
    return run;
}

// Virtual time of the clean load of each seed, the yardstick of the others of its scope.
std::vector<std::int64_t>& CleanTimes(LoadScope scope) {
    static std::vector<std::int64_t> whole, changed;
    return scope == LoadScope::kWholeFile ? whole : changed;
}

void RunLine(benchmark::State& state, const Line& line) {
    for (auto _ : state) {
        const int seeds = Seeds();
        const bool clean = line.faults.dropShare == 0 && line.cutAtBlock < 0;
        int done = 0, failed = 0, wrong = 0, kept = 0;
        double ratioSum = 0;
        int ratios = 0;
        std::int64_t worstCutToFailure = 0, sumMs = 0;
        std::uint64_t requests = 0, repeats = 0, probes = 0;
        std::vector<std::int64_t>& cleanTimes = CleanTimes(line.scope);
        if (clean) cleanTimes.assign(static_cast<std::size_t>(seeds), 0);
        for (int s = 1; s <= seeds; ++s) {
            const LoadRun run = LoadOnce(static_cast<std::uint32_t>(s), line);
            done += run.verdict == Verdict::kDone;
            failed += run.verdict == Verdict::kFailed;
            wrong += run.verdict == Verdict::kDoneButWrong;
            kept += run.verdict == Verdict::kFailed && run.editKept;
            sumMs += run.virtualMs;
            requests += run.requests;
            repeats += run.repeats;
            probes += run.probes;
            worstCutToFailure = std::max(worstCutToFailure, run.cutToFailureMs);
            const auto i = static_cast<std::size_t>(s - 1);
            if (clean) cleanTimes[i] = run.virtualMs;
            if (run.verdict == Verdict::kDone && i < cleanTimes.size() && cleanTimes[i] > 0) {
                ratioSum += static_cast<double>(run.virtualMs) / cleanTimes[i];
                ++ratios;
            }
        }
        state.SetIterationTime(static_cast<double>(sumMs) / 1000 / seeds);
        state.counters["seeds"] = seeds;
        state.counters["done"] = done;
        state.counters["failed"] = failed;
        state.counters["done_but_wrong"] = wrong;
        state.counters["mean_virtual_s"] = static_cast<double>(sumMs) / 1000 / seeds;
        state.counters["mean_x_clean"] = ratios ? ratioSum / ratios : 0;
        state.counters["probes_per_load"] = static_cast<double>(probes) / seeds;
        state.counters["repeats_per_request"] =
            requests ? static_cast<double>(repeats) / static_cast<double>(requests) : 0;
        if (line.cutAtBlock >= 0) {
            state.counters["worst_cut_to_failure_s"] =
                static_cast<double>(worstCutToFailure) / 1000;
            state.counters["edit_kept"] = kept;
        }
    }
}

Line Noisy(double drop, double corrupt, double noise) {
    Line l;
    l.faults.dropShare = drop;
    l.faults.corruptShare = corrupt;
    l.faults.noiseShare = noise;
    return l;
}
Line ChangedOnly(Line l) {
    l.scope = LoadScope::kChangedOnly;
    return l;
}
Line Cut(bool silent) {
    Line l;
    l.cutAtBlock = 13;  // the warning levels, in the middle of the main write
    l.silent = silent;
    return l;
}

// The clean line runs first: the others are measured against it.
BENCHMARK_CAPTURE(RunLine, clean, Line{})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RunLine, drop2_corrupt1_noise1, Noisy(0.02, 0.01, 0.01))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RunLine, drop5_corrupt2, Noisy(0.05, 0.02, 0))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RunLine, changed_clean, ChangedOnly(Line{}))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RunLine, changed_drop2_corrupt1_noise1, ChangedOnly(Noisy(0.02, 0.01, 0.01)))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RunLine, cable_pulled, Cut(false))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RunLine, controller_silent, Cut(true))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tvx
