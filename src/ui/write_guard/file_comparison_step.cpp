/*
 * Carries a file towards the controller through a comparison with the values held in the worker
 * thread's catalogue. Compare and Restore are started from the Data menu, and ConfirmLoad is
 * called before a load and answers whether that load may go on. When the thread does not hold
 * current values, ReadBeforeComparing queues a full read and parks the path, the bytes and whether
 * a load was meant in awaited_. ReadDone later resumes either the load callback or CompareNow from
 * that record, and DropAwaited throws it away when the read fails. Each comparison runs through
 * WithCatalogue and is followed by refreshPages, and the settings keep whether to compare before
 * loading and the way of loading last chosen.
 */
#include "ui/write_guard/file_comparison_step.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "data/element_ids.h"
#include "edit/load_choices.h"
#include "edit/page_rules.h"
#include "file/calibration_diff.h"
#include "file/comparison_report.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "file/file_save.h"
#include "link/data_manager_thread.h"
#include "link/load_estimate.h"
#include "link/task_builders.h"
#include "settings/settings.h"
#include "ui/comparison_rows.h"
#include "ui/dialogs.h"
#include "ui/menu_item.h"
#include "ui/text.h"
#include "ui/write_guard/write_guard.h"

namespace tvx::ui {

namespace {

// Offers both data-file patterns, .tvx and .imp, in one dialog.
const FileDialogRequest kCompareDialog{QStringLiteral("Compare with file"),
                                       {QStringLiteral("Tarnovexa Data File (*.tvx)"),
                                        QStringLiteral("Tarnovexa v1.x  Data File (*.imp)")},
                                       QString()};
const FileDialogRequest kReportDialog{QStringLiteral("Save comparison report"),
                                      {QStringLiteral("Text report (*.txt)")},
                                      QStringLiteral("txt")};

// Goes through UTF-8 to a QString with the platform's separators, the form the restore messages
// and the as-found path use.
QString Native(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QString::fromStdString(Utf8FromPath(path)));
}

// The two ways of loading as the compare dialog offers them, the last one chosen first.
LoadWays WaysOf(const LoadChoices& choices, bool changedOnlyFirst) {
    // Each label ends with the estimate of its choice's ms in brackets, as AboutText writes it.
    auto about = [](const LoadChoice& c) { return QString::fromStdString(AboutText(c.ms)); };
    const LoadChoice& changed = choices.changedOnly;
    // The changed-only label follows the record count: 0 gives "Write nothing, only check the
    // values", 1 the singular form, 3 gives "Write the 3 changed records (…)".
    const QString changedOnly =
        changed.records == 0
            ? QStringLiteral("Write nothing, only check the values (%1)").arg(about(changed))
        : changed.records == 1
            ? QStringLiteral("Write the 1 changed record (%1)").arg(about(changed))
            : QStringLiteral("Write the %1 changed records (%2)")
                  .arg(changed.records)
                  .arg(about(changed));
    // The whole-file label carries no count; the flag tells the dialog which of the two to offer
    // first.
    return {changedOnly, QStringLiteral("Write the whole file (%1)").arg(about(choices.wholeFile)),
            changedOnlyFirst};
}

// The warning levels the file would bring out of their order, under the comparison's intro.
QString WithBreaches(QString intro, const std::vector<WarningLevelBreach>& breaches) {
    // With no breaches the intro comes back unchanged, so no heading stands without lines under
    // it.
    if (breaches.empty()) return intro;
    intro += QStringLiteral("\n\nThe file's warning levels are out of their order:");
    // After a blank line each breach gets a line of its own ending in a period.
    for (const WarningLevelBreach& b : breaches)
        intro += QStringLiteral("\n") + FromWire(BreachLine(b)) + QLatin1Char('.');
    return intro;
}

}  // namespace

// References are kept and callbacks moved out of setup; the menu actions stay null until
// BuildMenu.
FileComparisonStep::FileComparisonStep(Setup setup)
    : window_(setup.window),
      dialogs_(setup.dialogs),
      settings_(setup.settings),
      guard_(setup.guard),
      controller_(std::move(setup.controller)),
      refreshPages_(std::move(setup.refreshPages)),
      tell_(std::move(setup.tell)),
      load_(std::move(setup.load)) {}

