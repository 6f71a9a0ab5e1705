#include "ui/window_notifier.h"

#include <QCoreApplication>

namespace tvx::ui {

void WindowNotifier::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // postEvent is safe from any thread and takes ownership of the event.
    QCoreApplication::postEvent(window_, new NotificationEvent(message, wParam, lParam));
}

void WindowNotifier::DeliverNow(std::uint32_t message) {
    QCoreApplication::sendPostedEvents(window_, static_cast<int>(message));
}

}  // namespace tvx::ui
