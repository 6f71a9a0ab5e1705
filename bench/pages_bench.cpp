// A page switch of the main window: the tab change with its page refresh and grid refill, over
// the catalogue of a nine-compartment controller read in-process from the simulated controller.
// The window holds the catalogue lock for the whole switch, so its time is also the longest the
// worker thread can be kept waiting by it. Both are reported against the budget of a page switch
// (20 ms: a switch the user sees no delay in, and a worker that is never held up noticeably).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabBar>
#include <QWidget>
#include <chrono>
#include <memory>
#include <mutex>

#include "read_controller.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"

namespace tvx {
namespace {

constexpr double kBudgetMs = 20;

void BM_PageSwitch(benchmark::State& state) {
    static bench::ReadController link;
    if (!link.Read()) {
        state.SkipWithError("the simulated controller was not read");
        return;
    }
    QWidget client;
    client.resize(811, 546);
    ui::PageArea pages(client, [](const auto& f) {
        std::lock_guard lock(link.Lock());
        f(link.Catalogue());
    });
    pages.BuildBindings();
    {
        std::lock_guard lock(link.Lock());
        pages.RefreshChoices(link.Catalogue());
        pages.RebuildTabs(link.Catalogue());
    }
    client.show();
    QTabBar* tabs = pages.TabControl1()->TabBar();
    // Level to volume: the larger of the compartment tables.
    pages.TabControl1()->findChild<ui::TabControl*>("TabControl2")->TabBar()->setCurrentIndex(1);
    QApplication::processEvents();

    double longestHold = 0;
    double total = 0;
    int tab = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        tab = (tab + 1) % tabs->count();
        tabs->setCurrentIndex(tab);
        const auto start = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(link.Lock());
            pages.TabChange(link.Catalogue(), true);
        }
        const auto held = std::chrono::steady_clock::now() - start;
        longestHold =
            std::max(longestHold, std::chrono::duration<double, std::milli>(held).count());
        // Layout and painting of the page, as the event loop does them next.
        QApplication::processEvents();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                     .count();
    }
    state.counters["tabs"] = tabs->count();
    state.counters["switch_of_budget"] =
        total / static_cast<double>(state.iterations()) / kBudgetMs;
    state.counters["longest_lock_hold_of_budget"] = longestHold / kBudgetMs;
}
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMillisecond)->Iterations(220);

}  // namespace
}  // namespace tvx