void FileComparisonStep::BuildMenu(QMenu& data, const MenuHandlers& handlers) {
    compareAction_ = AddMenuItem(data, QStringLiteral("Compare"),
                                 QStringLiteral("&Compare with file..."), handlers.compare);
    restoreAction_ = AddMenuItem(data, QStringLiteral("Restore"),
                                 QStringLiteral("&Restore as-found..."), handlers.restore);
    // Both items start disabled, until the pages show values read from the controller.
    EnableMenu(false);
}

// BuildMenu must have run first: both actions are null until then.
void FileComparisonStep::EnableMenu(bool enabled) {
    compareAction_->setEnabled(enabled);
    restoreAction_->setEnabled(enabled);
}

bool FileComparisonStep::ConfirmLoad(const QString& path, std::string& bytes) {
    DataManagerThread* thread = controller_();
    // With no worker thread, because the window has closed, nothing is loaded.
    if (thread == nullptr) return false;
    const QString name = QFileInfo(path).fileName();
    std::vector<WarningLevelBreach> breaches;
    // Compared only with values that were read: before a read there is nothing to compare.
    if (settings_.CompareBeforeLoad() && guard_.HasCopy()) {
        // True both when a read was queued (the bytes now wait in awaited_) and when queueing
        // failed; either way this load stops here. After the read, ReadDone hands the file to
        // load_, which calls ConfirmLoad again with the values current, so this returns false on
        // that pass.
        if (ReadBeforeComparing(path, bytes, true)) return false;
        const FileComparison comparison =
            thread->WithCatalogue([&bytes](ElementHead& h) { return CompareWithFile(h, bytes); });
        // The comparison named each compartment's dielectric constant by its sensor.
        refreshPages_();
        // A file that cannot be compared is not loaded at all.
        if (!comparison.ok) {
            dialogs_.Warning(&window_,
                             QStringLiteral("The file %1 was not loaded: %2")
                                 .arg(QDir::toNativeSeparators(path), FromWire(comparison.error)));
            return false;
        }
        const std::size_t n = comparison.differences.size();
        // The count picks the wording: 0 says nothing would change, 1 gives "this value", 5 gives
        // "these 5 values".
        const QString intro =
            n == 0 ? QStringLiteral(
                         "Loading %1 would change nothing: the controller holds every "
                         "value of the file already.")
                         .arg(name)
                   : QStringLiteral(
                         "Loading %1 would change %2 in the controller. Nothing is "
                         "written until you choose Load.")
                         .arg(name, n == 1 ? QStringLiteral("this value")
                                           : QStringLiteral("these %1 values").arg(n));
        // Kept for the separate question after both branches, which is asked even though the
        // dialog already listed them.
        breaches = comparison.warningLevelsBrought;
        // Only when both ways could be weighed is a choice of way offered; otherwise request.ways
        // stays empty and the chosen way is not saved.
        const LoadChoices choices = WeighLoads(*thread, bytes);
        ComparisonRequest request{QStringLiteral("Load file to Sondrelix"),
                                  WithBreaches(intro, breaches), RowsOf(comparison.differences),
                                  true, std::nullopt};
        if (choices.ok) request.ways = WaysOf(choices, settings_.LoadChangedOnly());
        const ComparisonAnswer answer = dialogs_.ShowComparison(&window_, request);
        // The answer to stop showing the dialog turns comparing before load off for later loads
        // and is synced at once; this load still follows the choice made.
        if (answer.stopShowing) {
            settings_.SetCompareBeforeLoad(false);
            settings_.Sync();
        }
        // Any answer but Load ends the load before anything is written.
        if (answer.choice != ComparisonAnswer::Choice::kLoad) {
            tell_(QStringLiteral(" Load cancelled: nothing written "));
            return false;
        }
        // The way chosen is the way of the next load too, also of one loaded without this
        // dialog.
        if (request.ways) {
            settings_.SetLoadChangedOnly(answer.changedOnly);
            settings_.Sync();
        }
    } else {
        // Without the comparison the levels are checked all the same: nothing else stands
        // between a mistyped level in a file and the controller.
        breaches = thread->WithCatalogue(
            [&bytes](ElementHead& h) { return CompareWithFile(h, bytes).warningLevelsBrought; });
        refreshPages_();
    }
    // Breaches from either branch need their own yes; declining ends with the same message as
    // cancelling the comparison.
    if (!breaches.empty() &&
        !dialogs_.Confirm(&window_, FromWire(WarningLevelQuestion(breaches)))) {
        tell_(QStringLiteral(" Load cancelled: nothing written "));
        return false;
    }
    // Reached only when the technician agreed to everything asked; the caller goes on to write.
    return true;
}

