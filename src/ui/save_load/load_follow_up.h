#pragma once

#include <QEvent>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file/calibration_diff.h"
#include "link/data_manager_thread.h"
#include "link/load_tracker.h"
#include "link/notifications.h"

namespace tvx::ui {

// A calibration load as the window runs it, followed without ever blocking the window: the file
// goes to the worker thread, and the core's load tracker, fed with the thread's notifications,
// says how it ended, by the same rule as the command line's load.
class LoadFollowUp {
  public:
    enum class Outcome {
        kLoaded,    // every step ran and the controller holds the file's values
        kNotTaken,  // every step ran, but the controller holds some values otherwise
        kRefused,   // the reader refused the file: nothing was written
        kFailed,    // one of its tasks did not complete
        kLinkLost,  // the link stayed down: the load was given up
    };
    struct Told {
        Outcome outcome;
        QString text;  // what the user is told
    };

    LoadFollowUp();
    ~LoadFollowUp();

    // The calibration-file reader the worker thread runs for a load task; it keeps the reader's
    // reason when the file is refused.
    LoadFileHook Hook();

    bool Active() const { return run_ != nullptr; }
    // Where the load stands, as one progress from start to end; nothing without a load.
    std::optional<LoadProgress> Progress() const;
    // Starts a load of the file at `path` whose bytes are `bytes`, of the whole file or of the
    // records that differ only; the verdict at once when the thread's queue had no room.
    std::optional<Told> Begin(DataManagerThread& thread, const Clock& linkClock, std::string path,
                              std::string bytes, LoadScope scope = LoadScope::kWholeFile);
    // One notification of the worker thread, in the order posted; the verdict once the load
    // has ended.
    std::optional<Told> Take(const Notification& n);
    // Looks on between notifications: `tasksEnded` is the thread's AllTasksEnded() as it was
    // before the notifications posted so far were all taken.
    std::optional<Told> Update(bool tasksEnded);

  private:
    struct Shared;
    struct Run;
    std::optional<Told> Verdict(LoadState state);

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<Run> run_;
};

// Posted by the window to itself while a load runs, carrying the thread's AllTasksEnded() read
// at posting time: when it is handled, every notification posted before it has been taken.
class LoadLookEvent final : public QEvent {
  public:
    static QEvent::Type Kind();
    explicit LoadLookEvent(bool tasksEnded) : QEvent(Kind()), tasksEnded_(tasksEnded) {}
    bool TasksEnded() const { return tasksEnded_; }

  private:
    bool tasksEnded_;
};

}  // namespace tvx::ui
