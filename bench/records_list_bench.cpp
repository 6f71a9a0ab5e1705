// "Vehicle records..." over a long record: the list of 10,000 visits made again from the record
// (the query, the table's model and the view laid out and painted), as a filter change does.
// Budget 100 ms; reported as a ratio to it, with the record's query alone beside it. Run
// offscreen; the record lies in the system's temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <filesystem>
#include <memory>
#include <string>

#include "records/record_sql.h"
#include "records/records_store.h"
#include "temp_folder.h"
#include "ui/dialogs.h"
#include "ui/records/vehicle_records_dialog.h"

namespace {

using tvx::records::EventRecord;
using tvx::records::Outcome;
using tvx::records::RecordsStore;

constexpr double kListBudgetMs = 100.0;
constexpr int kVisits = 10000;

// Each visit a read and a page apply of three values, to one of 200 vehicles by one of five
// technicians, a visit an hour.
bool Fill(const RecordsStore& store) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fill");
    db.setDatabaseName(QString::fromStdString(store.DatabasePath().string()));
    if (!db.open()) return false;
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    bool ok = true;
    for (int i = 0; i < kVisits && ok; ++i) {
        const QString time = start.addSecs(3600LL * i).toString(Qt::ISODateWithMs);
        const tvx::records::ControllerIdentity controller{"TRUCK " + std::to_string(i % 200),
                                                          "SN" + std::to_string(i % 200), "V3.10"};
        const std::string technician = "Technician " + std::to_string(i % 5);
        const tvx::records::Written read =
            tvx::records::InsertEvent(db, std::nullopt, time, controller, technician, "tech",
                                      EventRecord{"read", "all values", "", Outcome::kNone, {}});
        EventRecord page{"page", "System Data", "", Outcome::kTaken, {}};
        for (const char* key : {"system: CO. NAME", "system: TRUCK No.", "compartment 1: OFFSET"})
            page.changes.push_back({key, "old", "new", Outcome::kTaken});
        ok = read.ok &&
             tvx::records::InsertEvent(db, read.id, time, controller, technician, "tech", page).ok;
    }
    db.close();
    return ok;
}

// Made and filled once, closed, and opened again as the window would at start.
bool MakeRecord(benchmark::State& state, const std::filesystem::path& folder) {
    {
        RecordsStore store(folder);
        if (!store.Open().ok) {
            state.SkipWithError("the record cannot be made");
            return false;
        }
        if (!Fill(store)) {
            state.SkipWithError("the record cannot be filled");
            return false;
        }
    }
    QSqlDatabase::removeDatabase("fill");
    return true;
}

// A record of kVisits visits made in `folder` and opened for reading; none (the benchmark skipped)
// when it cannot be.
std::unique_ptr<RecordsStore> OpenRecord(benchmark::State& state,
                                         const std::filesystem::path& folder) {
    if (!MakeRecord(state, folder)) return nullptr;
    auto store = std::make_unique<RecordsStore>(folder);
    if (!store->Open().ok) {
        state.SkipWithError("the record cannot be opened");
        return nullptr;
    }
    return store;
}

void Rates(benchmark::State& state) {
    state.counters["ms_per_listing"] = benchmark::Counter(
        1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["of_100ms_budget"] =
        benchmark::Counter(kListBudgetMs / 1e3, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

// The record's share of the listing: the visits read with no filter.
void BM_QueryTenThousandVisits(benchmark::State& state) {
    tvx::bench::TempFolder folder;
    const auto record = OpenRecord(state, folder.path);
    if (!record) return;
    RecordsStore& store = *record;
    for (auto _ : state) {
        if (store.Visits({}).size() != kVisits) state.SkipWithError("not every visit read");
    }
    Rates(state);
}
BENCHMARK(BM_QueryTenThousandVisits)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ListTenThousandVisits(benchmark::State& state) {
    tvx::bench::TempFolder folder;
    const auto record = OpenRecord(state, folder.path);
    if (!record) return;
    RecordsStore& store = *record;
    tvx::ui::QtDialogs dialogs;  // never asked: nothing here opens one
    tvx::ui::VehicleRecordsDialog dialog({store, dialogs, folder.path, [](const QString&) {}},
                                         nullptr);
    dialog.show();
    QApplication::processEvents();
    auto* view = dialog.findChild<QTableView*>(QStringLiteral("Visits"));
    for (auto _ : state) {
        dialog.Refresh();
        view->viewport()->repaint();
        if (view->model()->rowCount() != kVisits) state.SkipWithError("not every visit listed");
    }
    Rates(state);
}
BENCHMARK(BM_ListTenThousandVisits)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The first listing: "Vehicle records..." opened on the record, made, shown and painted.
void BM_OpenOnTenThousandVisits(benchmark::State& state) {
    tvx::bench::TempFolder folder;
    const auto record = OpenRecord(state, folder.path);
    if (!record) return;
    RecordsStore& store = *record;
    tvx::ui::QtDialogs dialogs;
    for (auto _ : state) {
        tvx::ui::VehicleRecordsDialog dialog({store, dialogs, folder.path, [](const QString&) {}},
                                             nullptr);
        dialog.show();
        auto* view = dialog.findChild<QTableView*>(QStringLiteral("Visits"));
        view->viewport()->repaint();
        if (view->model()->rowCount() != kVisits) state.SkipWithError("not every visit listed");
    }
    Rates(state);
}
BENCHMARK(BM_OpenOnTenThousandVisits)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
