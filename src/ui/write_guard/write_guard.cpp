/*
 * Keeps the controller's values as first read and saves them once, before the first write goes
 * out. Keep takes a copy after each full read until the guard is settled; Guard runs before each
 * write, asks mayRecord, then saves the copy through AsFoundStore or asks whether to write without
 * one. settled_ records that the question of the copy was answered, so later calls to Guard return
 * true at once and Keep stops replacing the copy; Forget clears both.
 */
#include "ui/write_guard/write_guard.h"

#include <QDateTime>
#include <QDir>

#include "file/file_name.h"
#include "file/version_text.h"
#include "link/data_manager_thread.h"
#include "settings/backup_time.h"
#include "ui/dialogs.h"

namespace tvx::ui {

WriteGuard::WriteGuard(Setup setup)
    : window_(setup.window),
      dialogs_(setup.dialogs),
      store_(PathFromUtf8(setup.dataFolder.toStdString())),
      controller_(std::move(setup.controller)),
      tell_(std::move(setup.tell)),
      mayRecord_(std::move(setup.mayRecord)),
      copySaved_(std::move(setup.copySaved)) {}

void WriteGuard::Forget() {
    asFound_.reset();
    settled_ = false;
}

void WriteGuard::Keep() {
    DataManagerThread* thread = controller_();
    if (thread == nullptr || !thread->Ready()) return;
    AsFoundCopy copy = thread->WithCatalogue(
        [](ElementHead& h) { return TakeAsFoundCopy(h, ProgramVersionText()); });
    // Another controller on the cable (another sensor, another vehicle) starts afresh.
    if (asFound_ && (copy.serialNumber != asFound_->serialNumber ||
                     (!settled_ && copy.vehicleId != asFound_->vehicleId))) {
        // A new serial number always starts afresh; a new vehicle id does so only before settling.
        Forget();
    }
    // Once settled, the copy held is no longer replaced by later reads.
    if (!settled_) asFound_ = std::move(copy);
}

bool WriteGuard::Guard() {
    // Cleared first, so SavedCopy is empty whenever this call saved nothing.
    savedCopy_.clear();
    // The vehicle record comes first; a refusal stops the write without settling.
    if (!mayRecord_()) return false;
    if (settled_) return true;
    if (!asFound_) {
        if (!dialogs_.Confirm(&window_, QStringLiteral("The controller has not been read since it "
                                                       "was found, so no as-found copy of its "
                                                       "values can be kept.\n\nWrite to it "
                                                       "without one?"))) {
            return false;
        }
        settled_ = true;
        return true;
    }
    const AsFoundStore::Written written =
        store_.Write(*asFound_, BackupTimeOf(QDateTime::currentDateTime()));
    if (!written.ok) {
        if (!dialogs_.Confirm(&window_, QStringLiteral("The as-found copy of the controller's "
                                                       "values could not be saved: %1\n\nNothing "
                                                       "has been written. Write to the "
                                                       "controller without the copy?")
                                            .arg(QString::fromStdString(written.error)))) {
            tell_(QStringLiteral(" Nothing written: no as-found copy "));
            return false;
        }
        // Going on without the copy settles too, so later writes do not ask again.
        settled_ = true;
        tell_(QStringLiteral(" Writing without an as-found copy "));
        return true;
    }
    settled_ = true;
    savedCopy_ = QDir::toNativeSeparators(QString::fromStdString(Utf8FromPath(written.path)));
    copySaved_(written.path);
    tell_(QStringLiteral(" As-found copy saved to %1 ").arg(savedCopy_));
    return true;
}

}  // namespace tvx::ui
