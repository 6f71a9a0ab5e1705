// The main menu: Connection, Sondrelix Data, View and Help, each item added by the part that does
// its work, with the window's documented handler it calls. Only Exit is the window's own.
#include <QApplication>
#include <QMenuBar>

#include "ui/connection/controller_connection.h"
#include "ui/form1.h"
#include "ui/help/help_menu.h"
#include "ui/menu_item.h"
#include "ui/open_file/file_on_pages.h"
#include "ui/records/visit_recorder.h"
#include "ui/save_load/save_and_load.h"
#include "ui/service_report/service_report_maker.h"
#include "ui/write_guard/file_comparison_step.h"

namespace tvx::ui {

// Every part used here (connection, save and load, comparison, report, recorder, open file) is
// dereferenced, so each must exist before the menu is built. Only the help part is created here.
void TForm1::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* connection = bar->addMenu(QStringLiteral("&Connection"));
    connection->setObjectName(QStringLiteral("Connection1"));
    // The connection part receives its three handlers in this order: Connect, Search again, COM.
    connection_->BuildMenu(*connection, {[this] { ConnectClick(); }, [this] { SearchAgainClick(); },
                                         [this] { COMClick(); }});
    connection->addSeparator();
    // Exit is the only item the window adds itself, below a separator.
    AddMenuItem(*connection, QStringLiteral("Quit"), QStringLiteral("&Exit"),
                [this] { QuitClick(); });

    QMenu* data = bar->addMenu(QStringLiteral("&Sondrelix Data"));
    data->setObjectName(QStringLiteral("SondrelixData1"));
    // The handlers are passed as Load, then Save.
    saveLoad_->BuildMenu(*data, {[this] { LoadClick(); }, [this] { SaveClick(); }});
    data->addSeparator();
    compare_->BuildMenu(*data, {[this] { CompareClick(); }, [this] { RestoreClick(); }});
    report_->BuildMenu(*data, [this] { ServiceReportClick(); });
    recorder_->BuildMenu(*data, [this] { VehicleRecordsClick(); });
    data->addSeparator();
    // The handlers are passed as Open, Save As, then Close.
    openFile_->BuildMenu(*data, {[this] { OpenFileClick(); }, [this] { SaveFileAsClick(); },
                                 [this] { CloseFileClick(); }});

    BuildViewMenu();

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    // The help part owns its menu's items and shows About and the manual.
    help_ = std::make_unique<HelpMenu>(
        *this, dialogs_, *help,
        HelpMenu::MenuHandlers{[this] { ManualClick(); }, [this] { AboutClick(); }});
}

// Also called by Save and Load after marking the read checked, so a finished load can read the
// controller again.
void TForm1::ConnectClick() { connection_->Read(); }

void TForm1::SearchAgainClick() { connection_->SearchAgain(); }

void TForm1::COMClick() { connection_->PortChosen(); }

void TForm1::QuitClick() {
    // A file with unsaved changes may keep the window open.
    if (close()) QApplication::quit();
}

void TForm1::AboutClick() { help_->ShowAbout(); }

void TForm1::ManualClick() { help_->ShowManual(); }

}  // namespace tvx::ui
