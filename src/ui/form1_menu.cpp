// The main menu: Connection (its read and port items are the connection part's; exit), Sondrelix
// Data (load, save, compare, restore) and Help.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>

#include "about/about_box.h"
#include "about/help_viewer.h"
#include "ui/connection/controller_connection.h"
#include "ui/dialogs.h"
#include "ui/form1.h"

namespace tvx::ui {

namespace {

QAction* Item(QMenu* menu, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

void TForm1::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* connection = bar->addMenu(QStringLiteral("&Connection"));
    connection->setObjectName(QStringLiteral("Connection1"));
    connection_->BuildMenu(*connection, {[this] { ConnectClick(); }, [this] { SearchAgainClick(); },
                                         [this] { COMClick(); }});
    connection->addSeparator();
    QAction* quit = Item(connection, "Quit", QStringLiteral("&Exit"));
    connect(quit, &QAction::triggered, this, &TForm1::QuitClick);

    QMenu* data = bar->addMenu(QStringLiteral("&Sondrelix Data"));
    data->setObjectName(QStringLiteral("SondrelixData1"));
    loadAction_ = Item(data, "Load", QStringLiteral("&Load file to Sondrelix"));
    connect(loadAction_, &QAction::triggered, this, &TForm1::LoadClick);
    saveAction_ = Item(data, "Save", QStringLiteral("&Save to file"));
    saveAction_->setEnabled(false);
    connect(saveAction_, &QAction::triggered, this, &TForm1::SaveClick);
    data->addSeparator();
    compareAction_ = Item(data, "Compare", QStringLiteral("&Compare with file..."));
    compareAction_->setEnabled(false);
    connect(compareAction_, &QAction::triggered, this, &TForm1::CompareClick);
    restoreAction_ = Item(data, "Restore", QStringLiteral("&Restore as-found..."));
    restoreAction_->setEnabled(false);
    connect(restoreAction_, &QAction::triggered, this, &TForm1::RestoreClick);
    reportAction_ = Item(data, "ServiceReport", QStringLiteral("Ser&vice report..."));
    reportAction_->setEnabled(false);
    connect(reportAction_, &QAction::triggered, this, &TForm1::ServiceReportClick);
    QAction* records = Item(data, "VehicleRecords", QStringLiteral("Vehicle recor&ds..."));
    connect(records, &QAction::triggered, this, &TForm1::VehicleRecordsClick);
    data->addSeparator();
    openFileAction_ = Item(data, "OpenFile", QStringLiteral("&Open calibration file..."));
    connect(openFileAction_, &QAction::triggered, this, &TForm1::OpenFileClick);
    saveFileAsAction_ = Item(data, "SaveFileAs", QStringLiteral("Save file &as..."));
    saveFileAsAction_->setEnabled(false);
    connect(saveFileAsAction_, &QAction::triggered, this, &TForm1::SaveFileAsClick);
    closeFileAction_ = Item(data, "CloseFile", QStringLiteral("Close &file"));
    closeFileAction_->setEnabled(false);
    connect(closeFileAction_, &QAction::triggered, this, &TForm1::CloseFileClick);

    BuildViewMenu();

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    QAction* manual = Item(help, "Manual", QStringLiteral("&Manual"));
    connect(manual, &QAction::triggered, this, &TForm1::ManualClick);
    help->addSeparator();
    QAction* about = Item(help, "About", QStringLiteral("&About..."));
    connect(about, &QAction::triggered, this, &TForm1::AboutClick);
}

void TForm1::ConnectClick() { connection_->Read(); }

void TForm1::SearchAgainClick() { connection_->SearchAgain(); }

void TForm1::COMClick() { connection_->PortChosen(); }

void TForm1::QuitClick() {
    // A file with unsaved changes may keep the window open.
    if (close()) QApplication::quit();
}

void TForm1::AboutClick() { aboutDlg_->exec(); }

void TForm1::ManualClick() {
    QStringList searched;
    const QString path = about::FindHelpFile(&searched);
    if (path.isEmpty()) {
        dialogs_.Warning(this, QStringLiteral("The manual %1 is neither in the working folder nor "
                                              "beside the program (looked in: %2).")
                                   .arg(QString::fromLatin1(about::kHelpFileName),
                                        searched.join(QStringLiteral(", "))));
        return;
    }
    QString error;
    if (!helpView_->LoadFile(path, &error)) {
        dialogs_.Warning(this, QStringLiteral("The manual %1 could not be read: %2")
                                   .arg(QDir::toNativeSeparators(path), error));
        return;
    }
    helpView_->show();
    helpView_->raise();
    helpView_->activateWindow();
}

}  // namespace tvx::ui
