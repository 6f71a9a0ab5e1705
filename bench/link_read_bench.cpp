// A full read of a nine-compartment controller over a real pty: tarnovexa-sim at 9600 baud on
// one end, the worker thread with the Qt serial port on the other. Reports how the wall time
// compares with what the line and the prescribed pauses make unavoidable, and how much
// processor time the reading process spends meanwhile.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <string>

#include "data_manager_thread.h"
#include "notification_queue.h"
#include "pty_link.h"
#include "task_builders.h"

namespace tvx {
namespace {

using bench::AccountingClock;
using bench::CountingBackend;
using bench::CpuSeconds;
using bench::gBytes;
using bench::kWireBytesPerSecond;
using bench::Simulator;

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
