/*
 * Adds three View menu actions and creates, on demand, the curves, live-trend and link-monitor
 * windows they open. Each window is built once, parented to the main window, and simply shown
 * again on later requests. Data reaches the windows through callbacks that look up the value
 * source or worker thread at call time, so a window built earlier works with whichever thread
 * exists later. Enable switches on the two data-driven actions and rereads an open curves window.
 */
#include "ui/views/view_windows.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include "link/data_manager_thread.h"
#include "ui/pages/page_area.h"
#include "ui/value_source.h"
#include "ui/views/curves_window.h"
#include "ui/views/link_monitor_window.h"
#include "ui/views/live_trend_window.h"

namespace tvx::ui {

namespace {

void Present(QWidget& window) {
    // Raising and activating bring an already open window in front of the main window.
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

ViewWindows::ViewWindows(Setup setup, QMenu& view, const MenuHandlers& handlers)
    : setup_(std::move(setup)) {
    curvesAction_ = view.addAction(QStringLiteral("&Calibration curves..."));
    curvesAction_->setObjectName(QStringLiteral("CalibrationCurves"));
    liveTrendAction_ = view.addAction(QStringLiteral("Live &trend..."));
    liveTrendAction_->setObjectName(QStringLiteral("LiveTrend"));
    linkMonitorAction_ = view.addAction(QStringLiteral("&Link monitor..."));
    linkMonitorAction_->setObjectName(QStringLiteral("LinkMonitor"));
    // The main window is the context object, so each connection ends when it is destroyed.
    QObject::connect(curvesAction_, &QAction::triggered, &setup_.window, handlers.curves);
    QObject::connect(liveTrendAction_, &QAction::triggered, &setup_.window, handlers.liveTrend);
    QObject::connect(linkMonitorAction_, &QAction::triggered, &setup_.window, handlers.linkMonitor);
    // The curves and the trend show data read from the controller; the link monitor is most
    // wanted when a read does not get through, so it is there from the start.
    curvesAction_->setEnabled(false);
    liveTrendAction_->setEnabled(false);
}

// Leaves a hidden curves window alone; ShowCurves rereads its compartment when it is next opened.
void ViewWindows::Enable() {
    curvesAction_->setEnabled(true);
    liveTrendAction_->setEnabled(true);
    // Values may have changed under an open picture of them.
    if (curves_ != nullptr && curves_->isVisible())
        curves_->ShowCompartment(curves_->Compartment());
}

void ViewWindows::ShowCurves() {
    PageArea& pages = setup_.pages();
    // Built once; the main window, as parent, owns it.
    if (curves_ == nullptr) {
        curves_ = new CurvesWindow(
            [this](const std::function<void(ElementHead&)>& f) {
                // With no values yet, f is not called and the curves window gets nothing.
                if (setup_.values.Have()) setup_.values.With([&f](ElementHead& h) { f(h); });
            },
            pages.ArrayModel(), setup_.dialogs, &setup_.window);
    }
    const std::uint8_t onScreen = pages.CurrentCompartment();
    // 0 means the page on screen is not a compartment's, so the window keeps the compartment it
    // last showed.
    curves_->ShowCompartment(onScreen != 0 ? onScreen : curves_->Compartment());
    Present(*curves_);
}

void ViewWindows::ShowLiveTrend() {
    if (liveTrend_ == nullptr) {
        liveTrend_ = new LiveTrendWindow(
            [this](const std::function<void(ElementHead&)>& f) {
                // The thread is looked up on each call; with none, or one not Ready, f is skipped.
                DataManagerThread* thread = setup_.thread();
                if (thread && thread->Ready())
                    thread->WithCatalogue([&f](ElementHead& h) { f(h); });
            },
            [this] { return setup_.pages().CurrentCompartment(); }, setup_.polled, setup_.hostClock,
            &setup_.window);
    }
    // Not told the compartment; the window's next Sample reads it from the pages.
    Present(*liveTrend_);
}

void ViewWindows::ShowLinkMonitor() {
    if (linkMonitor_ == nullptr) {
        // Both callbacks are evaluated on each Refresh and return pointers into the current
        // thread, or null when there is none.
        linkMonitor_ = new LinkMonitorWindow({[this]() -> const LinkCounters* {
                                                  DataManagerThread* thread = setup_.thread();
                                                  return thread ? &thread->Counters() : nullptr;
                                              },
                                              [this]() -> const FrameTrace* {
                                                  DataManagerThread* thread = setup_.thread();
                                                  return thread ? &thread->Trace() : nullptr;
                                              }},
                                             setup_.linkClock, setup_.hostClock, setup_.dialogs,
                                             &setup_.window);
    }
    Present(*linkMonitor_);
}

}  // namespace tvx::ui
