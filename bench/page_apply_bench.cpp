// A page apply of one changed field over a real pty: tarnovexa-sim at 9600 baud on one end, the
// worker thread with the Qt serial port on the other, idle between applies as when a technician
// edits. Reports, per apply, how long the window's side holds the catalogue lock (setting the
// element and queuing the write: the time the window thread is blocked), how long it takes
// until the controller has answered the write, and how much of that the bytes on the wire take.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "data/element_ids.h"
#include "edit/page_edits.h"
#include "link/task_builders.h"
#include "pty_link.h"

namespace tvx {
namespace {

using Ms = std::chrono::duration<double, std::milli>;

void BM_PageApplyOverPty(benchmark::State& state) {
    bench::PtySession session;
    if (!session.Connected(state)) return;
    DataManagerThread& thread = session.Thread();
    {
        std::lock_guard lock(thread.CatalogueLock());
        thread.QueueTask(FullReadTask(*thread.Catalogue()));
    }
    const auto read = session.notes.WaitFor(IsTransferEnd(), std::chrono::minutes(5));
    if (!read || read->message != MSG_TRANSFER_DONE) {
        state.SkipWithError("the read failed");
        return;
    }

    double windowWorstMs = 0;
    double applyMs = 0;
    double wireMs = 0;
    double applyWorstMs = 0;
    int n = 0;
    for (auto _ : state) {
        // The worker is free: nothing queued, and its current pass has had time to end.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::vector<FieldState> page{{id::kCompanyName,
                                            FieldKind::kEdit,
                                            true,
                                            "APPLIED " + std::to_string(n % 10),
                                            {},
                                            -1}};
        const std::int64_t bytesBefore = bench::gBytes.load();
        const auto start = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(thread.CatalogueLock());
            PageWrite write = BuildPageWrite(*thread.Catalogue(), 0, page);
            thread.QueueTasks(std::move(write.tasks));
        }
        const auto queued = std::chrono::steady_clock::now();
        const auto end = session.notes.WaitFor(IsTransferEnd(), std::chrono::seconds(30));
        const auto answered = std::chrono::steady_clock::now();
        if (!end || end->message != MSG_TRANSFER_DONE) {
            state.SkipWithError("the write failed");
            return;
        }
        const double apply = Ms(answered - start).count();
        state.SetIterationTime(apply / 1000.0);
        windowWorstMs = std::max(windowWorstMs, Ms(queued - start).count());
        applyWorstMs = std::max(applyWorstMs, apply);
        applyMs += apply;
        wireMs += 1000.0 * static_cast<double>(bench::gBytes.load() - bytesBefore) /
                  bench::kWireBytesPerSecond;
        ++n;
    }
    if (n == 0) return;
    state.counters["window_blocked_worst_ms"] = windowWorstMs;
    state.counters["apply_to_answer_ms"] = applyMs / n;
    state.counters["apply_to_answer_worst_ms"] = applyWorstMs;
    state.counters["wire_ms"] = wireMs / n;
    state.counters["beyond_wire_ms"] = (applyMs - wireMs) / n;
}
BENCHMARK(BM_PageApplyOverPty)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tvx
