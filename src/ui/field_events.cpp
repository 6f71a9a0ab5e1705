/*
 * Filters the focus-out and key-press events of watched fields into the two handlers given at
 * construction, and never consumes an event, so every key still reaches its field.
 */
#include "ui/field_events.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace tvx::ui {

FieldEvents::FieldEvents(Handler left, Handler entered, QObject* parent)
    : QObject(parent), left_(std::move(left)), entered_(std::move(entered)) {}

void FieldEvents::Watch(QWidget& field) { field.installEventFilter(this); }

bool FieldEvents::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QWidget*>(watched);
    // Only widgets are passed to the handlers; any other watched object goes through untouched.
    if (field == nullptr) return false;
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && left_)
            left_(field);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and the keypad's Enter both count as the carriage return; other keys pass without
        // a call.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && entered_) entered_(field);
    }
    return false;
}

}  // namespace tvx::ui
