// Applying a page: its changed fields set into their elements and written to the controller,
// the question when a page with changes is left, Cancel, and what a write's end means for the
// values it carried.
#include <QSignalBlocker>
#include <QTabBar>

#include "data/element_head.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "ui/text.h"

namespace tvx::ui {

void TForm1::PageApplyClick() { ApplyPageChanges(false); }

void TForm1::PageCancelClick() { RefreshPages(); }

void TForm1::TabControl1Changing() {
    if (ApplyPageChanges(true)) {
        // The page with the changes stays on screen; the user selects the other page again.
        QTabBar* bar = pages_->TabControl1()->TabBar();
        const QSignalBlocker block(bar);
        bar->setCurrentIndex(pages_->ShownTabIndex());
        return;
    }
    TabControl1Change();
}

bool TForm1::ApplyPageChanges(bool askFirst) {
    if (!HaveValues()) return false;
    const std::vector<FieldState> fields = PageFields();
    const std::uint8_t compartment = pages_->CurrentCompartment();
    const bool changed =
        WithValues([&](ElementHead& h) { return FirstChange(h, compartment, fields).has_value(); });
    if (!changed) return false;
    if (askFirst &&
        !dialogs_.Confirm(this, QStringLiteral("Do you wish to keep the changes made?"))) {
        return false;
    }
    // The as-found copy first; when the technician stops there, the page keeps its changes.
    if (!GuardWrite()) return true;

    PageWrite write =
        WithValues([&](ElementHead& h) { return BuildPageWrite(h, compartment, fields); });
    if (write.refusedIdentifier) {
        // Nothing was set: the page keeps every typed value, and the one refused says why.
        dialogs_.Warning(this, FromWire(write.refusal));
        return true;
    }
    if (write.tasks.empty()) return false;
    const bool reread = write.compartmentsChanged;
    std::vector<std::shared_ptr<const WriteReceipt>> receipts;
    for (Task& task : write.tasks)
        if (auto receipt = TrackWrite(task)) receipts.push_back(std::move(receipt));
    if (const QueueResult queued = QueueWrites(std::move(write.tasks)); !queued.Queued()) {
        WithValues([&](ElementHead&) {
            for (const ElementValue& v : write.before) Restore(v);
        });
        TellNotQueued(queued,
                      QStringLiteral("Not connected: the change stays on the page, marked, to be "
                                     "applied when connected."),
                      QStringLiteral("The Sondrelix has too much work waiting to take these "
                                     "changes now. They are kept on the page: apply them again "
                                     "in a moment."));
        return true;
    }
    unconfirmed_.Started(std::move(write.before), std::move(receipts));
    if (reread) {
        // The tabs and every page follow the new number of compartments once all is read.
        SetPagesShown(false);
        rereadOutcomes_ = 2;
    }
    return true;
}

void TForm1::TellNotQueued(const QueueResult& result, const QString& whenOffline,
                           const QString& whenFull) {
    dialogs_.Warning(this, result.refusal == QueueRefusal::kOffline ? whenOffline : whenFull);
}

void TForm1::ConfirmWrites() {
    if (!HaveValues() || unconfirmed_.Empty()) return;
    // A write that failed is left for its own failure notice, which follows in order.
    WithValues([this](ElementHead&) {
        return unconfirmed_.Settled(UnconfirmedValues::Settle::kSucceeded);
    });
}

void TForm1::PutBackUnwritten() {
    if (!HaveValues() || unconfirmed_.Empty()) return;
    WithValues(
        [this](ElementHead&) { return unconfirmed_.Settled(UnconfirmedValues::Settle::kEnded); });
    MarkUnwrittenFields();
}

bool TForm1::AwaitingReread() {
    if (rereadOutcomes_ == 0) return false;
    return --rereadOutcomes_ > 0;
}

}  // namespace tvx::ui
