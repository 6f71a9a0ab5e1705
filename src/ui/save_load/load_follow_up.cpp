/*
 * Follows one calibration load from its start to its verdict without blocking the window. Begin
 * clears the shared reason and builds a Run that holds the thread, clock, path, bytes and a
 * LoadTracker, then starts the tracker. Take and Update feed the tracker notifications and timed
 * looks, and each passes the tracker's state to Verdict. Verdict returns nothing until the tracker
 * has finished; then it builds the outcome and its text and drops the Run. The reader hook runs on
 * the worker thread and leaves its refusal reason in a mutex-guarded Shared block, which Verdict
 * reads only for a refused load.
 */
#include "ui/save_load/load_follow_up.h"

#include <mutex>

#include "file/calibration_reader.h"
#include "ui/text.h"

namespace tvx::ui {

namespace {

// Code 0 names the whole system; any other code is shown as the character with that code, so 65
// gives "compartment A".
QString Compartment(std::uint8_t code) {
    return code == 0 ? QStringLiteral("system") : QStringLiteral("compartment %1").arg(QChar(code));
}

// The text opens with the number of differing values, then adds one line per difference in the
// vector's order: "place, key: controller / file".
QString NotTakenText(const std::vector<CalibrationDifference>& notTaken) {
    QString text = QStringLiteral(
                       "The file was loaded, but the controller holds %1 of its values otherwise "
                       "(controller / file):")
                       .arg(notTaken.size());
    for (const CalibrationDifference& d : notTaken)
        text += QStringLiteral("\n%1, %2: %3 / %4")
                    .arg(Compartment(d.compartment), FromWire(d.key), FromWire(d.controllerText),
                         FromWire(d.fileText));
    return text;
}

}  // namespace

// The function-local static registers the type once, on first use, so every LoadLookEvent and the
// check in TakeLook use the same number.
QEvent::Type LoadLookEvent::Kind() {
    static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kind;
}

// Written by the worker thread's reader, read by the window after the reader's verdict.
struct LoadFollowUp::Shared {
    std::mutex mutex;
    // The reason from the latest reader run, stored after every read even when it is empty.
    std::string error;
};

// Lives for exactly one load: it is created in Begin and dropped in Verdict once the tracker has
// finished.
struct LoadFollowUp::Run {
    // The tracker's closing check compares the controller's values with the file's bytes under the
    // thread's catalogue. It keeps the differences in notTaken for the verdict text and passes
    // only when there are none.
    Run(DataManagerThread& t, const Clock& c, std::string p, std::string b)
        : thread(t), clock(c), path(std::move(p)), bytes(std::move(b)), tracker([this] {
              notTaken =
                  thread.WithCatalogue([this](ElementHead& h) { return ValuesNotTaken(h, bytes); });
              return notTaken.empty();
          }) {}

