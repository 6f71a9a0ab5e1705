// The vehicle record's cost: what recording one event adds to a write (budget 5 ms, each event
// durable on disk before the call returns), and a verify over 100,000 events (budget 2 s).
// Reported as ratios to those budgets; the record lies in the system's temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <filesystem>
#include <string>

#include "records/record_sql.h"
#include "records/records_store.h"
#include "temp_folder.h"

namespace {

using tvx::records::Change;
using tvx::records::EventRecord;
using tvx::records::Outcome;
using tvx::records::RecordsStore;

constexpr double kEventBudgetMs = 5.0;
constexpr double kVerifyBudgetS = 2.0;
constexpr int kVerifyEvents = 100000;

// A page apply of three values, as the window records it.
EventRecord PageApply(int n) {
    EventRecord e{"page", "Compartment 1", "", Outcome::kTaken, {}};
    for (const char* key : {"compartment 1: OFFSET", "compartment 1: HEIGHT", "system: CO. NAME"})
        e.changes.push_back({key, std::to_string(n), std::to_string(n + 1), Outcome::kTaken});
    return e;
}

void BM_RecordOneEvent(benchmark::State& state) {
    tvx::bench::TempFolder folder;
    RecordsStore store(folder.path);
    if (!store.Open().ok || !store.BeginVisit({"TRUCK 7", "SN100", "V3.10"}, "all values").ok) {
        state.SkipWithError("the record cannot be written");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        if (!store.Record(PageApply(++n)).ok) state.SkipWithError("an event was not recorded");
    }
    // An inverted rate of v per iteration is (time / iterations) / v.
    state.counters["ms_per_event"] = benchmark::Counter(
        1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["of_5ms_budget"] =
        benchmark::Counter(kEventBudgetMs / 1e3, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecordOneEvent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_Verify100000Events(benchmark::State& state) {
    tvx::bench::TempFolder folder;
    RecordsStore store(folder.path);
    if (!store.Open().ok) {
        state.SkipWithError("the record cannot be made");
        return;
    }
    // Filled through a connection of its own that does not wait for the disk: only the verify
    // is measured.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fill");
        db.setDatabaseName(QString::fromStdString(store.DatabasePath().string()));
        db.open();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
        for (int i = 0; i < kVerifyEvents; ++i) {
            if (!tvx::records::InsertEvent(db, i < 10 ? std::nullopt : std::optional<qint64>(1),
                                           QStringLiteral("2026-03-02T09:00:00.000Z"),
                                           {"TRUCK 7", "SN100", "V3.10"}, "Ann", "tech1",
                                           PageApply(i))
                     .ok) {
                state.SkipWithError("the record cannot be filled");
                return;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("fill");
    for (auto _ : state) {
        const tvx::records::Verification v = store.Verify();
        if (!v.ok || v.events != kVerifyEvents) state.SkipWithError("the record does not verify");
    }
    state.counters["s_per_100k_events"] = benchmark::Counter(
        1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["of_2s_budget"] =
        benchmark::Counter(kVerifyBudgetS, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_Verify100000Events)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
