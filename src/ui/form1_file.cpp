// The Sondrelix Data menu: saving the values the window holds to a calibration file, and
// loading a file into the controller, followed until the controller has been read back.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <filesystem>

#include "data/element_ids.h"
#include "file/calibration_writer.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "file/vehicle_file_name.h"
#include "file/version_text.h"
#include "settings/backup_time.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/load_follow_up.h"
#include "ui/status/status_panels.h"
#include "ui/text.h"

namespace tvx::ui {

namespace {

const FileDialogRequest kDataSaveDialog{QStringLiteral("Save to file"),
                                        {QStringLiteral("Tarnovexa Data File (*.tvx)")},
                                        QStringLiteral("tvx")};
const FileDialogRequest kGetDataDialog{QStringLiteral("Load file to Sondrelix"),
                                       {QStringLiteral("Tarnovexa Data File (*.tvx)"),
                                        QStringLiteral("Tarnovexa v1.x  Data File (*.imp)")},
                                       QString()};

}  // namespace

void TForm1::SaveClick() {
    if (CurrentFile()) {
        SaveOpenFile();
        return;
    }
    if (!thread_ || !thread_->Ready()) return;
    FileDialogRequest request = kDataSaveDialog;
    request.suggestedName = VehicleFileNameNow(QStringLiteral("Calibration"), kDataSaveDialog);
    const QString path = dialogs_.SaveFileName(this, request);
    if (path.isEmpty()) return;
    const SaveOutcome saved = thread_->WithCatalogue([&path](ElementHead& h) {
        return SaveCalibrationFile(PathFromUtf8(path.toStdString()), h, ProgramVersionText());
    });
    // The writer switched each compartment's dielectric choices to its sensor: the page shows
    // them again as they now are.
    RefreshPages();
    if (!saved.ok) {
        dialogs_.Warning(
            this, QStringLiteral("The file %1 was not saved: %2")
                      .arg(QDir::toNativeSeparators(path), QString::fromStdString(saved.error)));
        return;
    }
    status_->SetActivity(QStringLiteral(" Saved to %1 ").arg(QFileInfo(path).fileName()));
}

QString TForm1::VehicleFileNameNow(const QString& what, const FileDialogRequest& dialog) {
    const std::string vehicle =
        thread_->WithCatalogue([](ElementHead& h) { return h.RawText(id::kVehicleId, 0); });
    return QString::fromStdString(
        VehicleFileName(what.toStdString(), vehicle, BackupTimeOf(hostClock_()),
                        (QLatin1Char('.') + dialog.defaultSuffix).toStdString()));
}

void TForm1::LoadClick() {
    if (CurrentFile()) {
        LoadOpenFile();
        return;
    }
    if (!thread_ || !thread_->Ready() || load_->Active()) return;
    const QString path = dialogs_.OpenFileName(this, kGetDataDialog);
    if (path.isEmpty()) return;
    // The file is read once here: a file that cannot be read costs no transfer, and its bytes
    // are what the controller is compared with, before the load and afterwards.
    std::string bytes;
    std::string error;
    if (!ReadFileBytes(PathFromUtf8(path.toStdString()), bytes, error)) {
        dialogs_.Warning(this,
                         QStringLiteral("The file %1 was not loaded: %2")
                             .arg(QDir::toNativeSeparators(path), QString::fromStdString(error)));
        return;
    }
    LoadFile(path, std::move(bytes));
}

void TForm1::LookAtLoad() {
    // Read before the look is queued: every notification posted until now is taken before it.
    QCoreApplication::postEvent(this, new LoadLookEvent(thread_ && thread_->AllTasksEnded()));
}

void TForm1::ShowLoadProgress() {
    const std::optional<LoadProgress> progress = load_->Progress();
    if (!progress || progress->total == 0) return;
    status_->ShowSteps(progress->done, progress->total,
                       QString::fromLatin1(PhaseText(progress->phase)));
}

void TForm1::LoadEnded(const LoadFollowUp::Told& told) {
    loadLook_->stop();
    status_->EndGauge();
    PagesBack();
    switch (told.outcome) {
        case LoadFollowUp::Outcome::kLoaded:
            ShowTransferSummary();
            dialogs_.Message(this, Dialogs::Icon::kInformation, QStringLiteral("Information"),
                             told.text);
            return;
        case LoadFollowUp::Outcome::kNotTaken:
            ShowTransferSummary();
            break;
        case LoadFollowUp::Outcome::kRefused:
            // Values read from the file before the refusal stay set in the program: the
            // controller is read again so that the pages show what it holds.
            status_->SetActivity(QStringLiteral(" File refused "));
            connect1_->setChecked(true);
            ConnectClick();
            break;
        case LoadFollowUp::Outcome::kFailed:
        case LoadFollowUp::Outcome::kLinkLost:
            connect1_->setChecked(false);
            status_->SetActivity(QStringLiteral(" Load not completed "));
            break;
    }
    dialogs_.Warning(this, told.text);
}

}  // namespace tvx::ui
