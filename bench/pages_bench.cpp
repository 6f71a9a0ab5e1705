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

#include "link/clock.h"
#include "link/data_manager_thread.h"
#include "link/notification_queue.h"
#include "link/task_builders.h"
#include "sim/sim_controller.h"
#include "sim/sim_serial_backend.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"

namespace tvx {
namespace {

constexpr auto kPatience = std::chrono::seconds(60);
constexpr double kBudgetMs = 20;

// The simulated controller on COM1, read whole by the worker thread, which then stops: the
// catalogue it read stays, and nothing else takes its lock while the pages are measured.
class ReadController {
  public:
    ReadController() {
        sim::SimConfig config;
        config.compartments = 9;
        controller_ = std::make_unique<sim::SimController>(config);
        simPorts_.Add("/sim/COM1", *controller_);
        ports_.Assign(0, "/sim/COM1");
        thread_ = std::make_unique<DataManagerThread>(DataManagerThread::Setup{
            notes_,
            clock_,
            [this] { return std::make_unique<sim::SimSerialBackend>(simPorts_, clock_); },
            ports_,
            0,
            {}});
        if (!notes_.WaitFor(IsLinkState(LinkState::kEstablished), kPatience)) return;
        {
            std::lock_guard lock(thread_->CatalogueLock());
            thread_->QueueTask(FullReadTask(*thread_->Catalogue()));
        }
        const auto end = notes_.WaitFor(IsTransferEnd(), kPatience);
        read_ = end && end->message == MSG_TRANSFER_DONE;
        thread_->Terminate();
        thread_->Wait();
    }

    bool Read() const { return read_; }
    std::mutex& Lock() const { return thread_->CatalogueLock(); }
    ElementHead& Catalogue() const { return *thread_->Catalogue(); }

  private:
    FakeClock clock_{0};
    NotificationQueue notes_;
    PortMap ports_;
    sim::SimPorts simPorts_;
    std::unique_ptr<sim::SimController> controller_;
    std::unique_ptr<DataManagerThread> thread_;
    bool read_ = false;
};

void BM_PageSwitch(benchmark::State& state) {
    static ReadController link;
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

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
