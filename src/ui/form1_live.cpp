// Live data wired to its part: the live check boxes, Timer1 and Expand.
#include <QCheckBox>
#include <QPushButton>

#include "ui/form1.h"
#include "ui/live/live_data.h"
#include "ui/page_screen/page_screen.h"
#include "ui/pages/page_area.h"

namespace tvx::ui {

namespace {

// The seven live check boxes. Each one's click goes to LiveDataCheckBoxClick.
constexpr const char* kLiveCheckBoxes[] = {
    "LevelCheckBox",          "CompensatedLevelCheckBox", "FidCheckBox",         "RawCheckBox",
    "ProdTempActualCheckBox", "ProdTemp0CheckBox",        "ProdTemp546CheckBox",
};

}  // namespace

void TForm1::ConnectLiveData() {
    // Timer1Timer is handed in as Live Data's tick, so each tick also redraws the controller
    // clock.
    live_ = std::make_unique<LiveData>(LiveData::Setup{
        *this, *client_, screen_->Area(), [this] { return Worker(); }, [this] { Timer1Timer(); }});
    for (const char* name : kLiveCheckBoxes) {
        auto* box = client_->findChild<QCheckBox*>(QString::fromLatin1(name));
        connect(box, &QCheckBox::clicked, this, [this, box] { LiveDataCheckBoxClick(*box); });
    }
    connect(client_->findChild<QPushButton*>(QStringLiteral("Expand")), &QPushButton::clicked, this,
            &TForm1::ExpandClick);
}

void TForm1::Timer1Timer() {
    live_->ShowReadings();
    ShowControllerClock();
}

void TForm1::ShowLiveStale(bool stale) {
    // live_ may still be null if this is called before ConnectLiveData has run; the call is then
    // ignored.
    if (live_) live_->ShowStale(stale);
}

void TForm1::LiveDataCheckBoxClick(QCheckBox& box) {
    live_->CheckBoxClicked(box);
    // After the box changes what is live, the current tab's change handler runs again, so the
    // shown page follows it.
    TabControl1Change();
}

void TForm1::ExpandClick() { live_->ToggleExpanded(); }

}  // namespace tvx::ui
