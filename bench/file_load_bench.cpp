// Loading a calibration file into a nine-compartment controller over a real pty: tarnovexa-sim
// at 9600 baud on one end, the worker thread with the Qt serial port on the other. The file is
// the controller's own, read first; the load clears its tables, writes every record, sorts, and
// reads everything back twice. Reports the wall time against what the line and the prescribed
// pauses make unavoidable.
#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>
#include <string>

#include "file/calibration_reader.h"
#include "file/calibration_writer.h"
#include "link/task_builders.h"
#include "pty_link.h"

namespace tvx {
namespace {

void BM_FullLoadOverPty(benchmark::State& state) {
    for (auto _ : state) {
        bench::PtySession session(ReadCalibrationFile);
        if (!session.Connected(state)) break;
        DataManagerThread& thread = session.Thread();
        const std::string file = session.Folder() + "/controller.tvx";
        {
            std::lock_guard lock(thread.CatalogueLock());
            thread.QueueTask(FullReadTask(*thread.Catalogue()));
        }
        const auto read = session.notes.WaitFor(IsTransferEnd(), std::chrono::minutes(5));
        bool saved = false;
        if (read && read->message == MSG_TRANSFER_DONE) {
            std::lock_guard lock(thread.CatalogueLock());
            saved = SaveCalibrationFile(file, *thread.Catalogue(), "1.00").ok;
        }
        if (!saved) {
            state.SkipWithError("no file to load");
            break;
        }

        const bench::TransferMeter meter(session.clock);
        thread.SetLoadFileName(file);
        thread.QueueTask(Task(TaskKind::kLoadFile));
        const auto loaded =
            session.notes.WaitFor(IsMessage(MSG_FILE_LOADED), std::chrono::minutes(1));
        bool done = loaded && FileLoaded(*loaded);
        // Each of the two write-and-re-read tasks ends with a read of everything.
        for (int i = 0; done && i < 2; ++i) {
            const auto end = session.notes.WaitFor(IsTransferEnd(), std::chrono::minutes(30));
            done = end && end->message == MSG_TRANSFER_DONE;
        }
        if (!done) {
            state.SkipWithError("the load failed");
            break;
        }
        meter.Report(state);
    }
}
BENCHMARK(BM_FullLoadOverPty)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tvx
