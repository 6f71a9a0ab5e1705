#pragma once

#include <QEvent>
#include <cstdint>

#include "link/notifier.h"

class QObject;

namespace tvx::ui {

// A notification of the worker thread as it reaches the window: an event whose type is the
// message number, carrying the two parameters.
class NotificationEvent final : public QEvent {
  public:
    NotificationEvent(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
        : QEvent(static_cast<QEvent::Type>(message)), wParam_(wParam), lParam_(lParam) {}

    std::uint32_t Message() const { return static_cast<std::uint32_t>(type()); }
    std::uintptr_t WParam() const { return wParam_; }
    std::intptr_t LParam() const { return lParam_; }

  private:
    std::uintptr_t wParam_;
    std::intptr_t lParam_;
};

// Posts the worker thread's notifications into the window's event queue, never waiting: they
// are handled one by one, in the order posted, on the window's thread.
class WindowNotifier final : public Notifier {
  public:
    explicit WindowNotifier(QObject* window) : window_(window) {}
    void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    // The notifications of this number already posted handled now, before the caller goes on
    // (the window's own, posted on its thread, that must not outlive what they are about).
    void DeliverNow(std::uint32_t message);

  private:
    QObject* window_;
};

}  // namespace tvx::ui
