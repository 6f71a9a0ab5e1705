// A calibration file opened on its own, with or without a controller: shown on the pages in
// place of the controller's values, edited with the same checks, its applies taken into the file,
// saved with its .BAK, and left only after its unsaved changes were asked about. While it is open
// the worker thread is held, so nothing goes over the line.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <filesystem>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "ui/dialogs.h"
#include "ui/editing/page_editing.h"
#include "ui/form1.h"
#include "ui/live/live_data.h"
#include "ui/pages/page_area.h"
#include "ui/pages/page_images.h"
#include "ui/pages/tab_control.h"
#include "ui/status/status_panels.h"
#include "ui/text.h"

namespace tvx::ui {

namespace {

const FileDialogRequest kOpenFileDialog{QStringLiteral("Open calibration file"),
                                        {QStringLiteral("Tarnovexa Data File (*.tvx)"),
                                         QStringLiteral("Tarnovexa v1.x  Data File (*.imp)")},
                                        QString()};
const FileDialogRequest kSaveFileAsDialog{QStringLiteral("Save calibration file as"),
                                          {QStringLiteral("Tarnovexa Data File (*.tvx)")},
                                          QStringLiteral("tvx")};

// The groups that show or set the controller itself rather than values a file holds.
constexpr const char* kControllerGroups[] = {"DynamicData", "WetlegStatus", "TimeDateGroup",
                                             "HistoryGroupBox"};

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

std::filesystem::path LocalPath(const QString& path) { return PathFromUtf8(path.toStdString()); }

// The file's own name is offered; a file of the earlier program is written in today's format, so
// it is offered under today's extension rather than passed off as the old format.
QString SaveAsSuggestion(const QString& path) {
    const QFileInfo info(path);
    if (info.suffix().compare(QStringLiteral("imp"), Qt::CaseInsensitive) != 0) return path;
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".tvx"));
}

QString CompartmentOf(std::uint8_t code) {
    return code == 0 ? QStringLiteral("system") : QStringLiteral("compartment %1").arg(QChar(code));
}

QString RefusedText(const QString& name, const std::vector<RefusedValue>& refused) {
    QString text = QStringLiteral(
                       "%1 holds %2 that %3 refused by %4 rules. They are not shown: the "
                       "fields are left empty, and saving the file writes them so.\n")
                       .arg(name,
                            refused.size() == 1 ? QStringLiteral("one value")
                                                : QStringLiteral("%1 values").arg(refused.size()),
                            refused.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                            refused.size() == 1 ? QStringLiteral("its") : QStringLiteral("their"));
    for (const RefusedValue& r : refused) {
        text += QStringLiteral("\nline %1, %2, %3 '%4': %5")
                    .arg(r.line)
                    .arg(CompartmentOf(r.compartment), FromWire(r.key), FromWire(r.text),
                         FromWire(r.reason));
    }
    return text;
}

}  // namespace

void TForm1::OpenFileClick() {
    // A transfer under way or queued finishes first: the line is not left in the middle of
    // one. The live poll of the page on screen is no transfer.
    const bool transfer = !file_ && thread_ && thread_->Ready() && !thread_->TransfersEnded();
    if (load_->Active() || transfer) {
        dialogs_.Warning(this, QStringLiteral("The Sondrelix is still busy with a transfer. Open "
                                              "the file when it has finished."));
        return;
    }
    const QString path = dialogs_.OpenFileName(this, kOpenFileDialog);
    if (path.isEmpty()) return;
    const QString name = Native(path);

    std::string bytes;
    std::string error;
    if (!ReadFileBytes(LocalPath(path), bytes, error)) {
        dialogs_.Warning(this, QStringLiteral("The file %1 was not opened: %2")
                                   .arg(name, QString::fromStdString(error)));
        return;
    }
    OpenedDocument opened = OpenCalibrationBytes(bytes);
    if (opened.needsFamily) {
        QStringList items;
        for (const SoftwareFamily& f : KnownSoftwareFamilies()) {
            items << QStringLiteral("%1 (software %2)")
                         .arg(QString::fromLatin1(f.description),
                              QString::fromLatin1(f.versionText));
        }
        const int chosen = dialogs_.ChooseFromList(
            this, QStringLiteral("Open calibration file"),
            QStringLiteral("%1 does not record the software of its Sondrelix. Which family is "
                           "it for? The pages show what controllers of that family hold.")
                .arg(name),
            items);
        if (chosen < 0 || chosen >= static_cast<int>(KnownSoftwareFamilies().size())) return;
        const char* version = KnownSoftwareFamilies()[static_cast<std::size_t>(chosen)].versionText;
        opened = OpenCalibrationBytes(std::move(bytes), version);
        // The tabs and the product list page follow the software named here; saved, the file
        // records it.
        if (opened.document) {
            if (Element* software = opened.document->Head().Find(id::kSoftwareVersion, 0))
                StoreText(*software, version);
        }
    }
    if (!opened.document) {
        dialogs_.Warning(
            this,
            QStringLiteral("The file %1 was not opened: %2").arg(name, FromWire(opened.error)));
        return;
    }
    // What is on screen is left only for a file that opened.
    if (!MayLeaveFile()) return;
    if (!file_ && PagesShown() && ApplyPageChanges(true)) return;
    const std::vector<RefusedValue> refused = opened.document->Refused();
    ShowFile(std::make_unique<OpenFile>(path, std::move(opened.document)));
    if (!refused.empty()) dialogs_.Warning(this, RefusedText(file_->Name(), refused));
}

