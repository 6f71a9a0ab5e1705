// A calibration file opened on its own, with or without a controller: shown on the pages in
// place of the controller's values and left only after its changes were asked about. While it is
// open the worker thread is held, so nothing goes over the line. The file, the swap of the values
// and its caption are the part's (open_file/FileOnPages); here is what the window's other parts
// do when the controller's values go aside and come back.

#include "ui/arrays/array_editors.h"
#include "ui/connection/controller_connection.h"
#include "ui/editing/page_editing.h"
#include "ui/form1.h"
#include "ui/live/live_data.h"
#include "ui/open_file/file_on_pages.h"
#include "ui/page_screen/page_screen.h"
#include "ui/save_load/save_and_load.h"
#include "ui/status/status_panels.h"
#include "ui/status/transfer_progress.h"

namespace tvx::ui {

void TForm1::OpenFileClick() { openFile_->Open(); }

void TForm1::OpenCalibrationFile(const QString& path) { openFile_->Open(path); }

void TForm1::CloseFileClick() { openFile_->CloseAsked(); }

void TForm1::SaveFileAsClick() { openFile_->SaveAs(); }

void TForm1::ControllerAside() {
    screen_->PutControllerAside();
    // The controller is left alone until the file is closed: no check, no poll, no write.
    live_->Stop();
    live_->ClearReadings();
    if (Worker() != nullptr) Worker()->SetHeld(true);
    // The grids' changes the controller has not taken come back with it.
    arrays_->PutControllerChangesAside();
}

void TForm1::FileShown() {
    connection_->SetReadChecked(false);
    screen_->ShowFromFirstPage();
    ShowForm();
}

void TForm1::ControllerBack() {
    editing_->ForgetReread();
    arrays_->BringControllerChangesBack();
    const bool pagesWereShown = screen_->BringControllerBack();
    openFile_->SwitchControllerGroups(true);
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowModified(false);
    StatusBar1DrawPanel();
    status_->SetActivity(QString());
    if (Worker() != nullptr) Worker()->SetHeld(false);
    if (pagesWereShown && values_.Have()) {
        connection_->SetReadChecked(true);
        ChoicesChanged();
        PagesBack();
        progress_->ShowSummary();
        return;
    }
    // Nothing of the controller was on screen: the start screen, with what the link allows.
    SetMenusEnabled(false);
    connection_->SetReadEnabled(connection_->Online());
    saveLoad_->EnableLoad(connection_->Online());
}

}  // namespace tvx::ui
