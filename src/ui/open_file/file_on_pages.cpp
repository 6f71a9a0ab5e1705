#include "ui/open_file/file_on_pages.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <filesystem>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "link/notifications.h"
#include "ui/dialogs.h"
#include "ui/menu_item.h"
#include "ui/text.h"
#include "ui/window_notifier.h"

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

FileOnPages::FileOnPages(Setup setup)
    : setup_(std::move(setup)),
      window_(setup_.window),
      client_(setup_.client),
      dialogs_(setup_.dialogs) {}

void FileOnPages::BuildMenu(QMenu& data, const MenuHandlers& handlers) {
    AddMenuItem(data, QStringLiteral("OpenFile"), QStringLiteral("&Open calibration file..."),
                handlers.open);
    saveAsAction_ = AddMenuItem(data, QStringLiteral("SaveFileAs"),
                                QStringLiteral("Save file &as..."), handlers.saveAs);
    closeAction_ = AddMenuItem(data, QStringLiteral("CloseFile"), QStringLiteral("Close &file"),
                               handlers.close);
    saveAsAction_->setEnabled(false);
    closeAction_->setEnabled(false);
}

void FileOnPages::Open() {
    Open([this] { return Pick(); });
}

void FileOnPages::Open(const QString& path) {
    Open([this, &path] { return Read(path); });
}

void FileOnPages::Open(const std::function<std::unique_ptr<OpenFile>()>& open) {
    // A transfer under way or queued finishes first: the line is not left in the middle of
    // one. The live poll of the page on screen is no transfer.
    if (setup_.loading() || setup_.values.Busy()) {
        dialogs_.Warning(&window_, QStringLiteral("The Sondrelix is still busy with a transfer. "
                                                  "Open the file when it has finished."));
        return;
    }
    std::unique_ptr<OpenFile> file = open();
    if (!file) return;
    // What is on screen is left only for a file that opened.
    if (!MayLeave()) return;
    if (!file_ && setup_.pagesShown() && setup_.applyPage()) return;
    Show(std::move(file));
    TellRefused();
}

void FileOnPages::CloseAsked() {
    if (file_ && MayLeave()) End();
}

bool FileOnPages::MayLeave() {
    if (!file_) return true;
    if (setup_.applyPage()) {
        // Kept changes are in the file now; one the file refused is still on the page.
        if (setup_.pageChanged()) return false;
        // The pages follow what the file took before it is left.
        setup_.notifier.DeliverNow(MSG_TRANSFER_DONE);
    }
    return MayLeaveUnsaved();
}

bool FileOnPages::LeaveForController() {
    if (!file_) return true;
    if (!MayLeave()) return false;
    End();
    return true;
}

std::optional<QString> FileOnPages::LeaveForLoad() {
    if (!MayLeave()) return QString();
    // The file goes to the controller as it stands on the disk, through the usual load.
    const QString path = file_->Path();
    End();
    return path;
}

void FileOnPages::End() {
    if (!file_) return;
    file_.reset();
    setup_.values.ShowOwn();
    closeAction_->setEnabled(false);
    saveAsAction_->setEnabled(false);
    setup_.controllerBack();
}

ValueSource::Setup FileOnPages::Source() {
    return {{QStringLiteral("file"), false, false},
            [this] { return file_ != nullptr; },
            [this](const std::function<void(ElementHead&)>& f) { f(file_->Head()); },
            [this](std::vector<Task> tasks) { return Take(std::move(tasks)); },
            [this] {
                Save();
                return true;
            },
            [this] { return LeaveForLoad(); },
            [this] { setup_.showInPanel(file_->Name(), file_->Path()); },
            // Nothing is polled: a file has no live readings.
            [this](const PageChoice&) { SwitchControllerGroups(false); },
            // The file names its software version: its product list page is gated by it as a
            // linked controller's is.
            [] { return true; },
            [] { return false; }};
}

std::unique_ptr<OpenFile> FileOnPages::Pick() {
    const QString path = dialogs_.OpenFileName(&window_, kOpenFileDialog);
    if (path.isEmpty()) return nullptr;
    return Read(path);
}

