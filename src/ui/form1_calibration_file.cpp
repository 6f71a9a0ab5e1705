// A calibration file opened on its own, with or without a controller: shown on the pages in
// place of the controller's values and left only after its changes were asked about. While it is
// open the worker thread is held, so nothing goes over the line. The file itself, its saves and
// its caption are the part's (open_file/FileOnPages); here the window swaps what it shows.
#include <QAction>
#include <QSignalBlocker>
#include <QTabBar>

#include "ui/arrays/array_editors.h"
#include "ui/dialogs.h"
#include "ui/editing/page_editing.h"
#include "ui/form1.h"
#include "ui/live/live_data.h"
#include "ui/open_file/file_on_pages.h"
#include "ui/pages/page_area.h"
#include "ui/pages/page_images.h"
#include "ui/pages/tab_control.h"
#include "ui/records/visit_recorder.h"
#include "ui/save_load/save_and_load.h"
#include "ui/status/status_panels.h"

namespace tvx::ui {

void TForm1::OpenFileClick() {
    OpenCalibrationFile([this] { return openFile_->Pick(); });
}

void TForm1::OpenCalibrationFile(const QString& path) {
    OpenCalibrationFile([this, &path] { return openFile_->Read(path); });
}

void TForm1::OpenCalibrationFile(const std::function<std::unique_ptr<OpenFile>()>& open) {
    // A transfer under way or queued finishes first: the line is not left in the middle of
    // one. The live poll of the page on screen is no transfer.
    const bool transfer =
        !CurrentFile() && thread_ && thread_->Ready() && !thread_->TransfersEnded();
    if (saveLoad_->Loading() || transfer) {
        dialogs_.Warning(this, QStringLiteral("The Sondrelix is still busy with a transfer. Open "
                                              "the file when it has finished."));
        return;
    }
    std::unique_ptr<OpenFile> file = open();
    if (!file) return;
    // What is on screen is left only for a file that opened.
    if (!MayLeaveFile()) return;
    if (!CurrentFile() && PagesShown() && ApplyPageChanges(true)) return;
    ShowFile(std::move(file));
    openFile_->TellRefused();
}

void TForm1::CloseFileClick() {
    if (!CurrentFile() || !MayLeaveFile()) return;
    EndFile();
}

void TForm1::ShowFile(std::unique_ptr<OpenFile> file) {
    if (!CurrentFile()) {
        controllerPagesShown_ = PagesShown();
        // The controller is left alone until the file is closed: no check, no poll, no write.
        live_->Stop();
        if (thread_) thread_->SetHeld(true);
        controllerGates_ = pages_->Gates();
        // The grids' changes the controller has not taken come back with it.
        arrays_->PutControllerChangesAside();
    }
    openFile_->Show(std::move(file));
    SetPagesShown(false);
    connect1_->setChecked(false);
    WithValues([this](ElementHead& h) { pages_->RefreshChoices(h); });
    BuildTabs();
    {
        QTabBar* bar = pages_->TabControl1()->TabBar();
        const QSignalBlocker block(bar);
        bar->setCurrentIndex(0);
    }
    TabControl1Change();
    ShowForm();
    closeFileAction_->setEnabled(true);
    saveFileAsAction_->setEnabled(true);
    ShowFileTitle(CurrentFile()->Name());
    openFile_->ShowState();
    status_->SetActivity(
        QStringLiteral(" Calibration file open: nothing is sent to the Sondrelix "));
}

void TForm1::EndFile() {
    if (!CurrentFile()) return;
    openFile_->Close();
    editing_->ForgetReread();
    arrays_->BringControllerChangesBack();
    closeFileAction_->setEnabled(false);
    saveFileAsAction_->setEnabled(false);
    ShowDataTitle(*pages_->DataImg(), QString::fromLatin1(kControllerDataTitle));
    pages_->ShowGates(controllerGates_);
    openFile_->SwitchControllerGroups(true);
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowModified(false);
    StatusBar1DrawPanel();
    status_->SetActivity(QString());
    SetPagesShown(false);
    if (thread_) thread_->SetHeld(false);
    if (controllerPagesShown_ && thread_ && thread_->Ready()) {
        connect1_->setChecked(true);
        ChoicesChanged();
        PagesBack();
        ShowTransferSummary();
        return;
    }
    // Nothing of the controller was on screen: the start screen, with what the link allows.
    SetMenusEnabled(false);
    connect1_->setEnabled(online_);
    loadAction_->setEnabled(online_);
}

bool TForm1::MayLeaveFile() {
    if (!CurrentFile()) return true;
    if (ApplyPageChanges(true)) {
        // Kept changes are in the file now; one the file refused is still on the page.
        if (editing_->HasChanges()) return false;
        FileWritesTaken();
    }
    return openFile_->MayLeaveUnsaved();
}

OpenFile* TForm1::CurrentFile() const { return openFile_ ? openFile_->File() : nullptr; }

void TForm1::SaveFileAsClick() { openFile_->SaveAs(); }

void TForm1::ShowFileTitle(const QString& name) {
    ShowDataTitle(*pages_->DataImg(), QStringLiteral("Calibration file %1").arg(name));
}

QueueResult TForm1::QueueWrites(std::vector<Task> tasks) {
    if (!CurrentFile()) return recorder_->Queue(*thread_, std::move(tasks));
    return openFile_->Take(std::move(tasks));
}

void TForm1::FileWritesTaken() {
    if (!CurrentFile()) return;
    editing_->WritesTaken();
    arrays_->WritesTaken();
    PagesBack();
    openFile_->ShowState();
}

std::optional<QString> TForm1::LeaveFileForLoad() {
    if (!CurrentFile()) return std::nullopt;
    if (!MayLeaveFile()) return QString();
    // The file goes to the controller as it stands on the disk, through the usual load.
    const QString path = CurrentFile()->Path();
    EndFile();
    return path;
}

}  // namespace tvx::ui
