// Saving and loading a calibration file happen while the technician waits: both must stay small
// beside the line's 960 bytes a second. A full nine-compartment file (every table full, about
// 2200 lines) is the largest there is; each direction has a budget of 5 ms, and the counters
// report the share of it used.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>

#include "data/activation.h"
#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_reader.h"
#include "file/calibration_writer.h"

namespace tvx {
namespace {

// Per-file budget in milliseconds for each direction; Report divides the mean time per file by it,
// so 2.5 ms a file gives a share of 0.5.
constexpr double kBudgetMs = 5.0;

// The software version is stored before ActivateCatalogue runs, in the same order the catalogue
// benchmark uses.
std::unique_ptr<ElementHead> Activated() {
    auto head = BuildCatalogue();
    StoreText(*head->Find(id::kSoftwareVersion, 0), "13.01.02");
    ActivateCatalogue(*head);
    return head;
}

// Stores the row count in the table's row-0 element, then for each row 1..rows its number in
// column 0 and two values in columns 1 and 2; product list rows take three texts under compartment
// 0 instead. Row 3 of the thermal drift gets 3 and 0.5, of the level table 30 and 150.
void FillTable(ElementHead& head, std::uint8_t table, std::uint8_t compartment, int rows) {
    StoreUnsigned(*head.Find(table, compartment), rows);
    for (int r = 1; r <= rows; ++r) {
        StoreUnsigned(*head.Find(table, compartment, 0, r), r);
        if (table == id::kProductList) {
            StoreText(*head.Find(table, 0, 1, r), "PROD" + std::to_string(r));
            StoreText(*head.Find(table, 0, 2, r), "0.750");
            StoreText(*head.Find(table, 0, 3, r), "Y");
        } else {
            StoreReal(*head.Find(table, compartment, 1, r),
                      table == id::kThermalDrift ? r : r * 10);
            StoreReal(*head.Find(table, compartment, 2, r),
                      table == id::kThermalDrift ? 0.5 : r * 50);
        }
    }
}

// A controller with nine compartments and every table full.
std::unique_ptr<ElementHead> FullController() {
    auto head = Activated();
    for (Element* e : head->Elements()) {
        // Fills every present, numbered, row-0 text element longer than one character, except the
        // software version, to its full length: length 4 gives "7777".
        if (e->Present() && e->Row() == 0 && e->OrderNumber() != 0 && e->Length() > 1 &&
            e->ValueType() == vtype::kText && e->Identifier() != id::kSoftwareVersion) {
            StoreText(*e, std::string(static_cast<std::size_t>(e->Length()), '7'));
        }
    }
    StoreText(*head->Find(id::kNumberOfCompartments, 0), "9");
    // Compartments are the characters '1' to '9'; even character codes ('2', '4', '6', '8') get
    // the "D" serial number, the others the "A" one.
    for (std::uint8_t c = '1'; c <= '9'; ++c) {
        StoreText(*head->Find(id::kSerialNumber, c), c % 2 == 0 ? "D1234" : "A1234");
        FillTable(*head, id::kThermalDrift, c, 12);
        FillTable(*head, id::kLevelTable, c, 200);
    }
    FillTable(*head, id::kProductList, 0, 20);
    return head;
}

// Counts newlines plus one, so a text ending in a newline counts an empty last line too: "a\nb\n"
// gives 3.
int Lines(const std::string& text) {
    int lines = 1;
    for (char c : text) lines += c == '\n';
    return lines;
}

void Report(benchmark::State& state, double totalSeconds, int lines) {
    // 0.02 s over 10 iterations gives 2 ms a file.
    const double msPerFile = totalSeconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["lines"] = lines;
    state.counters["budget_share"] = msPerFile / kBudgetMs;
}

void BM_WriteFullFile(benchmark::State& state) {
    auto head = FullController();
    int lines = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Only building the text is timed; counting its lines stays outside the measured span.
        const auto start = std::chrono::steady_clock::now();
        const std::string text = BuildCalibrationText(*head, "1.00");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lines = Lines(text);
        benchmark::DoNotOptimize(text.data());
    }
    Report(state, seconds, lines);
}
BENCHMARK(BM_WriteFullFile)->Unit(benchmark::kMillisecond);

void BM_ReadFullFile(benchmark::State& state) {
    auto source = FullController();
    const std::string text = BuildCalibrationText(*source, "1.00");
    // One target is reused by every iteration; the stop flag is never set, so each read runs to
    // its end.
    auto target = Activated();
    std::atomic<bool> stop{false};
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        LoadPlan plan = ReadCalibrationBytes(text, *target, stop);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A failed read marks the benchmark as errored with the reader's message.
        if (!plan.ok) state.SkipWithError(plan.error.c_str());
        benchmark::DoNotOptimize(plan.mainWrite.Size());
    }
    Report(state, seconds, Lines(text));
}
BENCHMARK(BM_ReadFullFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tvx
