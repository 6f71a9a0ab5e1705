// The array editors wired to their part: the grids' buttons, and the one queue of a click's
// tasks that the history and the calibration by filling share.
#include <QPushButton>

#include "ui/arrays/array_editors.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/page_screen/page_screen.h"
#include "ui/pages/page_area.h"
#include "ui/records/visit_recorder.h"
#include "ui/write_guard/write_guard.h"

namespace tvx::ui {

void TForm1::ConnectArrayEditors() {
    arrays_ = std::make_unique<ArrayEditors>(ArrayEditors::Setup{
        *this, dialogs_, screen_->Area(), values_, [this] { return GuardWrite(); },
        [this](std::vector<Task> tasks) { return QueueTogether(std::move(tasks)); },
        [this] { return values_.About().guarded ? guard_->CopyHoldsThem() : QString(); },
        [this](std::string_view kind, std::string subject) {
            if (values_.About().guarded && Worker() != nullptr)
                recorder_->Before(*Worker(), kind, std::move(subject));
        }});
    auto button = [this](const char* name) {
        return client_->findChild<QPushButton*>(QString::fromLatin1(name));
    };
    connect(button("ApplyArray"), &QPushButton::clicked, this, &TForm1::ApplyArrayClick);
    connect(button("Reset"), &QPushButton::clicked, this, &TForm1::ResetClick);
    connect(button("PApply"), &QPushButton::clicked, this, &TForm1::PApplyClick);
    connect(button("PSort"), &QPushButton::clicked, this, &TForm1::PSortClick);
}

void TForm1::ApplyArrayClick() { arrays_->ApplyArray(); }
void TForm1::ResetClick() { arrays_->Reset(); }
void TForm1::PApplyClick() { arrays_->ApplyProductList(); }
void TForm1::PSortClick() { arrays_->Sort(); }

bool TForm1::QueueTogether(std::vector<Task> tasks) {
    const QueueResult queued = values_.Queue(std::move(tasks));
    if (queued.Queued()) return true;
    // Why nothing was sent: the controller not connected, or too much work already waiting.
    dialogs_.Warning(this, queued.refusal == QueueRefusal::kOffline
                               ? QStringLiteral("Not connected: nothing was sent to the Sondrelix.")
                               : QStringLiteral("The Sondrelix is still busy with earlier work: "
                                                "nothing was sent. Try again in a moment."));
    return false;
}

}  // namespace tvx::ui
