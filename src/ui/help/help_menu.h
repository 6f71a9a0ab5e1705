#pragma once

#include <functional>

class QMenu;
class QWidget;

namespace tvx::about {
class TAboutDlg;
class THelpView;
}  // namespace tvx::about

namespace tvx::ui {

class Dialogs;

// The Help menu: the manual, found in the working folder or beside the program and shown in a
// window of its own beside the pages, and the about box. Both are made with the menu and kept
// while the main window lives; closing either only hides it.
class HelpMenu {
  public:
    // What the menu's items call: the window's documented handlers.
    struct MenuHandlers {
        std::function<void()> manual;
        std::function<void()> about;
    };
    // `window` is the parent of the manual's window, the about box and the warnings.
    HelpMenu(QWidget& window, Dialogs& dialogs, QMenu& help, const MenuHandlers& handlers);

    // The manual read afresh and shown; a warning says where it was looked for when there is
    // none, or why it could not be read.
    void ShowManual();
    void ShowAbout();

    const about::THelpView& View() const { return *view_; }

  private:
    QWidget& window_;
    Dialogs& dialogs_;
    about::TAboutDlg* about_ = nullptr;
    about::THelpView* view_ = nullptr;
};

}  // namespace tvx::ui
