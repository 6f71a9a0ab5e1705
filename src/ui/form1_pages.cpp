// The page area inside the window: created with the bindings in FormCreate, hidden and shown by
// ClearForm and ShowForm, rebuilt and refilled when a transfer brings new values.
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabBar>

#include "ui/form1.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "ui/status/status_panels.h"

namespace tvx::ui {

void TForm1::BuildPages() {
    pages_ =
        std::make_unique<PageArea>(*client_, [this](const std::function<void(ElementHead&)>& f) {
            if (values_.Have()) values_.With([&f](ElementHead& h) { f(h); });
        });
    pages_->BuildBindings();
    connect(pages_->TabControl1()->TabBar(), &QTabBar::currentChanged, this,
            &TForm1::TabControl1Changing);
    // The wetleg check box sets the product list page up again.
    if (auto* wetleg = client_->findChild<QCheckBox*>(QStringLiteral("WetlegCheckBox")))
        connect(wetleg, &QCheckBox::clicked, this, &TForm1::TabControl1Change);
    ConnectArrayEditors();
    ConnectLiveData();
    ConnectHistory();
}

void TForm1::SetPagesShown(bool shown) {
    for (QWidget* w : std::initializer_list<QWidget*>{pages_->TabControl1(), pages_->DataImg(),
                                                      pages_->LittleLogo(), pages_->SideImg()})
        w->setVisible(shown);
}

void TForm1::SetPagesEnabled(bool enabled) { pages_->TabControl1()->setEnabled(enabled); }

bool TForm1::PagesShown() const { return !pages_->TabControl1()->isHidden(); }

void TForm1::RemoveExtraTabs() {
    QTabBar* bar = pages_->TabControl1()->TabBar();
    const QSignalBlocker block(bar);
    while (bar->count() > 1) bar->removeTab(bar->count() - 1);
}

void TForm1::TabControl1Change() {
    if (!values_.Have()) return;
    const bool gate = values_.SoftwareKnown();
    const auto page =
        values_.With([this, gate](ElementHead& h) { return pages_->TabChange(h, gate); });
    if (page) values_.PageShown(*page);
}

void TForm1::RefreshPages() {
    if (!values_.Have()) return;
    values_.With([this](ElementHead& h) { pages_->RefreshPage(h); });
}

void TForm1::PagesBack() {
    if (values_.Have()) {
        // The tab set follows the compartments read; it is rebuilt only while it is hidden, so
        // a page on screen is never pulled away under the user.
        if (!PagesShown()) BuildTabs();
        TabControl1Change();
        RefreshPages();
    }
    ShowForm();
}

void TForm1::BuildTabs() {
    if (!values_.Have()) return;
    values_.With([this](ElementHead& h) { pages_->RebuildTabs(h); });
    status_->SetActivity(QString());
}

void TForm1::ChoicesChanged() {
    // The lists show the file's choices while one is open; the controller's are put back when
    // it is closed.
    if (!values_.About().live || !values_.Have()) return;
    values_.With([this](ElementHead& h) { pages_->RefreshChoices(h); });
}

}  // namespace tvx::ui
