#include "ui/pages/section_typing.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QTimer>

namespace tvx::ui {

namespace {

class SectionSelector final : public QObject {
  public:
    explicit SectionSelector(QDateTimeEdit& edit) : QObject(&edit), edit_(edit) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((watched == &edit_ || watched->parent() == &edit_) &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease)) {
            // After the box has placed its cursor for the click or the focus.
            QTimer::singleShot(0, &edit_, [edit = &edit_] {
                if (edit->hasFocus()) edit->setSelectedSection(edit->currentSection());
            });
        }
        return false;
    }

  private:
    QDateTimeEdit& edit_;
};

}  // namespace

void SelectSectionOnEntry(QDateTimeEdit& edit) {
    auto* selector = new SectionSelector(edit);
    edit.installEventFilter(selector);
    // The click lands on the box's line edit, the focus on the box.
    if (auto* line = edit.findChild<QLineEdit*>()) line->installEventFilter(selector);
}

}  // namespace tvx::ui
