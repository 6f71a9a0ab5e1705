#pragma once

#include <QString>
#include <functional>

namespace tvx::ui {
class Dialogs;
}

namespace tvx::app {

// What becomes of an exception that escapes an event handler: it is shown in an error box with
// the application's title, and the program goes on, so that the pages' unapplied edits, an open
// file's unsaved changes and the port still to be saved are not lost with it. Only while the
// program is starting up does such an error end it: nothing is there yet to keep.
class HandlerErrors {
  public:
    // `end`: ends the program (called once, after the error was shown).
    HandlerErrors(ui::Dialogs& dialogs, QString title, std::function<void()> end);

    // Runs the delivery of one event, and catches what escapes it; false then.
    bool Deliver(const std::function<bool()>& deliver);
    void StartUpDone() { startingUp_ = false; }
    // An error during start-up has ended the program.
    bool Ended() const { return ended_; }

  private:
    void Show(const QString& message);

    ui::Dialogs& dialogs_;
    QString title_;
    std::function<void()> end_;
    bool startingUp_ = true;
    bool ended_ = false;
};

}  // namespace tvx::app
