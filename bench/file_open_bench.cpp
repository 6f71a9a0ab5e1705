// A nine-compartment calibration file opened on its own and shown, then saved: what the window
// does on "Open calibration file..." (the file read into its own catalogue, the choice lists,
// the tabs and the first page filled and painted) and on "Save to file" (written with its
// .BAK). Reported against their budgets: 100 ms to see the file, 20 ms to save it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>

#include "file/calibration_document.h"
#include "file/calibration_writer.h"
#include "read_controller.h"
#include "ui/pages/page_area.h"

namespace tvx {
namespace {

constexpr double kOpenBudgetMs = 100;
constexpr double kSaveBudgetMs = 20;

double MsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

// The file a read of the nine-compartment controller saves.
const std::string& NineCompartmentFile() {
    static const std::string text = [] {
        bench::ReadController link;
        if (!link.Read()) return std::string();
        std::lock_guard lock(link.Lock());
        return BuildCalibrationText(link.Catalogue(), "1.00");
    }();
    return text;
}

void BM_OpenAndShowFile(benchmark::State& state) {
    const std::string& bytes = NineCompartmentFile();
    if (bytes.empty()) {
        state.SkipWithError("the simulated controller was not read");
        return;
    }
    double total = 0;
    double reading = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        OpenedDocument opened = OpenCalibrationBytes(bytes);
        if (!opened.document) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        ElementHead& head = opened.document->Head();
        // The window's pages exist before a file is opened: only the filling is the open's.
        state.PauseTiming();
        const double beforePages = MsSince(begin);
        QWidget client;
        client.resize(811, 546);
        ui::PageArea pages(client, [&head](const auto& f) { f(head); });
        pages.BuildBindings();
        client.show();
        QApplication::processEvents();
        state.ResumeTiming();
        const auto shown = std::chrono::steady_clock::now();
        pages.RefreshChoices(head);
        pages.RebuildTabs(head);
        pages.TabChange(head, true);
        QApplication::processEvents();
        reading += beforePages;
        total += beforePages + MsSince(shown);
    }
    state.counters["reading_ms"] = reading / static_cast<double>(state.iterations());
    state.counters["open_and_show_of_budget"] =
        total / static_cast<double>(state.iterations()) / kOpenBudgetMs;
}
BENCHMARK(BM_OpenAndShowFile)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SaveFile(benchmark::State& state) {
    const std::string& bytes = NineCompartmentFile();
    OpenedDocument opened = OpenCalibrationBytes(bytes);
    if (!opened.document) {
        state.SkipWithError("the file was not opened");
        return;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tvx-bench-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "nine.tvx";
    double total = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const SaveOutcome saved = opened.document->Save(path);
        total += MsSince(begin);
        if (!saved.ok) {
            state.SkipWithError(saved.error.c_str());
            break;
        }
    }
    std::filesystem::remove_all(folder);
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["save_of_budget"] =
        total / static_cast<double>(state.iterations()) / kSaveBudgetMs;
}
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
}  // namespace tvx
