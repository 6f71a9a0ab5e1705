// The worker thread's notifications, decoded in one place with the link's vocabulary and handed
// to their handlers on the window's thread, one by one in the order posted.
#include "ui/arrays/array_editors.h"
#include "ui/clock/date_and_time.h"
#include "ui/connection/controller_connection.h"
#include "ui/editing/page_editing.h"
#include "ui/filling/filling_launcher.h"
#include "ui/form1.h"
#include "ui/live/live_data.h"
#include "ui/records/visit_recorder.h"
#include "ui/save_load/save_and_load.h"
#include "ui/status/transfer_progress.h"
#include "ui/write_guard/file_comparison_step.h"
#include "ui/write_guard/write_guard.h"

namespace tvx::ui {

void TForm1::customEvent(QEvent* event) {
    if (saveLoad_->TakeLook(*event)) return;
    const auto* note = dynamic_cast<const NotificationEvent*>(event);
    if (note == nullptr) {
        QMainWindow::customEvent(event);
        return;
    }
    HandleNotification({note->Message(), note->WParam(), note->LParam()});
}

void TForm1::HandleNotification(const Notification& n) {
    // While a load runs, its own end brings the pages back and says what happened.
    const bool loading = saveLoad_->Loading();
    switch (n.message) {
        case MSG_LINK_STATE:
            connection_->LinkStateChanged(n);
            break;
        case MSG_TRANSFER_DONE:
            if (!loading) TransferDone();
            break;
        case MSG_TRANSFER_FAILED:
            if (!loading) TransferFailed(FailedTaskOf(n));
            break;
        case MSG_PROGRESS:
            // A load shows its own progress, from start to end, not each task's.
            if (!loading) progress_->Take(n);
            break;
        case MSG_CHOICES_CHANGED:
            ChoicesChanged();
            break;
        case MSG_BUILD_TABS:
            BuildTabs();
            break;
        case MSG_CONTROLLER_FOUND:
            connection_->ControllerFound(static_cast<std::uint32_t>(n.wParam));
            break;
        case MSG_CONTROLLER_NOT_FOUND:
            connection_->ControllerNotFound();
            break;
        case MSG_CONTROLLER_IDENTIFIED:
            if (const auto match = MatchOf(n)) connection_->ControllerIdentified(*match);
            break;
        case MSG_HISTORY_REFRESH:
            HistoryRefreshClick();
            break;
        case MSG_HISTORY_SAVE:
            HistorySaveClick();
            break;
        case MSG_HISTORY_RESET:
            HistoryResetClick();
            break;
        default:
            // Frame events and the file task's marks need nothing from the window; the file
            // loaded notice is the load's.
            break;
    }
    if (loading) saveLoad_->Take(n);
}

void TForm1::TransferDone() {
    // The transfer is over: the progress's own end follows this notice, and nothing done here
    // (a question, the pages refilled) waits for it behind disabled pages.
    progress_->Ended();
    arrays_->TransferDone();
    if (values_.About().guarded && Worker() != nullptr) recorder_->TransferEnded(*Worker());
    if (editing_->AwaitingReread()) return;
    editing_->ConfirmWrites();
    if (!values_.About().live) {
        // A file took the writes at once and nothing was read from a controller: only the
        // pages follow what it kept.
        PagesBack();
        return;
    }
    // Before the pages are filled: the copy names each dielectric constant by its sensor.
    guard_->Keep();
    PagesBack();
    dateAndTime_->PresetPickers();
    dateAndTime_->ShowControllerClock();
    EnableViews();
    progress_->ShowSummary();
    compare_->ReadDone();
    filling_->OfferUnfinished();
}

void TForm1::TransferFailed(TaskKind kind) {
    progress_->Ended();
    // A comparison waiting for a read is not made on values the controller may not hold.
    const bool notCompared = compare_->DropAwaited();
    // Only a write's or a read's end is one of the outcomes the full read waits behind.
    const bool writeOrRead = kind == TaskKind::kWrite || kind == TaskKind::kRead;
    const bool rereadToCome = writeOrRead && editing_->AwaitingReread();
    if (Worker() != nullptr) recorder_->TransferFailed(*Worker(), kind);
    if (kind == TaskKind::kWrite || kind == TaskKind::kWriteAndReread) {
        editing_->PutBackUnwritten();
        arrays_->WriteFailed();
    }
    if (kind == TaskKind::kRead) {
        // The pages come back with what was read, and one click on Connect1 reads again.
        connection_->SetReadChecked(false);
        PagesBack();
        progress_->ReadFailed(notCompared);
        return;
    }
    // The fields keep what the user typed: the page is not refilled, so every change not yet
    // written stays on screen, marked, to be applied again.
    if (!rereadToCome) ShowForm();
    progress_->WriteFailed(kind, notCompared);
}

}  // namespace tvx::ui
