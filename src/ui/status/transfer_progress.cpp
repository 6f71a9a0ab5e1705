/*
 * Turns the worker thread's progress notifications and transfer outcomes into status-bar text, the
 * gauge and warnings. Take dispatches each notification: a begin disables the pages and starts the
 * gauge, an end enables them again and removes the gauge, and maximum, step and item notices
 * update the gauge or the activity text. ShowItem and ShowSummary read the catalogue through the
 * thread, and only when the thread exists and is ready. The failure calls set the activity text
 * and then show a warning owned by the window.
 */
#include "ui/status/transfer_progress.h"

#include <optional>

#include "data/element_ids.h"
#include "link/data_manager_thread.h"
#include "ui/dialogs.h"
#include "ui/status/status_panels.h"
#include "ui/text.h"

namespace tvx::ui {

namespace {

QString NotCompared(bool notCompared) {
    // Appended to a failure message when a waiting comparison was dropped; empty otherwise.
    return notCompared ? QStringLiteral("\n\nThe file was not compared.") : QString();
}

}  // namespace

TransferProgress::TransferProgress(Setup setup)
    : window_(setup.window),
      dialogs_(setup.dialogs),
      status_(setup.status),
      thread_(std::move(setup.thread)),
      setPagesEnabled_(std::move(setup.setPagesEnabled)) {}

void TransferProgress::Take(const Notification& n) {
    // lParam carries the maximum for begin and maximum notices; kinds not listed here are ignored.
    if (Is(n, ProgressKind::kBegin)) {
        setPagesEnabled_(false);
        status_.BeginGauge(static_cast<int>(n.lParam));
    } else if (Is(n, ProgressKind::kEnd)) {
        Ended();
    } else if (Is(n, ProgressKind::kMaximum)) {
        status_.SetGaugeMaximum(static_cast<int>(n.lParam));
    } else if (Is(n, ProgressKind::kStep)) {
        status_.StepGauge();
    } else if (Is(n, ProgressKind::kItem)) {
        ShowItem(n);
    }
}

void TransferProgress::Ended() {
    setPagesEnabled_(true);
    status_.EndGauge();
}

void TransferProgress::ShowItem(const Notification& n) {
    DataManagerThread* thread = thread_();
    if (thread == nullptr || !thread->Ready()) return;
    // The lambda yields nothing when the notification names no element, and the activity text is
    // then left as it was.
    std::optional<QString> text = thread->WithCatalogue([&n](ElementHead& h) {
        std::optional<QString> t;
        if (const Element* e = ProgressElementOf(n, h)) {
            // Compartment 0 means system data; any other value is shown as the character with that
            // code, after the heading.
            t = e->Compartment() == 0
                    ? QStringLiteral(" Transferring System Data : ") + QStringLiteral("  ")
                    : QStringLiteral(" Transferring Compartment Data : ") +
                          QChar(e->Compartment()) + QStringLiteral("  ");
            *t += FromWire(e->Label());
        }
        return t;
    });
    if (text) status_.SetActivity(*text);
}

void TransferProgress::ShowSummary() {
    DataManagerThread* thread = thread_();
    if (thread == nullptr || !thread->Ready()) return;
    const QString text = thread->WithCatalogue([](ElementHead& h) {
        // Each value is the identifier's raw text at index 0, trimmed and converted from the wire
        // encoding.
        auto raw = [&h](std::uint8_t identifier) {
            return FromWire(Trim(h.RawText(identifier, 0)));
        };
        return QStringLiteral(" Company : ") + raw(id::kCompanyName) +
               QStringLiteral("  Truck No. : ") + raw(id::kVehicleId) +
               QStringLiteral("  Compartments : ") + raw(id::kNumberOfCompartments);
    });
    status_.SetActivity(text);
}

void TransferProgress::ReadFailed(bool notCompared) {
    status_.SetActivity(QStringLiteral(" Read failed "));
    dialogs_.Warning(&window_, QStringLiteral("Reading the data from the Sondrelix did not "
                                              "complete: the controller stopped answering. "
                                              "Read again when the connection is back.") +
                                   NotCompared(notCompared));
}

void TransferProgress::WriteFailed(TaskKind kind, bool notCompared) {
    status_.SetActivity(QStringLiteral(" Write failed "));
    // The not-compared note is added only to the general write message, not to the table command
    // message.
    dialogs_.Warning(
        &window_,
        kind == TaskKind::kCommandList
            ? QStringLiteral("A table command (clear or sort) did not reach the Sondrelix: "
                             "the controller stopped answering.")
            : QStringLiteral("Writing to the Sondrelix did not complete: the controller "
                             "stopped answering, so some changes may not have reached it. "
                             "Your changes are kept; apply them again when the connection "
                             "is back.") +
                  NotCompared(notCompared));
}

}  // namespace tvx::ui
