/*
 * Tests for LoadTracker, which follows a file load from the notifications it is fed and from looks
 * at the thread's all-tasks-ended flag, each with a time. From these it settles a LoadState. Its
 * callback compares the values read back and is called once, when the tasks have ended. It also
 * folds task and step notifications into one progress count with a named phase. Once a state is
 * final, later input leaves it unchanged.
 */
#include "link/load_tracker.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tvx {
namespace {

// This is how long the link may stay down before a load counts as lost. The cases look just past
// it, at 1001 ms.
constexpr std::int64_t kLinkDownMs = 1000;

// One step of a load as the window sees it: a notification at a time, or a look between
// notifications with the thread's "every task ended".
struct Step {
    std::optional<Notification> note;
    bool tasksEnded = false;
    std::int64_t atMs = 0;
};
// Note feeds a notification at a time, and Look reports the all-tasks-ended flag at a time.
Step Note(Notification n, std::int64_t atMs = 0) { return {n, false, atMs}; }
Step Look(bool tasksEnded, std::int64_t atMs = 0) { return {std::nullopt, tasksEnded, atMs}; }

const Notification kLoaded = FileLoadedNote(true);
const Notification kDown = LinkStateNote(LinkState::kFailed);
const Notification kUp = LinkStateNote(LinkState::kEstablished);

// A loss counts only if no kUp follows within kLinkDownMs. Down at 0 and up at 500 is ridden
// through. Down at 0 with a look at 1001 is kLinkLost, unless that look already reports every task
// ended.
TEST(LoadTrackerTest, DecidesEachLoadAsTheCommandLineDoes) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool valuesTaken;
        LoadState expected;
    } cases[] = {
        {"nothing yet", {Look(false), Note(kUp)}, true, LoadState::kWaiting},
        {"tasks still run", {Note(kLoaded), Look(false)}, true, LoadState::kRunning},
        {"done, values held", {Note(kLoaded), Look(true)}, true, LoadState::kTaken},
        {"done, values not held", {Note(kLoaded), Look(true)}, false, LoadState::kNotTaken},
        {"reader refused", {Note(FileLoadedNote(false)), Look(true)}, true, LoadState::kRefused},
        {"a failure before the load is not the load's",
         {Note(TransferFailedNote(TaskKind::kRead)), Note(kLoaded), Look(true)},
         true,
         LoadState::kTaken},
        {"a failed task ends it, whatever follows",
         {Note(kLoaded), Note(TransferFailedNote(TaskKind::kWriteAndReread)), Look(true)},
         true,
         LoadState::kTaskFailed},
        {"link down too long before the reader ran",
         {Note(kDown, 0), Look(false, kLinkDownMs + 1)},
         true,
         LoadState::kLinkLost},
        {"a brief loss is ridden through",
         {Note(kDown, 0), Note(kUp, 500), Look(false, kLinkDownMs + 1), Note(kLoaded), Look(true)},
         true,
         LoadState::kTaken},
        {"link down too long while the tasks run",
         {Note(kLoaded), Note(kDown, 0), Look(false, 0), Look(false, kLinkDownMs + 1)},
         true,
         LoadState::kLinkLost},
        {"tasks that ended win over a link that went down after",
         {Note(kLoaded), Note(kDown, 0), Look(false, 0), Look(true, kLinkDownMs + 1)},
         true,
         LoadState::kTaken},
    };
    // Each case gets a fresh tracker whose callback counts its calls and returns the case's
    // valuesTaken.
    for (const Case& c : cases) {
        int checks = 0;
        LoadTracker tracker(
            [&] {
                ++checks;
                return c.valuesTaken;
            },
            kLinkDownMs);
        LoadState state = tracker.State();
        for (const Step& s : c.steps)
            state = s.note ? tracker.Feed(*s.note, s.atMs) : tracker.Update(s.tasksEnded, s.atMs);
        EXPECT_EQ(state, c.expected) << c.what;
        EXPECT_EQ(tracker.State(), state) << c.what;
        // Only kTaken and kNotTaken depend on the read-back, so only they may have called the
        // callback.
        const bool done = state == LoadState::kTaken || state == LoadState::kNotTaken;
        EXPECT_EQ(checks, done ? 1 : 0) << c.what << ": the read-back is compared once, at the end";
    }
}

