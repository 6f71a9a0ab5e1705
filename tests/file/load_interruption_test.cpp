// A calibration load cut off at every request it makes, by a pulled cable and by a controller
// that restarts: the user is told "done" only when the controller holds the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "calibration_diff.h"
#include "calibration_reader.h"
#include "calibration_writer.h"
#include "element_ids.h"
#include "load_tasks.h"
#include "sim_link_fixture.h"
#include "task_builders.h"

namespace tvx {
namespace {

namespace fs = std::filesystem;

enum class Cut {
    kLine,   // the line goes dead at the request and stays dead (a pulled cable)
    kPower,  // the controller answers the request, then restarts (a power cut)
};

// Strikes at the k-th request the controller receives after it is armed.
class Interruption final : public sim::FaultMode {
  public:
    std::string_view Name() const override { return "interruption"; }
    void Arm(long at, Cut kind) {
        kind_ = kind;
        seen_ = 0;
        at_ = at;
    }
    void Disarm() { at_ = 0; }
    bool Admit(const sim::Request&, sim::FaultContext&) override {
        if (at_ <= 0) return true;
        return !(++seen_ >= at_ && kind_ == Cut::kLine);
    }
    void Shape(const sim::Request&, sim::Reply& reply, sim::FaultContext&) override {
        if (at_ > 0 && kind_ == Cut::kPower && seen_ == at_) reply.powerCut = true;
    }

