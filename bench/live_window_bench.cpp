// The main window watching live readings over a real pty: tarnovexa-sim at 9600 baud on one end,
// the whole window (offscreen) with the Qt serial port on the other. After a read, compartment
// 1's page is shown with one reading switched on, and for half a minute the window thread is
// watched: how often the reading's label changes (the controller's readings move all the time,
// so each new answer the timer copies is a change), and the longest the window thread was kept
// from a 10 ms timer (its longest block). Reported against the budgets: a label updated at least
// once a second, and a window thread never blocked 20 ms.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

#include "pty_link.h"
#include "ui/form1.h"
#include "ui/page_screen/page_screen.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "window_over_pty.h"

namespace tvx {
namespace {

constexpr double kLabelBudgetS = 1.0;
constexpr double kBlockBudgetMs = 20.0;
constexpr int kTickMs = 10;
constexpr int kWatchMs = 30000;

// range(0): 0 watches the volume (polled with communication mode left), 1 the raw level.
void BM_LiveLabelsOverPty(benchmark::State& state) {
    const bool volume = state.range(0) == 0;
    const char* box = volume ? "LevelCheckBox" : "RawCheckBox";
    const char* result = volume ? "LevelResult" : "RawResult";
    QTemporaryDir folder;
    const std::string link = folder.filePath(QStringLiteral("com")).toStdString();
    bench::Simulator simulator(link, 1);
    bench::WindowOverPty window(folder, link);
    if (const auto failed = window.Read()) {
        state.SkipWithError(failed->c_str());
        return;
    }
    ui::TForm1& form = window.Form();
    QTabBar* tabs = form.Screen().Area().TabControl1()->TabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == QStringLiteral("Compartment 1")) tabs->setCurrentIndex(i);
    }
    auto* check = form.findChild<QAbstractButton*>(QString::fromLatin1(box));
    auto* label = form.findChild<QLabel*>(QString::fromLatin1(result));
    if (check == nullptr || label == nullptr || !check->isEnabled()) {
        state.SkipWithError("no such reading on the page");
        return;
    }

    for (auto _ : state) {
        if (!check->isChecked()) check->click();
        QElapsedTimer clockOfWatch;
        clockOfWatch.start();
        qint64 lastTick = 0, longestTickGap = 0;
        qint64 firstChange = -1, lastChange = -1, longestChangeGap = 0;
        int changes = 0;
        QString shown = label->text();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clockOfWatch.elapsed();
            longestTickGap = std::max(longestTickGap, now - lastTick);
            lastTick = now;
            if (label->text() == shown) return;
            shown = label->text();
            if (shown.isEmpty()) return;
            if (lastChange >= 0) longestChangeGap = std::max(longestChangeGap, now - lastChange);
            if (firstChange < 0) firstChange = now;
            lastChange = now;
            ++changes;
        });
        tick.start(kTickMs);
        QEventLoop loop;
        QTimer::singleShot(kWatchMs, &loop, &QEventLoop::quit);
        loop.exec();
        tick.stop();
        state.SetIterationTime(clockOfWatch.elapsed() / 1000.0);
        const double span = (lastChange - firstChange) / 1000.0;
        state.counters["label_changes"] = changes;
        state.counters["label_changes_per_s"] = span > 0 ? (changes - 1) / span : 0;
        state.counters["label_longest_gap_of_budget"] = longestChangeGap / 1000.0 / kLabelBudgetS;
        state.counters["window_blocked_ms"] = static_cast<double>(longestTickGap - kTickMs);
        state.counters["window_blocked_of_budget"] = (longestTickGap - kTickMs) / kBlockBudgetMs;
    }
}
BENCHMARK(BM_LiveLabelsOverPty)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tvx
