// The Date and Time group's buttons wired to its part, and its documented handlers.
#include <QPushButton>

#include "ui/clock/date_and_time.h"
#include "ui/editing/page_editing.h"
#include "ui/form1.h"
#include "ui/page_screen/page_screen.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "ui/records/visit_recorder.h"

namespace tvx::ui {

// Builds the Date and Time part. It dereferences fieldEvents_ and screen_, so the page editing and
// page screen parts must already exist. Its queue goes straight to values_.Queue, without
// QueueTogether's warning when the queue is refused. The refresh callback reruns Timer3Timer, so
// the host clock can be redrawn on demand.
void TForm1::BuildClock() {
    dateAndTime_ = std::make_unique<DateAndTime>(DateAndTime::Setup{
        *this, screen_->Area(), *fieldEvents_, dialogs_, [this] { return Worker(); }, hostClock_,
        [this] { Timer3Timer(); }, [this] { return GuardWrite(); },
        [this](std::vector<Task> tasks) { return values_.Queue(std::move(tasks)); },
        [this](std::vector<ElementValue> before,
               std::vector<std::shared_ptr<const WriteReceipt>> receipts) {
            // The values the clock write replaces, and its receipts, go to page editing, the part
            // that later confirms or puts back writes when a transfer ends.
            editing_->WriteQueued(std::move(before), std::move(receipts));
        }});
    // These buttons sit inside the page area's tab control, so they are found there and not in the
    // client widget.
    auto button = [this](const char* name) {
        return screen_->Area().TabControl1()->findChild<QPushButton*>(QString::fromLatin1(name));
    };
    // Both buttons share one handler: TimeButtonControl sets the controller's clock from the host
    // (true), and SetDT sets it from the pickers (false).
    connect(button("TimeButtonControl"), &QPushButton::clicked, this,
            [this] { TimeButtonControlClick(true); });
    connect(button("SetDT"), &QPushButton::clicked, this,
            [this] { TimeButtonControlClick(false); });
}

void TForm1::Timer3Timer() { dateAndTime_->ShowHostClock(); }
void TForm1::ShowControllerClock() { dateAndTime_->ShowControllerClock(); }
void TForm1::DateTimePicker1KeyPress() { dateAndTime_->HoldPickedTime(); }
void TForm1::DateTimePicker2KeyPress() { dateAndTime_->HoldPickedDate(); }

void TForm1::TimeButtonControlClick(bool fromHost) {
    // The controller's clock is set only while the pages show the controller, not a file.
    if (!values_.About().live || !Worker()) return;
    // The record of the clock as found is taken before the set is queued.
    recorder_->Before(*Worker(), records::kind::kClock, "");
    dateAndTime_->SetControllerClock(fromHost);
}

}  // namespace tvx::ui