std::unique_ptr<OpenFile> FileOnPages::Read(const QString& path) {
    const QString name = Native(path);

    std::string bytes;
    std::string error;
    if (!ReadFileBytes(LocalPath(path), bytes, error)) {
        dialogs_.Warning(&window_, QStringLiteral("The file %1 was not opened: %2")
                                       .arg(name, QString::fromStdString(error)));
        return nullptr;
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
            &window_, QStringLiteral("Open calibration file"),
            QStringLiteral("%1 does not record the software of its Sondrelix. Which family is "
                           "it for? The pages show what controllers of that family hold.")
                .arg(name),
            items);
        if (chosen < 0 || chosen >= static_cast<int>(KnownSoftwareFamilies().size()))
            return nullptr;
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
            &window_,
            QStringLiteral("The file %1 was not opened: %2").arg(name, FromWire(opened.error)));
        return nullptr;
    }
    return std::make_unique<OpenFile>(path, std::move(opened.document));
}

void FileOnPages::Show(std::unique_ptr<OpenFile> file) {
    const bool controllerShown = !file_;
    if (controllerShown) {
        setup_.controllerAside();
        controllerGroups_.clear();
        for (const char* name : kControllerGroups) {
            if (auto* group = client_.findChild<QWidget*>(QString::fromLatin1(name)))
                controllerGroups_.emplace_back(group, !group->testAttribute(Qt::WA_ForceDisabled));
        }
    }
    file_ = std::move(file);
    if (controllerShown) setup_.values.ShowInstead(Source());
    setup_.fileShown();
    closeAction_->setEnabled(true);
    saveAsAction_->setEnabled(true);
    setup_.showTitle(file_->Name());
    ShowState();
    setup_.tell(QStringLiteral(" Calibration file open: nothing is sent to the Sondrelix "));
}

void FileOnPages::TellRefused() {
    if (!file_) return;
    const std::vector<RefusedValue>& refused = file_->Document().Refused();
    if (!refused.empty()) dialogs_.Warning(&window_, RefusedText(file_->Name(), refused));
}

bool FileOnPages::MayLeaveUnsaved() {
    if (!file_ || !file_->Modified()) return true;
    switch (dialogs_.AskYesNoCancel(
        &window_, QStringLiteral("Confirmation"),
        QStringLiteral("The changes to %1 are not saved.\n\nSave them now?").arg(file_->Name()))) {
        case Dialogs::Reply::kYes:
            return Save();
        case Dialogs::Reply::kNo:
            return true;
        case Dialogs::Reply::kCancel:
            break;
    }
    return false;
}

bool FileOnPages::Save() { return file_ != nullptr && SaveAs(file_->Path()); }

bool FileOnPages::SaveAs() {
    if (!file_) return false;
    FileDialogRequest request = kSaveFileAsDialog;
    request.suggestedName = SaveAsSuggestion(file_->Path());
    const QString path = dialogs_.SaveFileName(&window_, request);
    if (path.isEmpty()) return false;
    return SaveAs(path);
}

bool FileOnPages::SaveAs(const QString& path) {
    const SaveOutcome saved = file_->SaveAs(path);
    // The writer names each compartment's dielectric constant by its sensor: shown as saved.
    setup_.refreshPages();
    if (!saved.ok) {
        dialogs_.Warning(&window_, QStringLiteral("The file %1 was not saved: %2")
                                       .arg(Native(path), QString::fromStdString(saved.error)));
        return false;
    }
    setup_.showTitle(file_->Name());
    ShowState();
    setup_.tell(QStringLiteral(" Saved to %1 ").arg(file_->Name()));
    return true;
}

void FileOnPages::ShowState() {
    if (!file_) return;
    window_.setWindowTitle(
        QStringLiteral("Tarnovexa - Calibration file %1[*] (not a controller)").arg(file_->Name()));
    window_.setWindowModified(file_->Modified());
    setup_.showInPanel(file_->Name(), file_->Path());
}

void FileOnPages::SwitchControllerGroups(bool on) {
    for (const auto& [group, enabled] : controllerGroups_) group->setEnabled(on && enabled);
}

QueueResult FileOnPages::Take(std::vector<Task> tasks) {
    file_->Take(tasks);
    ShowState();
    // The end of each write and read, told as the worker thread tells a controller's: the
    // window's one list of what follows a transfer refreshes the pages from what was kept.
    for (const Task& task : tasks) {
        if (task.kind == TaskKind::kWrite || task.kind == TaskKind::kRead) {
            const Notification done = TransferDoneNote();
            setup_.notifier.Post(done.message, done.wParam, done.lParam);
        }
    }
    return {};
}

}  // namespace tvx::ui