bool FileComparisonStep::ReadBeforeComparing(const QString& path, std::string& bytes, bool load) {
    DataManagerThread* thread = controller_();
    // Current values need no read: false, and the bytes stay untouched with the caller. The thread
    // is used unchecked, so callers must have made sure it exists.
    if (thread->ValuesCurrent()) return false;
    // The full read is queued from inside the catalogue call; QueueTask's false is taken to mean
    // the queue is too full.
    const bool queued = thread->WithCatalogue(
        [thread](ElementHead& h) { return thread->QueueTask(FullReadTask(h)); });
    if (!queued) {
        dialogs_.Warning(&window_,
                         QStringLiteral("The file %1 was not compared: the Sondrelix could "
                                        "not be read first (too much work is waiting). "
                                        "Try again in a moment.")
                             .arg(QDir::toNativeSeparators(path)));
        // True here as well, so the caller stops, but the bytes were not moved and remain with it.
        return true;
    }
    // The bytes move into the record, and the caller's string is left without them. A second
    // comparison or load started while one waits replaces it.
    awaited_ = Awaited{path, std::move(bytes), load};
    tell_(QStringLiteral(" Reading Sondrelix before comparing it with %1 ")
              .arg(QFileInfo(path).fileName()));
    return true;
}

void FileComparisonStep::ReadDone() {
    DataManagerThread* thread = controller_();
    // Nothing waiting, no thread, or transfers still running: awaited_ is left alone for a later
    // call.
    if (!awaited_ || thread == nullptr || !thread->TransfersEnded()) return;
    // Taken out and cleared before acting, so that load_ going back through ConfirmLoad can park a
    // new record without it being wiped here.
    Awaited awaited = std::move(*awaited_);
    awaited_.reset();
    // Written to again before this was seen: whatever the pages show now is not known to be the
    // controller's, and a second read could be overtaken the same way.
    if (!thread->ValuesCurrent()) {
        dialogs_.Warning(&window_, QStringLiteral("The file %1 was not compared: the Sondrelix was "
                                                  "written to while it was being read. Compare "
                                                  "again.")
                                       .arg(QDir::toNativeSeparators(awaited.path)));
        return;
    }
    // A load goes back through load_, and so through ConfirmLoad with current values; a plain
    // comparison is shown at once.
    if (awaited.load) {
        load_(awaited.path, std::move(awaited.bytes));
    } else {
        CompareNow(awaited.path, awaited.bytes);
    }
}

void FileComparisonStep::Compare() {
    DataManagerThread* thread = controller_();
    // Only with a thread that is Ready, as the menu item's handler.
    if (thread == nullptr || !thread->Ready()) return;
    const QString path = dialogs_.OpenFileName(&window_, kCompareDialog);
    // An empty path is the technician closing the dialog.
    if (path.isEmpty()) return;
    std::string bytes;
    std::string error;
    // The file is read before any controller read, so an unreadable file never queues one.
    if (!ReadFileBytes(PathFromUtf8(path.toStdString()), bytes, error)) {
        dialogs_.Warning(&window_,
                         QStringLiteral("The file %1 cannot be compared: %2")
                             .arg(QDir::toNativeSeparators(path), QString::fromStdString(error)));
        return;
    }
    // When a read was queued, ReadDone finishes the comparison with CompareNow.
    if (ReadBeforeComparing(path, bytes, false)) return;
    CompareNow(path, bytes);
}

