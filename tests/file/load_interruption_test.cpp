// A calibration load cut off at every request it makes, by a pulled cable and by a controller
// that restarts: the user is told "done" only when the controller holds the file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "sim/line_faults.h"
#include "sim_load_fixture.h"

namespace tvx {
namespace {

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

struct Tally {
    int runs = 0;
    int done = 0;
    int doneButDifferent = 0;
    long lastFailure = 0;  // the last request at which a cut made the load fail
    long firstDone = 0;    // the first request at which a cut still let the load be done
    std::map<std::string, int> failures;
};

class InterruptedLoadTest : public test::SimLoadTest {
  protected:
    void SetUp() override {
        SimLoadTest::SetUp();
        if (HasFatalFailure()) return;
        auto interruption = std::make_unique<Interruption>();
        interruption_ = interruption.get();
        controller_->AddFaultMode(std::move(interruption));
        // Values, rows and a table shortened: a reset that did not happen would leave its old
        // last rows under the new ones.
        const std::string one = "-------- START OF DATA COMPARTMENT - 1";
        file_ = test::WithLastField(saved_, "", "CO. NAME", "CUT TEST FUELS");
        file_ = test::WithLastField(file_, one, "L3 [L]", "4321");
        file_ = test::WithLastField(file_, "LEVEL. DATA", "2 ", "  9876.5");
        file_ = test::WithoutRowsFrom(file_, "LEVEL. DATA", 5);
        file_ = test::WithLastField(file_, "TEMP. DATA", "1 ", "     2.5");
        ASSERT_NE(file_, saved_);
        path_ = WriteFile("changed.tvx", file_);
    }

    void PrepareUncut() {
        interruption_->Disarm();
        Prepare();
    }

    void Sweep(Cut kind, long positions, long stride, Tally& tally, LoadScope scope) {
        for (long k = 1; k <= positions; k += stride) {
            SCOPED_TRACE((kind == Cut::kLine ? "line cut at request " : "power cut at request ") +
                         std::to_string(k));
            PrepareUncut();
            if (HasFatalFailure()) return;
            interruption_->Arm(k, kind);
            const test::Told told = Load(path_, file_, scope);
            ++tally.runs;
            if (told.done) {
                ++tally.done;
                if (tally.firstDone == 0) tally.firstDone = k;
                if (test::SettingsOf(*controller_) != loaded_) {
                    ++tally.doneButDifferent;
                    ADD_FAILURE() << "reported done, but the controller does not hold the file";
                }
            } else {
                ++tally.failures[told.why.substr(0, told.why.find(':'))];
                tally.lastFailure = k;
                EXPECT_NE(told.why, "timed out");
            }
        }
    }

    // An uninterrupted load first: it must be done, and it gives the number of requests a load
    // makes and the controller's memory after it. Then the load cut at every `stride`-th request.
    void SweepEvery(long stride, LoadScope scope = LoadScope::kWholeFile) {
        PrepareUncut();
        const long before = controller_->Stats().requests;
        const test::Told clean = Load(path_, file_, scope);
        ASSERT_TRUE(clean.done) << clean.why;
        const long positions = controller_->Stats().requests - before;
        loaded_ = test::SettingsOf(*controller_);
        ASSERT_NE(loaded_, original_);

        Tally line, power;
        Sweep(Cut::kLine, positions, stride, line, scope);
        Sweep(Cut::kPower, positions, stride, power, scope);
        Report("line cut", line);
        Report("power cut", power);
        EXPECT_EQ(line.doneButDifferent + power.doneButDifferent, 0);
        EXPECT_GT(power.done, 0);  // a restarted controller is taken back into the load
    }

    static void Report(const char* kind, const Tally& t) {
        std::printf(
            "%s: %d loads, %d reported done, %d done but different, last failure at "
            "request %ld, first done at request %ld;",
            kind, t.runs, t.done, t.doneButDifferent, t.lastFailure, t.firstDone);
        for (const auto& [why, count] : t.failures) std::printf(" %s %d,", why.c_str(), count);
        std::printf("\n");
    }

    Interruption* interruption_ = nullptr;
    std::string path_;
    std::string file_;
    test::ControllerSettings loaded_;  // as an uninterrupted load leaves the controller
};

// Each run costs the fake-clock time-outs of a lost link, which with sanitizers come to about a
// tenth of a second of real time: the suite samples every fifth position (resets, writes, both
// read-backs, sorts), a prime stride so that no one phase is favoured.
TEST_F(InterruptedLoadTest, IsReportedDoneOnlyWhenTheControllerHoldsTheFile) { SweepEvery(5); }

// A load of the changed records makes few requests: every position is tried.
TEST_F(InterruptedLoadTest, AChangedRecordsLoadIsReportedDoneOnlyWhenTheControllerHoldsTheFile) {
    SweepEvery(1, LoadScope::kChangedOnly);
}

// The same at every position; run on demand (--gtest_also_run_disabled_tests), some minutes.
TEST_F(InterruptedLoadTest,
       DISABLED_AtEveryPositionIsReportedDoneOnlyWhenTheControllerHoldsTheFile) {
    SweepEvery(1);
}

// The same bit flipped in two bytes of a write passes the XOR check byte: the controller stores
// the damaged warning levels and acknowledges them. The load is told done only after the
// read-back that follows the writes, and that read-back shows the damage.
TEST_F(InterruptedLoadTest, AWriteDamagedPastItsCheckByteIsToldAsNotTaken) {
    PrepareUncut();
    sim::RequestFilter warningLevels;
    warningLevels.command = 'S';
    warningLevels.block = 13;
    warningLevels.compartment = '1';
    warningLevels.times = 1;  // a second flip of the same bits would mend it
    sim::FlipSameBit::Where where;
    where.direction = sim::FlipSameBit::Direction::kRequests;
    where.bit = 3;
    where.first = 1;   // inside L2
    where.second = 5;  // inside L3
    controller_->AddFaultMode(std::make_unique<sim::FlipSameBit>(where, warningLevels));

    const test::Told told = Load(path_, file_);
    EXPECT_FALSE(told.done);
    EXPECT_EQ(told.why.rfind("values not taken:", 0), 0u) << told.why;
    EXPECT_NE(told.why.find("L3 [L]"), std::string::npos) << told.why;
}

}  // namespace
}  // namespace tvx