// The notifications of a whole-file load that reads first: the phase each names, and one count
// of steps from the load task's start to its end.
TEST(LoadTrackerTest, FollowsTheLoadAsOneProgressThroughItsPhases) {
    // A task note carries its TaskKind as its value. The first command list after the load is the
    // resets and a later one the sorts, while a read after the writes is the check.
    auto task = [](TaskKind kind) {
        return ProgressNote(ProgressKind::kTask, static_cast<std::intptr_t>(kind));
    };
    const Notification step = ProgressNote(ProgressKind::kStep);
    struct Expect {
        Notification note;
        LoadPhase phase;
        int done;
    } steps[] = {
        // Work queued before the load is not counted.
        {task(TaskKind::kRead), LoadPhase::kWaiting, 0},
        {step, LoadPhase::kWaiting, 0},
        {FileTaskNote(), LoadPhase::kReading, 0},
        {ProgressNote(ProgressKind::kBegin, 5), LoadPhase::kReading, 0},
        {step, LoadPhase::kReading, 1},
        {step, LoadPhase::kReading, 2},
        {ProgressNote(ProgressKind::kEnd), LoadPhase::kReading, 2},
        {kLoaded, LoadPhase::kReading, 2},
        {task(TaskKind::kCommandList), LoadPhase::kResets, 2},
        {ProgressNote(ProgressKind::kBegin, 1), LoadPhase::kResets, 2},
        {step, LoadPhase::kResets, 3},
        {task(TaskKind::kWriteAndReread), LoadPhase::kWrites, 3},
        {ProgressNote(ProgressKind::kBegin, 2), LoadPhase::kWrites, 3},
        {step, LoadPhase::kWrites, 4},
        {task(TaskKind::kCommandList), LoadPhase::kSorts, 4},
        {step, LoadPhase::kSorts, 5},
        {task(TaskKind::kWriteAndReread), LoadPhase::kWrites, 5},
        {task(TaskKind::kRead), LoadPhase::kCheck, 5},
        {ProgressNote(ProgressKind::kBegin, 40), LoadPhase::kCheck, 5},
        {step, LoadPhase::kCheck, 6},
    };
    // Steps count only once the file task note has come, so done climbs from 0 to 6 and total
    // never falls below it.
    LoadTracker tracker([] { return true; }, kLinkDownMs);
    for (const Expect& e : steps) {
        tracker.Feed(e.note, 0);
        const LoadProgress p = tracker.Progress();
        EXPECT_EQ(p.phase, e.phase) << "at step " << (&e - steps);
        EXPECT_EQ(p.done, e.done) << "at step " << (&e - steps);
        EXPECT_GE(p.total, p.done) << "at step " << (&e - steps);
    }
    EXPECT_STREQ(PhaseText(LoadPhase::kCheck), "Checking by reading back");
}

TEST(LoadTrackerTest, AFailedTaskKeepsItsKindAndTheValueNobodyGave) {
    // Without a link-down time, the tracker's default one applies.
    LoadTracker tracker([] { return true; });
    tracker.Feed(kLoaded, 0);
    EXPECT_TRUE(tracker.Started());
    // The note's second field, 6, reads as kWriteAndReread, and its third, 0x1234, is kept as the
    // failure reason.
    const Notification failed = {MSG_TRANSFER_FAILED, 6, 0x1234};
    EXPECT_EQ(tracker.Feed(failed, 0), LoadState::kTaskFailed);
    EXPECT_TRUE(tracker.Finished());
    EXPECT_EQ(tracker.FailedTask(), TaskKind::kWriteAndReread);
    EXPECT_EQ(tracker.FailureReason(), 0x1234);
    // Nothing after the end changes it.
    EXPECT_EQ(tracker.Feed(FileLoadedNote(false), 0), LoadState::kTaskFailed);
    EXPECT_EQ(tracker.Update(true, 0), LoadState::kTaskFailed);
}

}  // namespace
}  // namespace tvx
