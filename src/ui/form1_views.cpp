// The View menu: calibration curves, live trend and link monitor, each a window of its own that
// reads the catalogue, the pages and the link's counters through the window.
#include <QAction>
#include <QCheckBox>
#include <QMenuBar>

#include "ui/connection/controller_connection.h"
#include "ui/form1.h"
#include "ui/pages/page_area.h"
#include "ui/views/curves_window.h"
#include "ui/views/link_monitor_window.h"
#include "ui/views/live_trend_window.h"

namespace tvx::ui {

namespace {

void Present(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

void TForm1::BuildViewMenu() {
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    curvesAction_ = view->addAction(QStringLiteral("&Calibration curves..."));
    curvesAction_->setObjectName(QStringLiteral("CalibrationCurves"));
    liveTrendAction_ = view->addAction(QStringLiteral("Live &trend..."));
    liveTrendAction_->setObjectName(QStringLiteral("LiveTrend"));
    linkMonitorAction_ = view->addAction(QStringLiteral("&Link monitor..."));
    linkMonitorAction_->setObjectName(QStringLiteral("LinkMonitor"));
    connect(curvesAction_, &QAction::triggered, this, &TForm1::CurvesClick);
    connect(liveTrendAction_, &QAction::triggered, this, &TForm1::LiveTrendClick);
    connect(linkMonitorAction_, &QAction::triggered, this, &TForm1::LinkMonitorClick);
    // The curves and the trend show data read from the controller; the link monitor is most
    // wanted when a read does not get through, so it is there from the start.
    curvesAction_->setEnabled(false);
    liveTrendAction_->setEnabled(false);
}

void TForm1::EnableViews() {
    curvesAction_->setEnabled(true);
    liveTrendAction_->setEnabled(true);
    // Values may have changed under an open picture of them.
    if (curves_ != nullptr && curves_->isVisible())
        curves_->ShowCompartment(curves_->Compartment());
}

void TForm1::CurvesClick() {
    if (curves_ == nullptr) {
        curves_ = new CurvesWindow(
            [this](const std::function<void(ElementHead&)>& f) {
                if (values_.Have()) values_.With([&f](ElementHead& h) { f(h); });
            },
            pages_->ArrayModel(), dialogs_, this);
    }
    const std::uint8_t onScreen = pages_->CurrentCompartment();
    curves_->ShowCompartment(onScreen != 0 ? onScreen : curves_->Compartment());
    Present(*curves_);
}

void TForm1::LiveTrendClick() {
    if (liveTrend_ == nullptr) {
        liveTrend_ = new LiveTrendWindow(
            [this](const std::function<void(ElementHead&)>& f) {
                if (thread_ && thread_->Ready())
                    thread_->WithCatalogue([&f](ElementHead& h) { f(h); });
            },
            [this] { return pages_->CurrentCompartment(); },
            [this](const char* checkBox) {
                const auto* box = client_->findChild<QCheckBox*>(QString::fromLatin1(checkBox));
                return connection_->Online() && box != nullptr && box->isChecked();
            },
            hostClock_, this);
    }
    Present(*liveTrend_);
}

void TForm1::LinkMonitorClick() {
    if (linkMonitor_ == nullptr) {
        linkMonitor_ = new LinkMonitorWindow(
            {[this]() -> const LinkCounters* { return thread_ ? &thread_->Counters() : nullptr; },
             [this]() -> const FrameTrace* { return thread_ ? &thread_->Trace() : nullptr; }},
            clock_, hostClock_, dialogs_, this);
    }
    Present(*linkMonitor_);
}

}  // namespace tvx::ui