    DataManagerThread& thread;
    const Clock& clock;
    std::string path;
    std::string bytes;
    std::vector<CalibrationDifference> notTaken;
    LoadTracker tracker;
};

// The block is made once per object and outlives every Run, so hooks handed out earlier always
// find it.
LoadFollowUp::LoadFollowUp() : shared_(std::make_shared<Shared>()) {}
LoadFollowUp::~LoadFollowUp() = default;

LoadFileHook LoadFollowUp::Hook() {
    // The lambda holds its own copy of the shared_ptr, so the block stays alive for as long as the
    // worker thread keeps the hook.
    return [shared = shared_](const std::string& path, ElementHead& head,
                              const std::atomic<bool>& terminate) {
        LoadPlan plan = ReadCalibrationFile(path, head, terminate);
        std::lock_guard lock(shared->mutex);
        shared->error = plan.error;
        return plan;
    };
}

std::optional<LoadFollowUp::Told> LoadFollowUp::Begin(DataManagerThread& thread,
                                                      const Clock& linkClock, std::string path,
                                                      std::string bytes, LoadScope scope) {
    {
        std::lock_guard lock(shared_->mutex);
        // Cleared before the new run, so a reason from an earlier refused load is never shown for
        // this one.
        shared_->error.clear();
    }
    run_ = std::make_unique<Run>(thread, linkClock, std::move(path), std::move(bytes));
    // Start can finish the tracker at once, for example when the queue had no room, and Verdict
    // then gives the outcome immediately.
    return Verdict(run_->tracker.Start(thread, run_->path, scope));
}

std::optional<LoadProgress> LoadFollowUp::Progress() const {
    if (!run_) return std::nullopt;
    return run_->tracker.Progress();
}

// Without a run, notifications are ignored. Each one is stamped with the link clock's current time
// for the tracker.
std::optional<LoadFollowUp::Told> LoadFollowUp::Take(const Notification& n) {
    if (!run_) return std::nullopt;
    return Verdict(run_->tracker.Feed(n, run_->clock.NowMs()));
}

std::optional<LoadFollowUp::Told> LoadFollowUp::Update(bool tasksEnded) {
    if (!run_) return std::nullopt;
    return Verdict(run_->tracker.Update(tasksEnded, run_->clock.NowMs()));
}

std::optional<LoadFollowUp::Told> LoadFollowUp::Verdict(LoadState state) {
    Run& r = *run_;
    // Until the tracker has finished, the Run is kept and nothing is returned.
    if (!r.tracker.Finished()) return std::nullopt;
    Told told{Outcome::kLoaded, {}};
    switch (state) {
        case LoadState::kTaken:
            told.text = QStringLiteral(
                "The file was loaded: the controller holds every value "
                "of it.");
            break;
        case LoadState::kNotTaken:
            told = {Outcome::kNotTaken, NotTakenText(r.notTaken)};
            break;
        // The reader's reason is shown only when the tracker never started and a reason was left;
        // otherwise the text blames the full queue.
        case LoadState::kRefused: {
            std::lock_guard lock(shared_->mutex);
            told = {Outcome::kRefused,
                    QStringLiteral("The file was not loaded: %1")
                        .arg(r.tracker.Started() || shared_->error.empty()
                                 ? QStringLiteral("the controller's queue is full.")
                                 : FromWire(shared_->error))};
            break;
        }
        case LoadState::kTaskFailed: {
            // The failure reason is looked up as an element under the catalogue, and its trimmed
            // label is shown. With no such element or an empty label, the generic "stopped
            // answering" text is used.
            const QString value = r.thread.WithCatalogue([&r](ElementHead& h) {
                const Element* e = ElementOf(r.tracker.FailureReason(), h);
                return e != nullptr ? FromWire(Trim(e->Label())) : QString();
            });
            told = {Outcome::kFailed,
                    value.isEmpty()
                        ? QStringLiteral("The load did not complete: the controller stopped "
                                         "answering.")
                        : QStringLiteral("The load did not complete: \"%1\" was never read from "
                                         "the controller, so its record was not written.")
                              .arg(value)};
            break;
        }
        case LoadState::kLinkLost:
            told = {Outcome::kLinkLost,
                    r.tracker.Started()
                        ? QStringLiteral("The load did not complete: the link to the controller "
                                         "is lost.")
                        : QStringLiteral("The load did not start: the link to the controller is "
                                         "lost.")};
            break;
        case LoadState::kWaiting:
        case LoadState::kRunning:
            // A finished tracker in a waiting or running state gives no verdict and keeps the Run.
            return std::nullopt;
    }
    // What the load left queued must not run by surprise when the link comes back.
    if (told.outcome == Outcome::kFailed || told.outcome == Outcome::kLinkLost)
        r.thread.DiscardQueuedTasks();
    // The Run is dropped only here, so Active() turns false exactly when a verdict is returned.
    run_.reset();
    return told;
}

}  // namespace tvx::ui