void TForm1::CloseFileClick() {
    if (!file_ || !MayLeaveFile()) return;
    EndFile();
}

void TForm1::ShowFile(std::unique_ptr<OpenFile> file) {
    if (!file_) {
        controllerPagesShown_ = PagesShown();
        // The controller is left alone until the file is closed: no check, no poll, no write.
        live_->Stop();
        if (thread_) thread_->SetHeld(true);
        controllerGates_ = pages_->Gates();
        controllerGroups_.clear();
        for (const char* name : kControllerGroups) {
            if (auto* group = client_->findChild<QWidget*>(QString::fromLatin1(name)))
                controllerGroups_.emplace_back(group, !group->testAttribute(Qt::WA_ForceDisabled));
        }
        // The grids' changes the controller has not taken come back with it.
        controllerCells_ = std::move(unconfirmedCells_);
        unconfirmedCells_ = UnconfirmedWrites();
    }
    file_ = std::move(file);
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
    ShowDataTitle(*pages_->DataImg(), QStringLiteral("Calibration file %1").arg(file_->Name()));
    ShowFileState();
    status_->SetActivity(
        QStringLiteral(" Calibration file open: nothing is sent to the Sondrelix "));
}

void TForm1::EndFile() {
    if (!file_) return;
    file_.reset();
    editing_->ForgetReread();
    unconfirmedCells_ = std::move(controllerCells_);
    controllerCells_ = UnconfirmedWrites();
    closeFileAction_->setEnabled(false);
    saveFileAsAction_->setEnabled(false);
    ShowDataTitle(*pages_->DataImg(), QString::fromLatin1(kControllerDataTitle));
    pages_->ShowGates(controllerGates_);
    SwitchControllerGroups(true);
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
    if (!file_) return true;
    if (ApplyPageChanges(true)) {
        // Kept changes are in the file now; one the file refused is still on the page.
        if (editing_->HasChanges()) return false;
        FileWritesTaken();
    }
    if (!file_->Modified()) return true;
    switch (dialogs_.AskYesNoCancel(
        this, QStringLiteral("Confirmation"),
        QStringLiteral("The changes to %1 are not saved.\n\nSave them now?").arg(file_->Name()))) {
        case Dialogs::Reply::kYes:
            return SaveOpenFile();
        case Dialogs::Reply::kNo:
            return true;
        case Dialogs::Reply::kCancel:
            break;
    }
    return false;
}

bool TForm1::SaveOpenFile() { return SaveOpenFileAs(file_->Path()); }

void TForm1::SaveFileAsClick() {
    if (!file_) return;
    FileDialogRequest request = kSaveFileAsDialog;
    request.suggestedName = SaveAsSuggestion(file_->Path());
    const QString path = dialogs_.SaveFileName(this, request);
    if (path.isEmpty()) return;
    SaveOpenFileAs(path);
}

bool TForm1::SaveOpenFileAs(const QString& path) {
    const SaveOutcome saved = file_->SaveAs(path);
    // The writer names each compartment's dielectric constant by its sensor: shown as saved.
    RefreshPages();
    if (!saved.ok) {
        dialogs_.Warning(this, QStringLiteral("The file %1 was not saved: %2")
                                   .arg(Native(path), QString::fromStdString(saved.error)));
        return false;
    }
    ShowDataTitle(*pages_->DataImg(), QStringLiteral("Calibration file %1").arg(file_->Name()));
    ShowFileState();
    status_->SetActivity(QStringLiteral(" Saved to %1 ").arg(file_->Name()));
    return true;
}

QueueResult TForm1::QueueWrites(std::vector<Task> tasks) {
    if (!file_) return thread_->Queue(std::move(tasks));
    file_->Take(tasks);
    // As a controller's transfer ends after the apply: the page refreshed from what was kept.
    QMetaObject::invokeMethod(this, &TForm1::FileWritesTaken, Qt::QueuedConnection);
    return {};
}

void TForm1::FileWritesTaken() {
    if (!file_) return;
    editing_->WritesTaken();
    unconfirmedCells_.Settle();
    PagesBack();
    ShowFileState();
}

void TForm1::ShowFileState() {
    if (!file_) return;
    setWindowTitle(
        QStringLiteral("Tarnovexa - Calibration file %1[*] (not a controller)").arg(file_->Name()));
    setWindowModified(file_->Modified());
    StatusBar1DrawPanel();
}

void TForm1::SwitchControllerGroups(bool on) {
    for (const auto& [group, enabled] : controllerGroups_) group->setEnabled(on && enabled);
}

void TForm1::LoadOpenFile() {
    if (!thread_ || !thread_->Ready() || load_->Active() || !MayLeaveFile()) return;
    // The file goes to the controller as it stands on the disk, through the usual load.
    const QString path = file_->Path();
    EndFile();
    std::string bytes;
    std::string error;
    if (!ReadFileBytes(LocalPath(path), bytes, error)) {
        dialogs_.Warning(this, QStringLiteral("The file %1 was not loaded: %2")
                                   .arg(Native(path), QString::fromStdString(error)));
        return;
    }
    LoadFile(path, std::move(bytes));
}

}  // namespace tvx::ui
