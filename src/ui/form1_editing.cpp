// The pages' bound fields wired to the page editing part: the exit check when a field is left,
// Enter is pressed in it or a list's selection changes; Apply and Cancel.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "ui/binding/control_binder.h"
#include "ui/editing/page_editing.h"
#include "ui/field_events.h"
#include "ui/form1.h"
#include "ui/page_screen/page_screen.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "ui/records/visit_recorder.h"

namespace tvx::ui {

void TForm1::ConnectEditing() {
    editing_ = std::make_unique<PageEditing>(
        PageEditing::Setup{*this, screen_->Area(), dialogs_, values_,
                           [this] { return GuardPageWrite(); }, [this] { SetPagesShown(false); }});
    fieldEvents_ = new FieldEvents([this](QWidget* field) { ControlExit(field); },
                                   [this](QWidget* field) { EditChange(field); }, this);
    for (const ObjectRef& ref : screen_->Area().Binder().EditBindings().Items()) {
        if (qobject_cast<QLineEdit*>(ref.control) != nullptr) {
            fieldEvents_->Watch(*ref.control);
        } else if (auto* combo = qobject_cast<QComboBox*>(ref.control)) {
            fieldEvents_->Watch(*combo);
            // Fills block the list's signals: only the user's choice gets here.
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this, combo] { ComboChange(combo); });
        }
    }
    auto* tabs = screen_->Area().TabControl1();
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

void TForm1::ControlExit(QWidget* sender) { editing_->CheckExit(*sender); }

bool TForm1::GuardPageWrite() {
    if (!GuardWrite()) return false;
    // What the apply replaces, for the vehicle record, before the page's values are set.
    if (values_.About().guarded && Worker() != nullptr) {
        recorder_->Before(*Worker(), records::kind::kPage, screen_->ShownCaption().toStdString());
    }
    return true;
}

}  // namespace tvx::ui
