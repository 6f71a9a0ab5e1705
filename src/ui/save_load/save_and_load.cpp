// The Sondrelix Data menu's save and load: the values the window holds saved to a calibration
// file, and a file loaded into the controller, followed until the controller has been read back.
#include "ui/save_load/save_and_load.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <filesystem>

#include "data/element_ids.h"
#include "file/calibration_writer.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "file/vehicle_file_name.h"
#include "file/version_text.h"
#include "settings/backup_time.h"
#include "settings/settings.h"
#include "ui/dialogs.h"
#include "ui/menu_item.h"
#include "ui/status/status_panels.h"
#include "ui/value_source.h"

namespace tvx::ui {

namespace {

// How often a running load is looked at between notifications.
constexpr int kLoadLookMs = 250;

// The single filter and the "tvx" suffix; VehicleFileNameNow puts the same suffix on the suggested
// name.
const FileDialogRequest kDataSaveDialog{QStringLiteral("Save to file"),
                                        {QStringLiteral("Tarnovexa Data File (*.tvx)")},
                                        QStringLiteral("tvx")};
// Loading accepts both file types, and no default suffix is given.
const FileDialogRequest kGetDataDialog{QStringLiteral("Load file to Sondrelix"),
                                       {QStringLiteral("Tarnovexa Data File (*.tvx)"),
                                        QStringLiteral("Tarnovexa v1.x  Data File (*.imp)")},
                                       QString()};

// toStdString yields UTF-8, so non-ASCII characters in the chosen path survive the conversion.
std::filesystem::path LocalPath(const QString& path) { return PathFromUtf8(path.toStdString()); }

}  // namespace

SaveAndLoad::SaveAndLoad(Setup setup)
    : window_(setup.window),
      dialogs_(setup.dialogs),
      settings_(setup.settings),
      linkClock_(setup.linkClock),
      status_(setup.status),
      values_(setup.values),
      controller_(std::move(setup.controller)),
      hostClock_(std::move(setup.hostClock)),
      confirmLoad_(std::move(setup.confirmLoad)),
      guardWrite_(std::move(setup.guardWrite)),
      savedCopy_(std::move(setup.savedCopy)),
      clearForm_(std::move(setup.clearForm)),
      pagesBack_(std::move(setup.pagesBack)),
      refreshPages_(std::move(setup.refreshPages)),
      showSummary_(std::move(setup.showSummary)),
      readAgain_(std::move(setup.readAgain)),
      connectionLost_(std::move(setup.connectionLost)),
      loadBegins_(std::move(setup.loadBegins)),
      loadEnded_(std::move(setup.loadEnded)),
      look_(std::make_unique<QTimer>()) {
    // The timer is only set up here: LoadFile starts it and LoadEnded stops it, and each timeout
    // posts one look.
    look_->setInterval(kLoadLookMs);
    QObject::connect(look_.get(), &QTimer::timeout, [this] { LookAtLoad(); });
}

SaveAndLoad::~SaveAndLoad() = default;

void SaveAndLoad::BuildMenu(QMenu& data, const MenuHandlers& handlers) {
    loadAction_ = AddMenuItem(data, QStringLiteral("Load"),
                              QStringLiteral("&Load file to Sondrelix"), handlers.load);
    saveAction_ =
        AddMenuItem(data, QStringLiteral("Save"), QStringLiteral("&Save to file"), handlers.save);
    // Save stays unavailable until EnableSave(true) is called.
    saveAction_->setEnabled(false);
}

void SaveAndLoad::EnableLoad(bool enabled) { loadAction_->setEnabled(enabled); }

void SaveAndLoad::EnableSave(bool enabled) { saveAction_->setEnabled(enabled); }

void SaveAndLoad::Save() {
    // Save stops here when SaveOwn() returns true, or when no values are held.
    if (values_.SaveOwn() || !values_.Have()) return;
    FileDialogRequest request = kDataSaveDialog;
    request.suggestedName = VehicleFileNameNow(QStringLiteral("Calibration"), kDataSaveDialog);
    const QString path = dialogs_.SaveFileName(&window_, request);
    // An empty path ends the save without any message.
    if (path.isEmpty()) return;
    const SaveOutcome saved = values_.With([&path](ElementHead& h) {
        return SaveCalibrationFile(LocalPath(path), h, ProgramVersionText());
    });
    // The writer switched each compartment's dielectric choices to its sensor: the page shows
    // them again as they now are.
    refreshPages_();
    // A failure warns with the native-separator path and the writer's error; only a success is
    // noted in the activity panel.
    if (!saved.ok) {
        dialogs_.Warning(&window_, QStringLiteral("The file %1 was not saved: %2")
                                       .arg(QDir::toNativeSeparators(path),
                                            QString::fromStdString(saved.error)));
        return;
    }
    status_.SetActivity(QStringLiteral(" Saved to %1 ").arg(QFileInfo(path).fileName()));
}

QString SaveAndLoad::VehicleFileNameNow(const QString& what, const FileDialogRequest& dialog) {
    // The vehicle text is taken raw, untrimmed, from kVehicleId at index 0. The dot is added here,
    // so the suffix "tvx" becomes ".tvx".
    const std::string vehicle =
        values_.With([](ElementHead& h) { return h.RawText(id::kVehicleId, 0); });
    return QString::fromStdString(
        VehicleFileName(what.toStdString(), vehicle, BackupTimeOf(hostClock_()),
                        (QLatin1Char('.') + dialog.defaultSuffix).toStdString()));
}

void SaveAndLoad::Load() {
    DataManagerThread* thread = controller_();
    // A load is refused silently when there is no thread, the thread is not ready, or a load
    // already runs, so only one Run exists at a time.
    if (!thread || !thread->Ready() || load_.Active()) return;
    QString path;
    // When the values are a file's own and LeaveOwnForLoad gives its path, that file is loaded
    // without asking.
    if (const std::optional<QString> own = values_.LeaveOwnForLoad()) {
        path = *own;
    } else {
        path = dialogs_.OpenFileName(&window_, kGetDataDialog);
    }
    if (path.isEmpty()) return;
    // The file is read once here: a file that cannot be read costs no transfer, and its bytes
    // are what the controller is compared with, before the load and afterwards.
    std::string bytes;
    std::string error;
    if (!ReadFileBytes(LocalPath(path), bytes, error)) {
        dialogs_.Warning(&window_,
                         QStringLiteral("The file %1 was not loaded: %2")
                             .arg(QDir::toNativeSeparators(path), QString::fromStdString(error)));
        return;
    }
    LoadFile(path, std::move(bytes));
}

void SaveAndLoad::LoadFile(const QString& path, std::string bytes) {
    // The order is confirmation, then scope, then the as-found guard, and only then the form is
    // cleared. A refusal at either check leaves the pages as they were.
    if (!confirmLoad_(path, bytes)) return;
    const QString name = QFileInfo(path).fileName();
    const LoadScope scope =
        settings_.LoadChangedOnly() ? LoadScope::kChangedOnly : LoadScope::kWholeFile;
    if (!guardWrite_()) return;
    clearForm_();
    // Read after guardWrite_, so it names the copy just kept, or is empty when none was saved.
    const QString copy = savedCopy_();
    status_.SetActivity(
        copy.isEmpty()
            ? QStringLiteral(" Loading %1 ").arg(name)
            : QStringLiteral(" Loading %1 (as-found copy saved to %2) ").arg(name, copy));
    // The vehicle record hears of the start before Begin, so it is told even when Begin ends the
    // load at once.
    loadBegins_(path, bytes);
    if (const auto told =
            load_.Begin(*controller_(), linkClock_, path.toStdString(), std::move(bytes), scope)) {
        LoadEnded(*told);
        return;
    }
    look_->start();
}

void SaveAndLoad::Take(const Notification& n) {
    // Each notification either ends the load or updates the gauge.
    if (const auto told = load_.Take(n)) {
        LoadEnded(*told);
    } else {
        ShowLoadProgress();
    }
}

bool SaveAndLoad::TakeLook(const QEvent& event) {
    if (event.type() != LoadLookEvent::Kind()) return false;
    // The event is consumed even with no load running; Update then returns nothing.
    if (const auto told = load_.Update(static_cast<const LoadLookEvent&>(event).TasksEnded()))
        LoadEnded(*told);
    return true;
}

void SaveAndLoad::LookAtLoad() {
    // With no thread, once the window has closed, the look carries false for tasksEnded.
    DataManagerThread* thread = controller_();
    // Read before the look is queued: every notification posted until now is taken before it.
    QCoreApplication::postEvent(&window_, new LoadLookEvent(thread && thread->AllTasksEnded()));
}

void SaveAndLoad::ShowLoadProgress() {
    const std::optional<LoadProgress> progress = load_.Progress();
    // The gauge is left alone with no load running or while the tracker reports zero steps.
    if (!progress || progress->total == 0) return;
    status_.ShowSteps(progress->done, progress->total,
                      QString::fromLatin1(PhaseText(progress->phase)));
}

void SaveAndLoad::LoadEnded(const LoadFollowUp::Told& told) {
    // The timer is stopped first. Looks already posted reach a LoadFollowUp with no run and are
    // ignored.
    look_->stop();
    loadEnded_(told.outcome);
    status_.EndGauge();
    pagesBack_();
    // Only kLoaded shows an information box and returns; every other outcome ends with the warning
    // below.
    switch (told.outcome) {
        case LoadFollowUp::Outcome::kLoaded:
            showSummary_();
            dialogs_.Message(&window_, Dialogs::Icon::kInformation, QStringLiteral("Information"),
                             told.text);
            return;
        case LoadFollowUp::Outcome::kNotTaken:
            showSummary_();
            break;
        case LoadFollowUp::Outcome::kRefused:
            // Values read from the file before the refusal stay set in the program: the
            // controller is read again so that the pages show what it holds.
            status_.SetActivity(QStringLiteral(" File refused "));
            readAgain_();
            break;
        case LoadFollowUp::Outcome::kFailed:
        case LoadFollowUp::Outcome::kLinkLost:
            connectionLost_();
            status_.SetActivity(QStringLiteral(" Load not completed "));
            break;
    }
    dialogs_.Warning(&window_, told.text);
}

}  // namespace tvx::ui
