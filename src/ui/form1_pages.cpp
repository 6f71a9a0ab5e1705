// The page area inside the window: built with the bindings in FormCreate, its handlers handed to
// the part that shows the pages.
#include "ui/form1.h"
#include "ui/page_screen/page_screen.h"

namespace tvx::ui {

void TForm1::BuildPages() {
    screen_ = std::make_unique<PageScreen>(
        PageScreen::Setup{*client_, values_, *status_, [this] { return ApplyPageChanges(true); },
                          [this] { ShowForm(); }});
    screen_->Connect(*this, {[this] { TabControl1Changing(); }, [this] { TabControl1Change(); }});
    ConnectArrayEditors();
    ConnectLiveData();
    ConnectHistory();
}

void TForm1::SetPagesShown(bool shown) { screen_->SetShown(shown); }

void TForm1::SetPagesEnabled(bool enabled) { screen_->SetEnabled(enabled); }

bool TForm1::PagesShown() const { return screen_->Shown(); }

void TForm1::RemoveExtraTabs() { screen_->RemoveExtraTabs(); }

void TForm1::TabControl1Change() { screen_->TabChange(); }

void TForm1::TabControl1Changing() { screen_->TabChanging(); }

void TForm1::RefreshPages() { screen_->Refresh(); }

void TForm1::PagesBack() { screen_->Back(); }

void TForm1::BuildTabs() { screen_->BuildTabs(); }

void TForm1::ChoicesChanged() { screen_->ChoicesChanged(); }

}  // namespace tvx::ui
