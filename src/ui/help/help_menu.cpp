/*
 * Builds the Help menu's two items and holds the about box and manual viewer, both made once with
 * the main window as their parent. ShowManual looks for the help file, loads it into the viewer
 * and brings the viewer forward. Each failure on that path ends in a warning parented to the
 * window instead.
 */
#include "ui/help/help_menu.h"

#include <QDir>
#include <QMenu>

#include "about/about_box.h"
#include "about/help_viewer.h"
#include "ui/dialogs.h"
#include "ui/menu_item.h"

namespace tvx::ui {

HelpMenu::HelpMenu(QWidget& window, Dialogs& dialogs, QMenu& help, const MenuHandlers& handlers)
    : window_(window),
      dialogs_(dialogs),
      about_(new about::TAboutDlg(&window)),
      view_(new about::THelpView(&window)) {
    AddMenuItem(help, QStringLiteral("Manual"), QStringLiteral("&Manual"), handlers.manual);
    help.addSeparator();
    AddMenuItem(help, QStringLiteral("About"), QStringLiteral("&About..."), handlers.about);
}

void HelpMenu::ShowAbout() { about_->exec(); }

void HelpMenu::ShowManual() {
    QStringList searched;
    // FindHelpFile fills `searched` with the places it tried, so the warning below can list every
    // one of them.
    const QString path = about::FindHelpFile(&searched);
    if (path.isEmpty()) {
        dialogs_.Warning(&window_, QStringLiteral("The manual %1 is neither in the working folder "
                                                  "nor beside the program (looked in: %2).")
                                       .arg(QString::fromLatin1(about::kHelpFileName),
                                            searched.join(QStringLiteral(", "))));
        return;
    }
    QString error;
    // The file is loaded on every call, so the viewer shows the manual as it is on disk now.
    if (!view_->LoadFile(path, &error)) {
        dialogs_.Warning(&window_, QStringLiteral("The manual %1 could not be read: %2")
                                       .arg(QDir::toNativeSeparators(path), error));
        return;
    }
    // Show, raise and activate together bring a viewer that is already open to the front, rather
    // than leaving it behind the main window.
    view_->show();
    view_->raise();
    view_->activateWindow();
}

}  // namespace tvx::ui
