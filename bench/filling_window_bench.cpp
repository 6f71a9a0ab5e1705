// A calibration by filling over a real pty: tarnovexa-sim at 9600 baud with its filling model on
// compartment 1, the whole window (offscreen) with the Qt serial port on the other end. After a
// read, "Calibrate by filling..." is opened and for a minute liquid is let in step by step while
// the window polls the raw level, shows the surface settling and takes each point once it is
// settled. Meanwhile the window thread is watched with a 10 ms timer: its longest block while it
// polls against the budget of 20 ms, apart from the longest a Take kept it (the point saved and
// drawn), with the readings seen and the points taken.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <fstream>

#include "pty_link.h"
#include "ui/filling/filling_launcher.h"
#include "ui/filling/filling_window.h"
#include "ui/form1.h"
#include "window_over_pty.h"

namespace tvx {
namespace {

constexpr double kBlockBudgetMs = 20.0;
constexpr int kTickMs = 10;
constexpr int kWatchMs = 60000;
constexpr double kStepLitres = 150.0;

void BM_FillingWindowOverPty(benchmark::State& state) {
    QTemporaryDir folder;
    const std::string link = folder.filePath(QStringLiteral("com")).toStdString();
    const std::string control = folder.filePath(QStringLiteral("fill")).toStdString();
    std::ofstream(control).flush();
    bench::Simulator simulator(link, 1, {"--fill-compartment", "1", "--fill-control", control});
    bench::WindowOverPty over(folder, link);
    if (const auto failed = over.Read()) {
        state.SkipWithError(failed->c_str());
        return;
    }
    ui::TForm1& form = over.Form();
    const Clock& clock = over.HostClock();
    form.Filling()->Open('1');
    ui::FillingWindow* window = form.Filling()->Window();
    if (window == nullptr) {
        state.SkipWithError("the calibration window did not open");
        return;
    }
    auto* take = window->findChild<QAbstractButton*>(QStringLiteral("FillingTake"));
    auto* total = window->findChild<QDoubleSpinBox*>(QStringLiteral("FillingTotal"));
    auto* level = window->findChild<QLabel*>(QStringLiteral("FillingLevel"));
    if (take == nullptr || total == nullptr || level == nullptr) {
        state.SkipWithError("the calibration window lacks its controls");
        return;
    }

    for (auto _ : state) {
        std::ofstream fill(control, std::ios::app);
        double letIn = 0;
        auto addStep = [&] {
            letIn += kStepLitres;
            fill << "add " << kStepLitres << "\n" << std::flush;
        };
        addStep();
        QElapsedTimer clockOfWatch;
        clockOfWatch.start();
        qint64 lastTick = 0, longestPolling = 0, longestTake = 0;
        int readings = 0, points = 0;
        bool tookLastTick = false;
        bool moved = true;  // the surface has moved since the last point
        QString shown = level->text();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clockOfWatch.elapsed();
            qint64& longest = tookLastTick ? longestTake : longestPolling;
            longest = std::max(longest, now - lastTick);
            lastTick = now;
            tookLastTick = false;
            if (level->text() != shown) {
                shown = level->text();
                ++readings;
            }
            // A settled surface is taken as the technician would: the metered total, then Take,
            // then the next step let in; the next point once the surface has risen and settled.
            const bool settled = window->Session().Settling(clock.NowMs()).settled;
            if (!settled) moved = true;
            if (moved && settled && take->isEnabled()) {
                total->setValue(letIn);
                take->click();
                ++points;
                moved = false;
                tookLastTick = true;
                addStep();
                lastTick = clockOfWatch.elapsed();
                longestTake = std::max(longestTake, lastTick - now);
            }
        });
        tick.start(kTickMs);
        QEventLoop loop;
        QTimer::singleShot(kWatchMs, &loop, &QEventLoop::quit);
        loop.exec();
        tick.stop();
        state.SetIterationTime(clockOfWatch.elapsed() / 1000.0);
        state.counters["readings_shown"] = readings;
        state.counters["points_taken"] = points;
        state.counters["blocked_polling_ms"] = static_cast<double>(longestPolling - kTickMs);
        state.counters["blocked_polling_of_budget"] = (longestPolling - kTickMs) / kBlockBudgetMs;
        state.counters["take_ms"] = static_cast<double>(longestTake);
    }
}
BENCHMARK(BM_FillingWindowOverPty)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tvx
