// Loading a calibration file into a nine-compartment controller over a real pty: tarnovexa-sim
// at 9600 baud on one end, the worker thread with the Qt serial port on the other. The file is
// the controller's own, read first; the load clears its tables, writes every record, sorts, and
// reads everything back twice. Reports the wall time against what the line and the prescribed
// pauses make unavoidable. Then a file that changes three values, loaded whole and loaded as
// its changed records only, each verified value for value: the share of the whole load's time
// the quick one takes, and both against their estimates.
#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>
#include <string>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "edit/load_choices.h"
#include "file/calibration_diff.h"
#include "file/calibration_reader.h"
#include "file/calibration_writer.h"
#include "file/file_save.h"
#include "link/load_tasks.h"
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

// The text of a file that is `text` with the last field of the first line starting with `key`
// after `section` replaced.
std::string WithValue(std::string text, const std::string& section, const std::string& key,
                      const std::string& value) {
    const std::size_t line = text.find("\r\n" + key, text.find(section)) + 2;
    const std::size_t end = text.find("\r\n", line);
    const std::size_t tab = text.rfind('\t', end);
    return text.replace(tab + 1, end - tab - 1, value);
}

struct Timed {
    bool taken = false;
    double seconds = 0;
    double estimateSeconds = 0;
};

// Loads `file` (its bytes `bytes`) and waits until it is verified.
Timed LoadAndVerify(bench::PtySession& session, const std::string& file, const std::string& bytes,
                    LoadScope scope) {
    DataManagerThread& thread = session.Thread();
    Timed t;
    const LoadChoices choices = WeighLoads(thread, bytes);
    t.estimateSeconds =
        static_cast<double>(scope == LoadScope::kChangedOnly ? choices.changedOnly.ms
                                                             : choices.wholeFile.ms) /
        1000;
    LoadWaitLimits limits;
    limits.poll = std::chrono::milliseconds(20);
    LoadMonitor monitor(
        thread, session.notes, session.clock,
        [&] {
            return thread.WithCatalogue(
                [&](ElementHead& h) { return ValuesNotTaken(h, bytes).empty(); });
        },
        limits);
    const auto start = std::chrono::steady_clock::now();
    const auto started = monitor.Start(file, scope);
    const auto end = started == LoadState::kRunning ? monitor.AwaitTasks() : started;
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.taken = end == LoadState::kTaken;
    return t;
}

// Three values of a nine-compartment controller: loaded whole, then only the changed records.
void BM_ThreeValuesWholeAndChangedOnly(benchmark::State& state) {
    for (auto _ : state) {
        bench::PtySession session(ReadCalibrationFile);
        if (!session.Connected(state)) break;
        DataManagerThread& thread = session.Thread();
        {
            std::lock_guard lock(thread.CatalogueLock());
            thread.QueueTask(FullReadTask(*thread.Catalogue()));
        }
        const auto read = session.notes.WaitFor(IsTransferEnd(), std::chrono::minutes(5));
        if (!read || read->message != MSG_TRANSFER_DONE) {
            state.SkipWithError("the controller was not read");
            break;
        }
        const std::string original =
            thread.WithCatalogue([](ElementHead& h) { return BuildCalibrationText(h, "1.00"); });
        std::string changed = WithValue(original, "", "CO. NAME", "THREE VALUES");
        changed = WithValue(changed, "COMPARTMENT - 5", "L3 [L]", "1234");
        changed = WithValue(changed, "COMPARTMENT - 9", "DATUM MOV.[mm]", "77");
        const std::string a = session.Folder() + "/original.tvx";
        const std::string b = session.Folder() + "/changed.tvx";
        if (!SaveFileReplacing(a, original).ok || !SaveFileReplacing(b, changed).ok) {
            state.SkipWithError("no files to load");
            break;
        }
        // Whole: the three values go in. Changed records: the three go back.
        const Timed whole = LoadAndVerify(session, b, changed, LoadScope::kWholeFile);
        const Timed quick = LoadAndVerify(session, a, original, LoadScope::kChangedOnly);
        if (!whole.taken || !quick.taken) {
            state.SkipWithError("a load was not taken");
            break;
        }
        state.SetIterationTime(quick.seconds);
        state.counters["whole_s"] = whole.seconds;
        state.counters["whole_estimate_s"] = whole.estimateSeconds;
        state.counters["changed_s"] = quick.seconds;
        state.counters["changed_estimate_s"] = quick.estimateSeconds;
        state.counters["changed_share_pct"] = 100.0 * quick.seconds / whole.seconds;
    }
}
BENCHMARK(BM_ThreeValuesWholeAndChangedOnly)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tvx
