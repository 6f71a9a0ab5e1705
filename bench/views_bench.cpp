// Opening the calibration curves of a compartment whose level table has 50 rows: the values
// taken under the catalogue lock, both charts built, and the window laid out and painted as the
// event loop does it next. Reported against the budget of 100 ms (an opening without a wait).
// Run offscreen: QT_QPA_PLATFORM=offscreen build/dev/bench/tarnovexa-bench-views
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>

#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "ui/arrays/array_table_model.h"
#include "ui/dialogs.h"
#include "ui/views/curves_window.h"

namespace tvx {
namespace {

constexpr double kBudgetMs = 100;
constexpr int kLevelRows = 50;
constexpr int kDriftRows = 12;

std::unique_ptr<ElementHead> FilledCatalogue() {
    auto head = BuildCatalogue();
    StoreText(*head->Find(id::kNumberOfCompartments, 0), "1");
    StoreUnsigned(*head->Find(id::kLevelTable, '1', 0, 0), kLevelRows);
    for (int row = 1; row <= kLevelRows; ++row) {
        StoreReal(*head->Find(id::kLevelTable, '1', 1, row), 40.0 * row);
        // One typing error, so that a row is marked.
        StoreReal(*head->Find(id::kLevelTable, '1', 2, row), row == 30 ? 10.0 : 150.0 * row);
    }
    StoreUnsigned(*head->Find(id::kThermalDrift, '1', 0, 0), kDriftRows);
    for (int row = 1; row <= kDriftRows; ++row) {
        StoreReal(*head->Find(id::kThermalDrift, '1', 1, row), -30.0 + 8 * row);
        StoreReal(*head->Find(id::kThermalDrift, '1', 2, row), 0.5 * row - 3);
    }
    return head;
}

void BM_OpenCurves(benchmark::State& state) {
    auto head = FilledCatalogue();
    ui::ArrayTableModel grid(2);
    grid.FillCompartmentTable(*head, id::kLevelTable, '1');
    ui::QtDialogs dialogs;
    double total = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        ui::CurvesWindow window([&](const auto& f) { f(*head); }, grid, dialogs);
        window.ShowCompartment('1');
        window.show();
        QApplication::processEvents();
        window.grab();  // the first paint
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                     .count();
        if (window.LevelCurve().faults.size() != 1) state.SkipWithError("row 30 is not marked");
    }
    state.counters["open_of_budget"] = total / static_cast<double>(state.iterations()) / kBudgetMs;
}
BENCHMARK(BM_OpenCurves)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace tvx
