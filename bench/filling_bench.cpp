// A calibration by fillings saves its points after every point, while the technician waits to
// pour the next step: with a full table's 200 points the save, written through to the disk and
// renamed into place, has a budget of 5 ms. The counter reports the share of it used.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "edit/filling_points_file.h"

namespace tvx {
namespace {

constexpr double kBudgetMs = 5.0;

FillingRecord TwoHundredPoints() {
    FillingRecord r;
    r.subject = FillingSubject{"TRUCK 7", '3'};
    for (int i = 0; i < 200; ++i) {
        r.points.push_back(FillingPoint{24.125 * i + 1.0 / 3.0, 1600.0 * std::sqrt(i / 199.0)});
    }
    return r;
}

void BM_SaveTwoHundredPoints(benchmark::State& state) {
    // TMPDIR chooses the disk: the budget holds for the technician's own disk, flush included.
    std::string pattern = (std::filesystem::temp_directory_path() / "tvx-filling-XXXXXX").string();
    const char* folder = ::mkdtemp(pattern.data());
    if (folder == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const FillingRecord record = TwoHundredPoints();
    const std::filesystem::path path = std::filesystem::path(folder) / "points.fill";
    for (auto _ : state) {
        const SaveOutcome saved = SaveFillingRecord(path, record);
        if (!saved.ok) state.SkipWithError(saved.error.c_str());
    }
    std::filesystem::remove_all(folder);
    state.counters["budget_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBudgetMs / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveTwoHundredPoints)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tvx
