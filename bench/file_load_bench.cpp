// Loading a calibration file into a nine-compartment controller over a real pty: tarnovexa-sim
// at 9600 baud on one end, the worker thread with the Qt serial port on the other. The file is
// the controller's own, read first; the load clears its tables, writes every record, sorts, and
// reads everything back twice. Reports the wall time against what the line and the prescribed
// pauses make unavoidable.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <string>

#include "calibration_reader.h"
#include "calibration_writer.h"
#include "data_manager_thread.h"
#include "file_save.h"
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

void BM_FullLoadOverPty(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "tarnovexa-bench-file-load";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    char folder[] = "/tmp/tvx-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string link = std::string(folder) + "/com";
    const std::string file = std::string(folder) + "/controller.tvx";
    for (auto _ : state) {
        Simulator sim(link);
        AccountingClock clock;
        NotificationQueue notes;
        PortMap ports;
        ports.Assign(0, link);
        DataManagerThread thread(DataManagerThread::Setup{
            notes, clock, [] { return std::make_unique<CountingBackend>(); }, ports, 0,
            ReadCalibrationFile});
        if (!notes.WaitFor(IsLinkState(2), std::chrono::minutes(2))) {
            state.SkipWithError("no link to the simulator");
            break;
        }
        {
            std::lock_guard lock(thread.CatalogueLock());
            thread.QueueTask(FullReadTask(*thread.Catalogue()));
        }
        const auto read = notes.WaitFor(IsTransferEnd(), std::chrono::minutes(5));
        bool saved = false;
        if (read && read->message == MSG_TRANSFER_DONE) {
            std::lock_guard lock(thread.CatalogueLock());
            saved = SaveCalibrationFile(file, *thread.Catalogue(), "1.00").ok;
        }
        if (!saved) {
            state.SkipWithError("no file to load");
            break;
        }

        const std::int64_t bytesBefore = gBytes;
        const std::int64_t prescribedBefore = clock.prescribedMs;
        const double cpuBefore = CpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        thread.SetLoadFileName(file);
        thread.QueueTask(Task(task::kLoadFile));
        const auto loaded = notes.WaitFor(IsMessage(MSG_FILE_LOADED), std::chrono::minutes(1));
        bool done = loaded && loaded->wParam == 1;
        // Each of the two write-and-re-read tasks ends with a read of everything.
        for (int i = 0; done && i < 2; ++i) {
            const auto end = notes.WaitFor(IsTransferEnd(), std::chrono::minutes(30));
            done = end && end->message == MSG_TRANSFER_DONE;
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const double cpu = CpuSeconds() - cpuBefore;
        if (!done) {
            state.SkipWithError("the load failed");
            break;
        }
        const double wire = (gBytes - bytesBefore) / kWireBytesPerSecond;
        const double prescribed = (clock.prescribedMs - prescribedBefore) / 1000.0;
        state.SetIterationTime(wall);
        state.counters["wall_s"] = wall;
        state.counters["wire_s"] = wire;
        state.counters["prescribed_waits_s"] = prescribed;
        state.counters["cpu_s"] = cpu;
        state.counters["wall_over_wire"] = wall / wire;
        state.counters["wall_over_wire_plus_waits"] = wall / (wire + prescribed);
        state.counters["cpu_share_of_wall"] = cpu / wall;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FullLoadOverPty)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tvx
