// Editing the pages' bound fields: the exit check when a field is left, Enter is pressed in it or
// a list's selection changes, and the red mark of a field that waits to be applied.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "data/element_head.h"
#include "ui/binding/control_binder.h"
#include "ui/dialogs.h"
#include "ui/field_events.h"
#include "ui/form1.h"
#include "ui/pages/group_builder.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "ui/text.h"

namespace tvx::ui {

void TForm1::ConnectEditing() {
    fieldEvents_ = new FieldEvents([this](QWidget* field) { ControlExit(field); },
                                   [this](QWidget* field) { EditChange(field); }, this);
    for (const ObjectRef& ref : pages_->Binder().EditBindings().Items()) {
        if (qobject_cast<QLineEdit*>(ref.control) != nullptr) {
            fieldEvents_->Watch(*ref.control);
        } else if (auto* combo = qobject_cast<QComboBox*>(ref.control)) {
            fieldEvents_->Watch(*combo);
            // Fills block the list's signals: only the user's choice gets here.
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this, combo] { ComboChange(combo); });
        }
    }
    auto* tabs = pages_->TabControl1();
    connect(tabs->findChild<QPushButton*>(QStringLiteral("PageApply")), &QPushButton::clicked, this,
            &TForm1::PageApplyClick);
    connect(tabs->findChild<QPushButton*>(QStringLiteral("PageCancel")), &QPushButton::clicked,
            this, &TForm1::PageCancelClick);
}

void TForm1::EditChange(QWidget* sender) {
    // Enter in a picker holds its value; in a bound field it is the exit check.
    if (sender->objectName() == QLatin1String("DateTimePicker1")) {
        DateTimePicker1KeyPress();
    } else if (sender->objectName() == QLatin1String("DateTimePicker2")) {
        DateTimePicker2KeyPress();
    } else {
        ControlExit(sender);
    }
}

void TForm1::ComboChange(QWidget* sender) { ControlExit(sender); }

void TForm1::ControlExit(QWidget* sender) {
    // A warning box takes the focus from the next field; that is no exit of the user's.
    if (checkingExit_ || !HaveValues()) return;
    const auto identifier = pages_->Binder().EditBindings().FindIdentifier(sender);
    if (!identifier) return;
    const std::uint8_t compartment = pages_->CurrentCompartment();

    if (auto* combo = qobject_cast<QComboBox*>(sender)) {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i) items.push_back(ToWire(combo->itemText(i)));
        const std::optional<bool> differs = WithValues([&](ElementHead& h) {
            const Element* e = h.Find(*identifier, compartment);
            return e != nullptr ? std::optional(ListDiffers(*e, items, combo->currentIndex()))
                                : std::nullopt;
        });
        if (differs) SetPendingMark(*combo, *differs);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(sender);
    if (edit == nullptr) return;
    const std::string typed = ToWire(edit->text());
    const std::optional<ExitCheck> check =
        WithValues([&](ElementHead& h) -> std::optional<ExitCheck> {
            const Element* e = h.Find(*identifier, compartment);
            if (e == nullptr) return std::nullopt;
            return CheckEditExit(*e, typed);
        });
    if (!check) return;
    const QString shown = FromWire(check->text);
    if (edit->text() != shown) {
        edit->setText(shown);
        edit->setCursorPosition(0);
    }
    SetPendingMark(*edit, check->outcome == ExitCheck::Outcome::kAccepted);
    if (check->outcome == ExitCheck::Outcome::kRejected) {
        checkingExit_ = true;
        dialogs_.Warning(this, FromWire(check->message));
        checkingExit_ = false;
    }
}

std::vector<FieldState> TForm1::PageFields() const {
    std::vector<FieldState> fields;
    for (const ObjectRef& ref : pages_->Binder().EditBindings().Items()) {
        FieldState field;
        field.identifier = ref.identifier;
        // The field's own switch, not its group's: a field of a disabled group still counts.
        field.enabled = !ref.control->testAttribute(Qt::WA_ForceDisabled);
        if (auto* edit = qobject_cast<QLineEdit*>(ref.control)) {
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
        fields.push_back(std::move(field));
    }
    return fields;
}

void TForm1::MarkUnwrittenFields() {
    if (!HaveValues()) return;
    const std::vector<FieldState> fields = PageFields();
    const std::uint8_t compartment = pages_->CurrentCompartment();
    const std::vector<bool> differs = WithValues([&](ElementHead& h) {
        std::vector<bool> marks;
        for (const FieldState& field : fields) {
            const Element* e = h.Find(field.identifier, compartment);
            marks.push_back(e != nullptr && e->Present() && FieldDiffers(*e, field, true));
        }
        return marks;
    });
    const auto& refs = pages_->Binder().EditBindings().Items();
    for (std::size_t i = 0; i < refs.size(); ++i) SetPendingMark(*refs[i].control, differs[i]);
}

}  // namespace tvx::ui
