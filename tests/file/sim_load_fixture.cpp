/*
 * Runs calibration-file loads against a simulated controller through the worker thread, and
 * records what the controller holds before and after. SetUp starts a thread whose load hook is
 * ReadCalibrationFile, snapshots the controller's writable settings into original_, reads
 * everything and keeps that read as the file text saved_. A test calls Prepare to put original_
 * back and re-read it, then Load, which drives a LoadMonitor through the start and the tasks and
 * turns each end state into a Told. readerError_ is filled on the worker thread inside the hook
 * and read by Load only after the refusal is seen.
 */
#include "sim_load_fixture.h"

#include <unistd.h>

#include <fstream>

#include "data/element_ids.h"
#include "file/calibration_diff.h"
#include "file/calibration_reader.h"
#include "file/calibration_writer.h"
#include "link/task_builders.h"
#include "support/small_controller.h"

namespace tvx::test {

namespace fs = std::filesystem;

// Keeps system and compartment settings that are present and writable. The compartment is an ASCII
// digit: with one compartment, last is '1', so compartment 0 and '1' are kept and '2' upward are
// skipped.
ControllerSettings SettingsOf(const sim::SimController& c) {
    ControllerSettings s;
    const auto last = static_cast<std::uint8_t>('0' + c.Config().compartments);
    for (const Element* e : c.Catalogue().Elements()) {
        if (e->Class() != cls::kSystemSetting && e->Class() != cls::kCompartmentSetting) continue;
        if (!e->Present() || e->ReadOnly() == readonly::kReadOnly || e->Compartment() > last)
            continue;
        // Column and row are in the key, so each table cell gets its own entry beside the table's
        // own value.
        s[{e->Identifier(), e->Compartment(), e->Column(), e->Row()}] =
            c.ElementBytes(e->Identifier(), e->Compartment(), e->Column(), e->Row());
    }
    return s;
}

void Restore(sim::SimController& c, const ControllerSettings& s) {
    for (const auto& [key, bytes] : s) {
        // An entry with no bytes is not written, so the controller keeps what it holds there.
        if (bytes.empty()) continue;
        const auto& [identifier, compartment, column, row] = key;
        c.SetElementBytes(static_cast<std::uint8_t>(identifier),
                          static_cast<std::uint8_t>(compartment), column, row, bytes);
    }
}

void SimLoadTest::SetUp() {
    controller_ = &AddController(0, test::SmallControllerConfig());
    test::ShortenTables(*controller_);
    StartLoadingThread();
    // StartLoadingThread's ASSERTs return only from that call, so SetUp must stop here itself on a
    // fatal failure.
    if (HasFatalFailure()) return;
    // The fixture's address keeps apart fixtures that run in one process.
    dir_ = fs::temp_directory_path() /
           // Tests run in parallel processes: the process id keeps their folders apart.
           ("tvx-load-" + std::to_string(::getpid()) + "-" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(dir_);
    // Taken straight from the simulator before any transfer, so it is the state Prepare later
    // restores.
    original_ = SettingsOf(*controller_);

    // The full read fills the catalogue, so the text built next holds the controller's values and
    // not blanks.
    ASSERT_EQ(Run([](ElementHead& h) { return FullReadTask(h); })->message, MSG_TRANSFER_DONE);
    saved_ = WithCatalogue([](ElementHead& h) { return BuildCalibrationText(h, "1.00"); });
}

void SimLoadTest::TearDown() { fs::remove_all(dir_); }

void SimLoadTest::StartLoadingThread() {
    Start(0,
          [this](const std::string& path, ElementHead& head, const std::atomic<bool>& terminate) {
              LoadPlan plan = ReadCalibrationFile(path, head, terminate);
              readerError_ = plan.error;
              return plan;
          });
    // A test may queue tasks only after both notices arrive: first the controller is found, then
    // the link is established.
    ASSERT_TRUE(Await(IsMessage(MSG_CONTROLLER_FOUND)));
    ASSERT_TRUE(Await(IsLinkState(LinkState::kEstablished)));
}

// Settling first leaves nothing queued when the old thread is dropped. Draining its notices keeps
// them from answering the new thread's Await calls.
void SimLoadTest::Reconnect() {
    Settle();
    thread_.reset();
    while (notes_.WaitFor([](const Notification&) { return true; }, std::chrono::milliseconds(0))) {
    }
    StartLoadingThread();
}

void SimLoadTest::Settle() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        while (notes_.WaitFor([](const Notification&) { return true; },
                              std::chrono::milliseconds(0))) {
        }
        // Online, not only in the mode: after a loss the thread enters the mode first and then
        // identifies the controller, and one identified as restarted has whatever was queued
        // meanwhile dropped (a read queued in that gap would never end).
        if (thread_->AllTasksEnded() && thread_->ModeEntered() && thread_->Online()) return;
        // The ASSERT returns from Settle on failure; the caller must check HasFatalFailure to stop
        // too.
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "the thread did not settle: " << thread_->QueuedTasks()
            << " tasks waiting, mode entered " << thread_->ModeEntered() << ", online "
            << thread_->Online();
        notes_.WaitFor([](const Notification&) { return true; }, std::chrono::milliseconds(20));
    }
}

void SimLoadTest::Prepare() {
    Settle();
    // As the thread believes it: a controller that restarted after a load's last request would
    // otherwise cost the next load its first request.
    controller_->SetCommunicationMode(true);
    // Restore runs while the thread is idle and online, and the full read after it makes the
    // catalogue match the restored controller.
    Restore(*controller_, original_);
    const auto read = Run([](ElementHead& h) { return FullReadTask(h); });
    ASSERT_TRUE(read);
    ASSERT_EQ(read->message, MSG_TRANSFER_DONE);
}

Told SimLoadTest::Load(const std::string& path, const std::string& fileText, LoadScope scope) {
    LoadWaitLimits limits;
    limits.patience = kPatience;
    limits.poll = std::chrono::milliseconds(20);
    std::vector<CalibrationDifference> notTaken;
    LoadMonitor monitor(
        *thread_, notes_, clock_,
        [&] {
            // The check records every difference in notTaken, which Load reports once the tasks
            // end; it counts as passed only when there is none.
            notTaken = WithCatalogue([&](ElementHead& h) { return ValuesNotTaken(h, fileText); });
            return notTaken.empty();
        },
        limits);
    const std::optional<LoadState> start = monitor.Start(path, scope);
    // No state within kPatience comes back as nullopt.
    if (!start) return {false, "timed out"};
    if (*start == LoadState::kRefused) return {false, "refused: " + readerError_};
    if (*start == LoadState::kLinkLost) return {false, "link lost before the load began"};
    const std::optional<LoadState> end = monitor.AwaitTasks();
    if (!end) return {false, "timed out"};
    if (*end == LoadState::kTaskFailed) {
        return {false, "task " + std::to_string(static_cast<int>(monitor.Tracker().FailedTask())) +
                           " failed"};
    }
    if (*end == LoadState::kLinkLost) return {false, "link lost"};
    if (notTaken.empty()) return {true, "done"};
    // Each difference adds key, controller text and file text: key K, controller "1", file "2" add
    // " K [1|2]".
    std::string why = "values not taken:";
    for (const CalibrationDifference& d : notTaken)
        why += " " + d.key + " [" + d.controllerText + "|" + d.fileText + "]";
    return {false, why};
}

std::string SimLoadTest::WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // Binary mode writes CR LF exactly as given. The temporary stream is closed at the end of the
    // statement, before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

}  // namespace tvx::test