void FileComparisonStep::CompareNow(const QString& path, const std::string& bytes) {
    DataManagerThread* thread = controller_();
    std::string vehicle;
    // The vehicle id is read in the same catalogue call, trimmed, for the report's title.
    const FileComparison comparison = thread->WithCatalogue([&](ElementHead& h) {
        vehicle = Trim(h.RawText(id::kVehicleId, 0));
        return CompareWithFile(h, bytes);
    });
    refreshPages_();
    if (!comparison.ok) {
        dialogs_.Warning(&window_,
                         QStringLiteral("The file %1 cannot be compared: %2")
                             .arg(QDir::toNativeSeparators(path), FromWire(comparison.error)));
        return;
    }
    const QString name = QFileInfo(path).fileName();
    const std::size_t n = comparison.differences.size();
    // Same counting as before a load: 1 gives "this value", 4 gives "these 4 values".
    const QString intro =
        n == 0 ? QStringLiteral("The controller agrees with %1: it holds every value of the file.")
                     .arg(name)
               : QStringLiteral("The controller differs from %1 in %2.")
                     .arg(name, n == 1 ? QStringLiteral("this value")
                                       : QStringLiteral("these %1 values").arg(n));
    const ComparisonAnswer answer =
        dialogs_.ShowComparison(&window_, {QStringLiteral("Compare with file"),
                                           WithBreaches(intro, comparison.warningLevelsBrought),
                                           RowsOf(comparison.differences), false, std::nullopt});
    // Only the answer Save report goes further; every other answer ends here.
    if (answer.choice != ComparisonAnswer::Choice::kSaveReport) return;
    const QString reportPath = dialogs_.SaveFileName(&window_, kReportDialog);
    // An empty path means the save dialog was closed.
    if (reportPath.isEmpty()) return;
    // The title names the vehicle id as read and the compared file with native separators.
    const std::string title = "Controller of vehicle " + FromWire(vehicle).toStdString() +
                              " compared with " + QDir::toNativeSeparators(path).toStdString();
    const SaveOutcome saved = SaveFileReplacing(PathFromUtf8(reportPath.toStdString()),
                                                ComparisonReport(title, comparison.differences));
    if (!saved.ok) {
        dialogs_.Warning(&window_, QStringLiteral("The report %1 was not saved: %2")
                                       .arg(QDir::toNativeSeparators(reportPath),
                                            QString::fromStdString(saved.error)));
        return;
    }
    // A saved report is told in the activity panel by its file name only.
    tell_(QStringLiteral(" Report saved to %1 ").arg(QFileInfo(reportPath).fileName()));
}

void FileComparisonStep::Restore() {
    DataManagerThread* thread = controller_();
    // Like Compare, only with a thread that is Ready.
    if (thread == nullptr || !thread->Ready()) return;
    const std::string vehicle =
        thread->WithCatalogue([](ElementHead& h) { return Trim(h.RawText(id::kVehicleId, 0)); });
    // Copies are listed by the trimmed vehicle id from the catalogue.
    const std::vector<AsFoundBackup> backups = guard_.Store().List(vehicle);
    if (backups.empty()) {
        dialogs_.Message(&window_, Dialogs::Icon::kInformation, QStringLiteral("Information"),
                         QStringLiteral("There is no as-found copy of vehicle %1 in %2.")
                             .arg(FromWire(vehicle), Native(guard_.Store().Folder())));
        return;
    }
    QStringList items;
    for (const AsFoundBackup& b : backups) {
        // 15 characters are exactly the stamp format yyyyMMdd-HHmmss (8 digits, a dash, 6 digits);
        // anything after them is left out of the list.
        const QDateTime when = QDateTime::fromString(QString::fromStdString(b.stamp.substr(0, 15)),
                                                     QStringLiteral("yyyyMMdd-HHmmss"));
        items << QStringLiteral("%1    controller %2")
                     .arg(when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                          QString::fromStdString(b.serialNumber));
    }
    const int chosen = dialogs_.ChooseFromList(
        &window_, QStringLiteral("Restore as-found"),
        QStringLiteral("The values vehicle %1 held before it was written to, newest first (kept "
                       "in %2). The chosen copy is compared with the controller before it is "
                       "loaded.")
            .arg(FromWire(vehicle), Native(guard_.Store().Folder())),
        items);
    // A negative index (dialog cancelled) or one past the list ends here.
    if (chosen < 0 || chosen >= static_cast<int>(backups.size())) return;
    const QString path = Native(backups[static_cast<std::size_t>(chosen)].path);
    std::string bytes;
    std::string error;
    if (!ReadFileBytes(PathFromUtf8(path.toStdString()), bytes, error)) {
        dialogs_.Warning(&window_, QStringLiteral("The as-found copy %1 cannot be read: %2")
                                       .arg(path, QString::fromStdString(error)));
        return;
    }
    // Restore does no comparison of its own: load_ leads into ConfirmLoad, which compares the copy
    // as for any other load.
    load_(path, std::move(bytes));
}

// Reports whether a record was waiting, and clears it in every case.
bool FileComparisonStep::DropAwaited() {
    const bool dropped = awaited_.has_value();
    awaited_.reset();
    return dropped;
}

}  // namespace tvx::ui
