/*
 * Checks and applies what the technician typed on the current page against the element values that
 * the ValueSource holds. CheckExit checks one field as the focus leaves it and sets or clears its
 * pending mark. HasChanges and Apply take a snapshot of all bound fields with PageFields and
 * compare it with the current compartment's elements; Apply then queues the writes after its
 * confirmations and the as-found guard. Written values stay in unconfirmed_ until ConfirmWrites
 * settles them as succeeded or PutBackUnwritten settles them as ended and marks the fields again.
 */
#include "ui/editing/page_editing.h"

#include <QComboBox>
#include <QLineEdit>

#include "data/element_head.h"
#include "ui/binding/control_binder.h"
#include "ui/dialogs.h"
#include "ui/pages/group_builder.h"
#include "ui/pages/page_area.h"
#include "ui/text.h"
#include "ui/value_source.h"

namespace tvx::ui {

PageEditing::PageEditing(Setup setup)
    : window_(setup.window),
      pages_(setup.pages),
      dialogs_(setup.dialogs),
      values_(setup.values),
      guardWrite_(std::move(setup.guardWrite)),
      hidePages_(std::move(setup.hidePages)) {}

void PageEditing::CheckExit(QWidget& field) {
    // A warning box takes the focus from the next field; that is no exit of the user's.
    if (checkingExit_ || !values_.Have()) return;
    const auto identifier = pages_.Binder().EditBindings().FindIdentifier(&field);
    // A field with no edit binding is ignored.
    if (!identifier) return;
    const std::uint8_t compartment = pages_.CurrentCompartment();

    if (auto* combo = qobject_cast<QComboBox*>(&field)) {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i) items.push_back(ToWire(combo->itemText(i)));
        // With returns nullopt when the element is absent from this compartment, and the field's
        // mark is then left as it is.
        const std::optional<bool> differs = values_.With([&](ElementHead& h) {
            const Element* e = h.Find(*identifier, compartment);
            return e != nullptr ? std::optional(ListDiffers(*e, items, combo->currentIndex()))
                                : std::nullopt;
        });
        if (differs) SetPendingMark(*combo, *differs);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(&field);
    if (edit == nullptr) return;
    const std::string typed = ToWire(edit->text());
    const std::optional<ExitCheck> check =
        values_.With([&](ElementHead& h) -> std::optional<ExitCheck> {
            const Element* e = h.Find(*identifier, compartment);
            if (e == nullptr) return std::nullopt;
            return CheckEditExit(*e, typed);
        });
    if (!check) return;
    const QString shown = FromWire(check->text);
    // The text is replaced only when the check changed it, and the cursor goes to the start so a
    // long value shows its beginning.
    if (edit->text() != shown) {
        edit->setText(shown);
        edit->setCursorPosition(0);
    }
    // Only kAccepted sets the pending mark; any other outcome clears it.
    SetPendingMark(*edit, check->outcome == ExitCheck::Outcome::kAccepted);
    if (check->outcome == ExitCheck::Outcome::kRejected) {
        checkingExit_ = true;
        dialogs_.Warning(&window_, FromWire(check->message));
        checkingExit_ = false;
    }
}

std::vector<FieldState> PageEditing::PageFields() const {
    std::vector<FieldState> fields;
    for (const ObjectRef& ref : pages_.Binder().EditBindings().Items()) {
        FieldState field;
        field.identifier = ref.identifier;
        // The field's own switch, not its group's: a field of a disabled group still counts.
        field.enabled = !ref.control->testAttribute(Qt::WA_ForceDisabled);
        if (auto* edit = qobject_cast<QLineEdit*>(ref.control)) {
            // A line edit flagged with kMaskedProperty is reported as a mask edit. A control that
            // is neither an edit nor a list keeps a default-constructed kind and empty text.
            field.kind =
                edit->property(kMaskedProperty).toBool() ? FieldKind::kMaskEdit : FieldKind::kEdit;
            field.text = ToWire(edit->text());
        } else if (auto* combo = qobject_cast<QComboBox*>(ref.control)) {
            field.kind = FieldKind::kList;
            for (int i = 0; i < combo->count(); ++i)
                field.items.push_back(ToWire(combo->itemText(i)));
            field.selected = combo->currentIndex();
            field.text = ToWire(combo->currentText());
        }
        // Every binding gives exactly one field, in Items order, and MarkUnwrittenFields relies on
        // that order to pair marks with controls.
        fields.push_back(std::move(field));
    }
    return fields;
}

bool PageEditing::HasChanges() const {
    if (!values_.Have()) return false;
    const std::vector<FieldState> fields = PageFields();
    const std::uint8_t compartment = pages_.CurrentCompartment();
    return values_.With(
        [&](ElementHead& h) { return FirstChange(h, compartment, fields).has_value(); });
}

bool PageEditing::Apply(bool askFirst) {
    if (!values_.Have()) return false;
    const std::vector<FieldState> fields = PageFields();
    const std::uint8_t compartment = pages_.CurrentCompartment();
    const bool changed = values_.With(
        [&](ElementHead& h) { return FirstChange(h, compartment, fields).has_value(); });
    // False means nothing was queued and nothing was kept for the technician; true means the
    // writes were queued, or the page keeps its changes after a stop or a refusal.
    if (!changed) return false;
    if (askFirst &&
        !dialogs_.Confirm(&window_, QStringLiteral("Do you wish to keep the changes made?"))) {
        return false;
    }
    // Warning levels out of their order are almost always a typing error the controller would
    // take without a word; the page keeps its changes when the technician stops here.
    const std::vector<WarningLevelBreach> breaches = values_.With(
        [&](ElementHead& h) { return PageWarningLevelBreaches(h, compartment, fields); });
    if (!breaches.empty() && !dialogs_.Confirm(&window_, FromWire(WarningLevelQuestion(breaches))))
        return true;
    // The as-found copy first; when the technician stops there, the page keeps its changes.
    if (!guardWrite_()) return true;

    PageWrite write =
        values_.With([&](ElementHead& h) { return BuildPageWrite(h, compartment, fields); });
    if (write.refusedIdentifier) {
        // Nothing was set: the page keeps every typed value, and the one refused says why.
        dialogs_.Warning(&window_, FromWire(write.refusal));
        return true;
    }
    if (write.tasks.empty()) return false;
    const bool reread = write.compartmentsChanged;
    // Receipts are taken before the tasks are moved into the queue; a task for which TrackWrite
    // gives no receipt is still queued.
    std::vector<std::shared_ptr<const WriteReceipt>> receipts;
    for (Task& task : write.tasks)
        if (auto receipt = TrackWrite(task)) receipts.push_back(std::move(receipt));
    if (const QueueResult queued = values_.Queue(std::move(write.tasks)); !queued.Queued()) {
        // When the queue refuses, the values recorded in write.before are restored in the
        // elements, while the page keeps the text as typed.
        values_.With([&](ElementHead&) {
            for (const ElementValue& v : write.before) Restore(v);
        });
        dialogs_.Warning(&window_,
                         queued.refusal == QueueRefusal::kOffline
                             ? QStringLiteral("Not connected: the change stays on the page, "
                                              "marked, to be applied when connected.")
                             : QStringLiteral("The Sondrelix has too much work waiting to take "
                                              "these changes now. They are kept on the page: "
                                              "apply them again in a moment."));
        return true;
    }
    // Accepted writes keep their before-values and receipts until ConfirmWrites or
    // PutBackUnwritten settles them.
    unconfirmed_.Started(std::move(write.before), std::move(receipts));
    if (reread) {
        // The tabs and every page follow the new number of compartments once all is read.
        hidePages_();
        // Two outcomes must arrive before the re-read counts as done, and AwaitingReread counts
        // them down.
        rereadOutcomes_ = 2;
    }
    return true;
}

void PageEditing::WriteQueued(std::vector<ElementValue> before,
                              std::vector<std::shared_ptr<const WriteReceipt>> receipts) {
    // Writes queued elsewhere join the same unconfirmed set, so they are settled like the page's
    // own.
    unconfirmed_.Started(std::move(before), std::move(receipts));
}

void PageEditing::ConfirmWrites() {
    // There is nothing to settle when no values are held or no write is unconfirmed.
    if (!values_.Have() || unconfirmed_.Empty()) return;
    // A write that failed is left for its own failure notice, which follows in order.
    values_.With([this](ElementHead&) {
        return unconfirmed_.Settled(UnconfirmedValues::Settle::kSucceeded);
    });
}

void PageEditing::PutBackUnwritten() {
    if (!values_.Have() || unconfirmed_.Empty()) return;
    values_.With(
        [this](ElementHead&) { return unconfirmed_.Settled(UnconfirmedValues::Settle::kEnded); });
    // After the writes are settled as ended, every field is marked again by comparing it with its
    // element.
    MarkUnwrittenFields();
}

void PageEditing::MarkUnwrittenFields() {
    if (!values_.Have()) return;
    const std::vector<FieldState> fields = PageFields();
    const std::uint8_t compartment = pages_.CurrentCompartment();
    const std::vector<bool> differs = values_.With([&](ElementHead& h) {
        std::vector<bool> marks;
        for (const FieldState& field : fields) {
            const Element* e = h.Find(field.identifier, compartment);
            // A field is marked only where its element exists in this compartment and is present.
            marks.push_back(e != nullptr && e->Present() && FieldDiffers(*e, field, true));
        }
        return marks;
    });
    const auto& refs = pages_.Binder().EditBindings().Items();
    // differs and refs pair by index, because both follow the same Items order.
    for (std::size_t i = 0; i < refs.size(); ++i) SetPendingMark(*refs[i].control, differs[i]);
}

bool PageEditing::AwaitingReread() {
    // True while more outcomes are awaited. With the 2 that Apply sets, the first call gives true
    // (1 left) and the second gives false (0 left); later calls give false without counting
    // further.
    if (rereadOutcomes_ == 0) return false;
    return --rereadOutcomes_ > 0;
}

}  // namespace tvx::ui
