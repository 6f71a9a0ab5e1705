/*
 * Runs one event's delivery inside a try block and shows whatever escapes in an error box with the
 * stored title. While start-up is unfinished, the first such error also calls the end callback.
 */
#include "app/handler_errors.h"

#include <exception>

#include "ui/dialogs.h"

namespace tvx::app {

HandlerErrors::HandlerErrors(ui::Dialogs& dialogs, QString title, std::function<void()> end)
    : dialogs_(dialogs), title_(std::move(title)), end_(std::move(end)) {}

bool HandlerErrors::Deliver(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const std::exception& e) {
        Show(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // An error of an unknown kind is shown with an empty message.
        Show(QString());
    }
    return false;
}

void HandlerErrors::Show(const QString& message) {
    dialogs_.Message(nullptr, ui::Dialogs::Icon::kError, title_, message);
    // ended_ keeps end_ to a single call, even if a second error arrives before StartUpDone.
    if (startingUp_ && !ended_) {
        ended_ = true;
        end_();
    }
}

}  // namespace tvx::app
