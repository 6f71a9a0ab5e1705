// A full read of a nine-compartment controller over a real pty: tarnovexa-sim at 9600 baud on
// one end, the worker thread with the Qt serial port on the other. Reports how the wall time
// compares with what the line and the prescribed pauses make unavoidable, and how much
// processor time the reading process spends meanwhile.
#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>

#include "link/task_builders.h"
#include "pty_link.h"

namespace tvx {
namespace {

void BM_FullReadOverPty(benchmark::State& state) {
    for (auto _ : state) {
        bench::PtySession session({}, state.range(0));
        if (!session.Connected(state)) break;
        const bench::TransferMeter meter(session.clock);
        {
            std::lock_guard lock(session.Thread().CatalogueLock());
            session.Thread().QueueTask(FullReadTask(*session.Thread().Catalogue()));
        }
        const auto end = session.notes.WaitFor(IsTransferEnd(), std::chrono::minutes(5));
        if (!end || end->message != MSG_TRANSFER_DONE) {
            state.SkipWithError("the read failed");
            break;
        }
        meter.Report(state);
    }
}
// The argument is the pause after every exchange: the default, and none.
BENCHMARK(BM_FullReadOverPty)
    ->Arg(timing::kAfterExchangeMs)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tvx
