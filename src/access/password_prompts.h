#pragma once

#include <QString>
#include <chrono>
#include <functional>

class QWidget;

namespace tvx {

// What the password dialog asks of the screen, injected so that tests answer the boxes without a
// modal loop and never wait. The program wires the window's message boxes in here; the access
// library does not depend on the window.
struct PasswordPrompts {
    // A message box with the caption "Warning", the warning icon and OK.
    std::function<void(QWidget* parent, const QString& text)> warning;
    // A question with the caption "Confirmation", Yes and No; true for Yes.
    std::function<bool(QWidget* parent, const QString& text)> confirm;
    // The short wait as the dialog closes (half a second).
    std::function<void(std::chrono::milliseconds)> pause;
};

// Sleeps on the window thread: the dialog is the only window there is.
void SleepBeforeClosing(std::chrono::milliseconds time);

}  // namespace tvx
