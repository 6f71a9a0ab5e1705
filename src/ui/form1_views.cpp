// The View menu wired to its part: calibration curves, live trend and link monitor.
#include <QCheckBox>
#include <QMenuBar>

#include "ui/connection/controller_connection.h"
#include "ui/form1.h"
#include "ui/page_screen/page_screen.h"
#include "ui/pages/page_area.h"
#include "ui/views/view_windows.h"

namespace tvx::ui {

void TForm1::BuildViewMenu() {
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    views_ = std::make_unique<ViewWindows>(
        ViewWindows::Setup{
            *this, dialogs_, clock_, hostClock_, values_, [this] { return Worker(); },
            [this]() -> PageArea& { return screen_->Area(); },
            [this](const char* checkBox) {
                const auto* box = client_->findChild<QCheckBox*>(QString::fromLatin1(checkBox));
                return connection_->Online() && box != nullptr && box->isChecked();
            }},
        *view,
        ViewWindows::MenuHandlers{[this] { CurvesClick(); }, [this] { LiveTrendClick(); },
                                  [this] { LinkMonitorClick(); }});
}

void TForm1::EnableViews() { views_->Enable(); }

void TForm1::CurvesClick() { views_->ShowCurves(); }
void TForm1::LiveTrendClick() { views_->ShowLiveTrend(); }
void TForm1::LinkMonitorClick() { views_->ShowLinkMonitor(); }

}  // namespace tvx::ui
