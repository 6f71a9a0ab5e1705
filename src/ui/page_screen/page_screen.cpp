#include "ui/page_screen/page_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabBar>

#include "ui/pages/page_area.h"
#include "ui/pages/page_images.h"
#include "ui/pages/tab_control.h"
#include "ui/status/status_panels.h"
#include "ui/value_source.h"

namespace tvx::ui {

PageScreen::PageScreen(Setup setup)
    : client_(setup.client),
      values_(setup.values),
      status_(setup.status),
      keepChangedPage_(std::move(setup.keepChangedPage)),
      showForm_(std::move(setup.showForm)),
      area_(std::make_unique<PageArea>(setup.client,
                                       [this](const std::function<void(ElementHead&)>& f) {
                                           if (values_.Have())
                                               values_.With([&f](ElementHead& h) { f(h); });
                                       })) {
    area_->BuildBindings();
}

PageScreen::~PageScreen() = default;

void PageScreen::Connect(QObject& context, const Handlers& handlers) {
    QObject::connect(area_->TabControl1()->TabBar(), &QTabBar::currentChanged, &context,
                     [f = handlers.tabChanging] { f(); });
    // Entering the page tabs from another control of the window sets the page up again (a
    // return from a dialog or another program is no entering).
    QObject::connect(qApp, &QApplication::focusChanged, &context,
                     [this, f = handlers.tabChange](QWidget* old, QWidget* now) {
                         QWidget* tabs = area_->TabControl1();
                         if (old != nullptr && now != nullptr &&
                             old->window() == client_.window() && !tabs->isAncestorOf(old) &&
                             old != tabs && (tabs->isAncestorOf(now) || now == tabs)) {
                             f();
                         }
                     });
    // The wetleg check box sets the product list page up again.
    if (auto* wetleg = client_.findChild<QCheckBox*>(QStringLiteral("WetlegCheckBox")))
        QObject::connect(wetleg, &QCheckBox::clicked, &context, [f = handlers.tabChange] { f(); });
}

void PageScreen::SetShown(bool shown) {
    for (QWidget* w : std::initializer_list<QWidget*>{area_->TabControl1(), area_->DataImg(),
                                                      area_->LittleLogo(), area_->SideImg()})
        w->setVisible(shown);
}

QString PageScreen::ShownCaption() const {
    return area_->TabControl1()->TabBar()->tabText(area_->ShownTabIndex());
}

bool PageScreen::Shown() const { return !area_->TabControl1()->isHidden(); }

void PageScreen::SetEnabled(bool enabled) { area_->TabControl1()->setEnabled(enabled); }

void PageScreen::RemoveExtraTabs() {
    QTabBar* bar = area_->TabControl1()->TabBar();
    const QSignalBlocker block(bar);
    while (bar->count() > 1) bar->removeTab(bar->count() - 1);
}

void PageScreen::TabChange() {
    if (!values_.Have()) return;
    const bool gate = values_.SoftwareKnown();
    const auto page =
        values_.With([this, gate](ElementHead& h) { return area_->TabChange(h, gate); });
    if (page) values_.PageShown(*page);
}

void PageScreen::TabChanging() {
    if (keepChangedPage_()) {
        // The page with the changes stays on screen; the user selects the other page again.
        QTabBar* bar = area_->TabControl1()->TabBar();
        const QSignalBlocker block(bar);
        bar->setCurrentIndex(area_->ShownTabIndex());
        return;
    }
    TabChange();
}

void PageScreen::Refresh() {
    if (!values_.Have()) return;
    values_.With([this](ElementHead& h) { area_->RefreshPage(h); });
}

void PageScreen::Back() {
    if (values_.Have()) {
        // The tab set follows the compartments read; it is rebuilt only while it is hidden, so
        // a page on screen is never pulled away under the user.
        if (!Shown()) BuildTabs();
        TabChange();
        Refresh();
    }
    showForm_();
}

void PageScreen::BuildTabs() {
    if (!values_.Have()) return;
    values_.With([this](ElementHead& h) { area_->RebuildTabs(h); });
    status_.SetActivity(QString());
}

void PageScreen::ChoicesChanged() {
    // The lists show the file's choices while one is open; the controller's are put back when
    // it is closed.
    if (!values_.About().live || !values_.Have()) return;
    values_.With([this](ElementHead& h) { area_->RefreshChoices(h); });
}

void PageScreen::PutControllerAside() {
    controllerPagesShown_ = Shown();
    controllerGates_ = area_->Gates();
}

void PageScreen::ShowFromFirstPage() {
    SetShown(false);
    values_.With([this](ElementHead& h) { area_->RefreshChoices(h); });
    BuildTabs();
    {
        QTabBar* bar = area_->TabControl1()->TabBar();
        const QSignalBlocker block(bar);
        bar->setCurrentIndex(0);
    }
    TabChange();
}

void PageScreen::ShowFileTitle(const QString& name) {
    ShowDataTitle(*area_->DataImg(), QStringLiteral("Calibration file %1").arg(name));
}

bool PageScreen::BringControllerBack() {
    ShowDataTitle(*area_->DataImg(), QString::fromLatin1(kControllerDataTitle));
    area_->ShowGates(controllerGates_);
    SetShown(false);
    return controllerPagesShown_;
}

}  // namespace tvx::ui