  private:
    std::atomic<long> at_{0};
    std::atomic<long> seen_{0};
    std::atomic<Cut> kind_{Cut::kLine};
};

// The controller's settings as it holds them, by element (identifier, compartment, column,
// row): every writable value and table cell of the compartments in use. A cell of a row not in
// use holds nothing.
using Settings = std::map<std::tuple<int, int, int, int>, std::vector<std::uint8_t>>;

Settings SettingsOf(const sim::SimController& c) {
    Settings s;
    const auto last = static_cast<std::uint8_t>('0' + c.Config().compartments);
    for (const Element* e : c.Catalogue().Elements()) {
        if (e->Class() != cls::kSystemSetting && e->Class() != cls::kCompartmentSetting) continue;
        if (!e->Present() || e->ReadOnly() == readonly::kReadOnly || e->Compartment() > last)
            continue;
        s[{e->Identifier(), e->Compartment(), e->Column(), e->Row()}] =
            c.ElementBytes(e->Identifier(), e->Compartment(), e->Column(), e->Row());
    }
    return s;
}

// Puts settings back; a table's header (row 0) comes first in the map and sets its rows in use.
void Restore(sim::SimController& c, const Settings& s) {
    for (const auto& [key, bytes] : s) {
        if (bytes.empty()) continue;
        const auto& [identifier, compartment, column, row] = key;
        c.SetElementBytes(static_cast<std::uint8_t>(identifier),
                          static_cast<std::uint8_t>(compartment), column, row, bytes);
    }
}

// Removes the rows from `first` on of the table whose head starts with `head`.
std::string WithoutRowsFrom(std::string text, const std::string& head, int first) {
    const std::size_t table = text.find("\r\n" + head);
    EXPECT_NE(table, std::string::npos) << head;
    const std::size_t from = text.find("\r\n" + std::to_string(first) + " ", table);
    const std::size_t end = text.find("\r\n\r\n", table);
    EXPECT_LT(from, end);
    return text.erase(from, end - from);
}

// Replaces the last field of the line that starts with `start`, searched from `after`.
std::string WithLastField(std::string text, const std::string& after, const std::string& start,
                          const std::string& field) {
    const std::size_t line = text.find("\r\n" + start, text.find(after)) + 2;
    const std::size_t end = text.find("\r\n", line);
    const std::size_t tab = text.rfind('\t', end);
    EXPECT_GT(tab, line) << start;
    return text.replace(tab + 1, end - tab - 1, field);
}

// What the user is told at the end of a load.
struct Told {
    bool done = false;
    std::string why;  // "done", or the failure
};

struct Tally {
    int runs = 0;
    int done = 0;
    int doneButDifferent = 0;
    std::map<std::string, int> failures;
};

class InterruptedLoadTest : public test::SimLinkTest {
  protected:
    void SetUp() override {
        sim::SimConfig config;
        config.compartments = 1;
        controller_ = &AddController(0, config);
        // Short tables keep the load to a few hundred requests.
        controller_->SetElementBytes(id::kLevelTable, '1', 0, 0, {6});
        controller_->SetElementBytes(id::kThermalDrift, '1', 0, 0, {3});
        controller_->SetElementBytes(id::kProductList, 0, 0, 0, {2});
        auto interruption = std::make_unique<Interruption>();
        interruption_ = interruption.get();
        controller_->AddFaultMode(std::move(interruption));
        Start(0, [this](const std::string& path, ElementHead& head,
                        const std::atomic<bool>& terminate) {
            LoadPlan plan = ReadCalibrationFile(path, head, terminate);
            readerError_ = plan.error;
            return plan;
        });
        ASSERT_TRUE(Await(IsMessage(MSG_CONTROLLER_FOUND)));
        ASSERT_TRUE(Await(IsLinkState(2)));
        dir_ = fs::temp_directory_path() /
               // Tests run in parallel processes: the process id keeps their folders apart.
               ("tvx-cut-" + std::to_string(::getpid()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(dir_);
        original_ = SettingsOf(*controller_);

        ASSERT_EQ(Run([](ElementHead& h) { return FullReadTask(h); })->message, MSG_TRANSFER_DONE);
        const std::string saved =
            WithCatalogue([](ElementHead& h) { return BuildCalibrationText(h, "1.00"); });
        // Values, rows and a table shortened: a reset that did not happen would leave its old
        // last rows under the new ones.
        const std::string one = "-------- START OF DATA COMPARTMENT - 1";
        file_ = WithLastField(saved, "", "CO. NAME", "CUT TEST FUELS");
        file_ = WithLastField(file_, one, "L3 [L]", "4321");
        file_ = WithLastField(file_, "LEVEL. DATA", "2 ", "  9876.5");
        file_ = WithoutRowsFrom(file_, "LEVEL. DATA", 5);
        file_ = WithLastField(file_, "TEMP. DATA", "1 ", "     2.5");
        ASSERT_NE(file_, saved);
        path_ = dir_ / "changed.tvx";
        std::ofstream(path_, std::ios::binary) << file_;
    }
    void TearDown() override { fs::remove_all(dir_); }

    static LoadWaitLimits Limits() {
        LoadWaitLimits limits;
        limits.patience = kPatience;
        limits.poll = std::chrono::milliseconds(20);
        return limits;
    }

    // Lets the thread finish what is queued and get the link back, and forgets what it posted.
    void Settle() {
        interruption_->Disarm();
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            while (notes_.WaitFor([](const Notification&) { return true; },
                                  std::chrono::milliseconds(0))) {
            }
            if (thread_->QueuedTasks() == 0 && thread_->State() == task::kIdle &&
                thread_->ModeEntered())
                return;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "the thread did not settle: state " << int(thread_->State()) << ", "
                << thread_->QueuedTasks() << " tasks waiting, mode entered "
                << thread_->ModeEntered();
            notes_.WaitFor([](const Notification&) { return true; },
                           std::chrono::milliseconds(20));
        }
    }

    // The controller as it was, read by the thread as a technician's load begins.
    void Prepare() {
        Settle();
        // As the thread believes it: a controller that restarted after the load's last request
        // would otherwise cost the next run its first request.
        controller_->SetCommunicationMode(true);
        Restore(*controller_, original_);
        const auto read = Run([](ElementHead& h) { return FullReadTask(h); });
        ASSERT_TRUE(read);
        ASSERT_EQ(read->message, MSG_TRANSFER_DONE);
    }

    // The load as the command line runs it, and what it tells the user.
    Told Load() {
        LoadMonitor monitor(*thread_, notes_, clock_, Limits());
        switch (monitor.Start(path_.string())) {
            case LoadStart::kQueued:
                break;
            case LoadStart::kRefused:
                return {false, "refused: " + readerError_};
            case LoadStart::kLinkLost:
                return {false, "link lost before the load began"};
            case LoadStart::kNotStarted:
                return {false, "timed out"};
        }
        const TasksOutcome tasks = monitor.AwaitTasks();
        switch (tasks.end) {
            case TasksEnd::kDone:
                break;
            case TasksEnd::kTaskFailed:
                return {false, "task " + std::to_string(tasks.failedKind) + " failed"};
            case TasksEnd::kLinkLost:
                return {false, "link lost"};
            case TasksEnd::kTimedOut:
                return {false, "timed out"};
        }
        const std::vector<CalibrationDifference> notTaken =
            WithCatalogue([&](ElementHead& h) { return ValuesNotTaken(h, file_); });
        if (notTaken.empty()) return {true, "done"};
        std::string why = "values not taken:";
        for (const CalibrationDifference& d : notTaken)
            why += " " + d.key + " [" + d.controllerText + "|" + d.fileText + "]";
        return {false, why};
    }

    void Sweep(Cut kind, long positions, long stride, Tally& tally) {
        for (long k = 1; k <= positions; k += stride) {
            SCOPED_TRACE((kind == Cut::kLine ? "line cut at request " : "power cut at request ") +
                         std::to_string(k));
            Prepare();
            if (HasFatalFailure()) return;
            interruption_->Arm(k, kind);
            const Told told = Load();
            ++tally.runs;
            if (told.done) {
                ++tally.done;
                if (SettingsOf(*controller_) != loaded_) {
                    ++tally.doneButDifferent;
                    ADD_FAILURE() << "reported done, but the controller does not hold the file";
                }
            } else {
                ++tally.failures[told.why.substr(0, told.why.find(':'))];
                EXPECT_NE(told.why, "timed out");
            }
        }
    }

    // An uninterrupted load first: it must be done, and it gives the number of requests a load
    // makes and the controller's memory after it. Then the load cut at every `stride`-th request.
    void SweepEvery(long stride) {
        Prepare();
        const long before = controller_->Stats().requests;
        const Told clean = Load();
        ASSERT_TRUE(clean.done) << clean.why;
        const long positions = controller_->Stats().requests - before;
        loaded_ = SettingsOf(*controller_);
        ASSERT_NE(loaded_, original_);

        Tally line, power;
        Sweep(Cut::kLine, positions, stride, line);
        Sweep(Cut::kPower, positions, stride, power);
        Report("line cut", line);
        Report("power cut", power);
        EXPECT_EQ(line.doneButDifferent + power.doneButDifferent, 0);
        EXPECT_GT(power.done, 0);  // a restarted controller is taken back into the load
    }

    static void Report(const char* kind, const Tally& t) {
        std::printf("%s: %d loads, %d reported done, %d done but different;", kind, t.runs, t.done,
                    t.doneButDifferent);
        for (const auto& [why, count] : t.failures) std::printf(" %s %d,", why.c_str(), count);
        std::printf("\n");
    }

    sim::SimController* controller_ = nullptr;
    Interruption* interruption_ = nullptr;
    fs::path dir_;
    fs::path path_;
    std::string file_;
    Settings original_;
    Settings loaded_;          // as an uninterrupted load leaves the controller
    std::string readerError_;  // written by the thread before it posts the reader's verdict
};

// Each run costs the fake-clock time-outs of a lost link, which with sanitizers come to about
// half a second of real time: the suite samples positions spread over the whole load (resets,
// writes, both read-backs, sorts), a prime stride so that no one phase is favoured.
TEST_F(InterruptedLoadTest, IsReportedDoneOnlyWhenTheControllerHoldsTheFile) { SweepEvery(97); }

// The same at every position; run on demand (--gtest_also_run_disabled_tests), some minutes.
TEST_F(InterruptedLoadTest,
       DISABLED_AtEveryPositionIsReportedDoneOnlyWhenTheControllerHoldsTheFile) {
    SweepEvery(1);
}

}  // namespace
}  // namespace tvx
