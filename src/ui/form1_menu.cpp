// The main menu: Connection (read, port settings, exit), Sondrelix Data (load, save, compare,
// restore) and Help.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>

#include "about/about_box.h"
#include "about/help_viewer.h"
#include "link/task_builders.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/open_file/file_on_pages.h"
#include "ui/status/status_panels.h"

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
    connect1_ = Item(connection, "Connect1", QStringLiteral("&Read data from Sondrelix"));
    // The click toggles the check mark before the handler sees it.
    connect1_->setCheckable(true);
    connect(connect1_, &QAction::triggered, this, &TForm1::ConnectClick);
    searchAgainAction_ = Item(connection, "SearchAgain1", QStringLiteral("Search &again"));
    searchAgainAction_->setEnabled(false);
    connect(searchAgainAction_, &QAction::triggered, this, &TForm1::SearchAgainClick);

    connectionSettings1_ = connection->addMenu(QStringLiteral("&Port Settings"));
    connectionSettings1_->setObjectName(QStringLiteral("ConnectionSettings1"));
    connectionSettings1_->menuAction()->setObjectName(QStringLiteral("ConnectionSettings1"));
    comGroup_ = new QActionGroup(this);
    comGroup_->setExclusive(true);
    for (int n = 0; n < static_cast<int>(PortMap::kPortCount); ++n) {
        // COM11 .. COM91: the item of COM&n is named COMn1.
        const QByteArray name = (QStringLiteral("COM%1").arg(n + 1) + QLatin1Char('1')).toLatin1();
        // What the system calls the device ("USB-Serial Controller") in the item's second
        // column, so the technician can tell the adapter from the laptop's own ports.
        const std::string description = ports_.Description(static_cast<std::uint32_t>(n));
        QString caption = QStringLiteral("COM&%1").arg(n + 1);
        if (!description.empty())
            caption += QLatin1Char('\t') + QString::fromStdString(description);
        QAction* com = Item(connectionSettings1_, name.constData(), caption);
        com->setCheckable(true);
        com->setActionGroup(comGroup_);
        const std::string device = ports_.DevicePath(static_cast<std::uint32_t>(n));
        com->setToolTip(device.empty() ? QStringLiteral("No device on this computer")
                                       : QString::fromStdString(device));
        connect(com, &QAction::triggered, this, &TForm1::COMClick);
    }
    comGroup_->actions().front()->setChecked(true);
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

    connect1_->setEnabled(false);
}

void TForm1::PortSelection(int n) {
    if (n < 0 || n >= static_cast<int>(PortMap::kPortCount)) n = 0;
    comGroup_->actions().at(n)->setChecked(true);
    portNumber_ = n;
}

void TForm1::ConnectClick() {
    if (!connect1_->isChecked()) return;
    // Reading shows the controller again: an open file is left first.
    if (!openFile_->LeaveForController()) {
        connect1_->setChecked(false);
        return;
    }
    connect1_->setChecked(true);
    ClearForm();
    RemoveExtraTabs();
    status_->SetActivity(QString());
    const bool queued =
        thread_ && thread_->Ready() && thread_->WithCatalogue([this](ElementHead& h) {
            return thread_->QueueTask(FullReadTask(h));
        });
    if (queued) {
        SetMenusEnabled(true);
        status_->ShowStartScreen(QStringLiteral("Reading Sondrelix"),
                                 QStringLiteral("Reading the values of your Sondrelix System. The "
                                                "pages are shown when the read is complete."));
    } else {
        connect1_->setChecked(false);
    }
}

void TForm1::COMClick() {
    const QList<QAction*> items = comGroup_->actions();
    const int checked = static_cast<int>(items.indexOf(comGroup_->checkedAction()));
    if (checked < 0) return;
    portNumber_ = checked;
    // The thread moves to the new port at its next link check.
    if (thread_) thread_->SetPortNumber(static_cast<std::uint32_t>(portNumber_));
}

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
