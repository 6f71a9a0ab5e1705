// The worker thread's notifications, decoded in one place with the link's vocabulary and handed
// to their handlers on the window's thread, one by one in the order posted.
#include <QLabel>
#include <QPushButton>

#include "data/element_ids.h"
#include "link/task_builders.h"
#include "ui/arrays/array_editors.h"
#include "ui/clock/date_and_time.h"
#include "ui/connection/controller_connection.h"
#include "ui/dialogs.h"
#include "ui/editing/page_editing.h"
#include "ui/filling/filling_launcher.h"
#include "ui/form1.h"
#include "ui/live/live_data.h"
#include "ui/records/visit_recorder.h"
#include "ui/save_load/save_and_load.h"
#include "ui/status/status_panels.h"
#include "ui/text.h"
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
            if (!loading) Progress(n);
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

void TForm1::Progress(const Notification& n) {
    if (Is(n, ProgressKind::kBegin)) {
        SetPagesEnabled(false);
        status_->BeginGauge(static_cast<int>(n.lParam));
    } else if (Is(n, ProgressKind::kEnd)) {
        SetPagesEnabled(true);
        status_->EndGauge();
    } else if (Is(n, ProgressKind::kMaximum)) {
        status_->SetGaugeMaximum(static_cast<int>(n.lParam));
    } else if (Is(n, ProgressKind::kStep)) {
        status_->StepGauge();
    } else if (Is(n, ProgressKind::kItem)) {
        ProgressItem(n);
    }
}

void TForm1::ProgressItem(const Notification& n) {
    if (!thread_ || !thread_->Ready()) return;
    std::optional<QString> text = thread_->WithCatalogue([&n](ElementHead& h) {
        std::optional<QString> t;
        if (const Element* e = ProgressElementOf(n, h)) {
            t = e->Compartment() == 0
                    ? QStringLiteral(" Transferring System Data : ") + QStringLiteral("  ")
                    : QStringLiteral(" Transferring Compartment Data : ") +
                          QChar(e->Compartment()) + QStringLiteral("  ");
            *t += FromWire(e->Label());
        }
        return t;
    });
    if (text) status_->SetActivity(*text);
}

void TForm1::TransferDone() {
    // The transfer is over: the progress's own end follows this notice, and nothing done here
    // (a question, the pages refilled) waits for it behind disabled pages.
    status_->EndGauge();
    SetPagesEnabled(true);
    arrays_->TransferDone();
    if (values_.About().guarded && thread_) recorder_->TransferEnded(*thread_);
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
    ShowTransferSummary();
    compare_->ReadDone();
    filling_->OfferUnfinished();
}

void TForm1::ShowTransferSummary() {
    if (!thread_ || !thread_->Ready()) return;
    const QString text = thread_->WithCatalogue([](ElementHead& h) {
        auto raw = [&h](std::uint8_t identifier) {
            return FromWire(Trim(h.RawText(identifier, 0)));
        };
        return QStringLiteral(" Company : ") + raw(id::kCompanyName) +
               QStringLiteral("  Truck No. : ") + raw(id::kVehicleId) +
               QStringLiteral("  Compartments : ") + raw(id::kNumberOfCompartments);
    });
    status_->SetActivity(text);
}

void TForm1::TransferFailed(TaskKind kind) {
    status_->EndGauge();
    SetPagesEnabled(true);
    // A comparison waiting for a read is not made on values the controller may not hold.
    const bool comparisonDropped = compare_->DropAwaited();
    const QString notCompared =
        comparisonDropped ? QStringLiteral("\n\nThe file was not compared.") : QString();
    // Only a write's or a read's end is one of the outcomes the full read waits behind.
    const bool writeOrRead = kind == TaskKind::kWrite || kind == TaskKind::kRead;
    const bool rereadToCome = writeOrRead && editing_->AwaitingReread();
    if (thread_) recorder_->TransferFailed(*thread_, kind);
    if (kind == TaskKind::kWrite || kind == TaskKind::kWriteAndReread) {
        editing_->PutBackUnwritten();
        arrays_->WriteFailed();
    }
    if (kind == TaskKind::kRead) {
        // The pages come back with what was read, and one click on Connect1 reads again.
        connection_->SetReadChecked(false);
        PagesBack();
        status_->SetActivity(QStringLiteral(" Read failed "));
        dialogs_.Warning(this, QStringLiteral("Reading the data from the Sondrelix did not "
                                              "complete: the controller stopped answering. "
                                              "Read again when the connection is back.") +
                                   notCompared);
        return;
    }
    // The fields keep what the user typed: the page is not refilled, so every change not yet
    // written stays on screen, marked, to be applied again.
    if (!rereadToCome) ShowForm();
    status_->SetActivity(QStringLiteral(" Write failed "));
    dialogs_.Warning(
        this, kind == TaskKind::kCommandList
                  ? QStringLiteral("A table command (clear or sort) did not reach the Sondrelix: "
                                   "the controller stopped answering.")
                  : QStringLiteral("Writing to the Sondrelix did not complete: the controller "
                                   "stopped answering, so some changes may not have reached it. "
                                   "Your changes are kept; apply them again when the connection "
                                   "is back.") +
                        notCompared);
}

}  // namespace tvx::ui
