// A load of only the records that differ, against the simulated controller: what goes out on the
// line, and that it is told done only when the controller holds every value of the file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/block_table.h"
#include "data/element_ids.h"
#include "file/calibration_writer.h"
#include "file/load_plans.h"
#include "link/load_estimate.h"
#include "link/task_builders.h"
#include "sim/line_faults.h"
#include "sim_load_fixture.h"

namespace tvx {
namespace {

const std::string kOne = "-------- START OF DATA COMPARTMENT - 1";

// A request frame as the controller received it.
struct Frame {
    char command;
    int block;
    char compartment;
};

std::string Describe(const std::vector<Frame>& sets) {
    std::string text;
    for (const Frame& f : sets) {
        text += std::to_string(f.block) + (f.compartment == 0 ? '0' : f.compartment) + " ";
    }
    return text;
}

class QuickLoadTest : public test::SimLoadTest {
  protected:
    // The requests written from the `from`-th on.
    std::vector<Frame> FramesFrom(std::size_t from) {
        std::vector<Frame> frames;
        const auto writes = Writes();
        for (std::size_t i = from; i < writes.size(); ++i) {
            const auto& w = writes[i];
            if (w.size() >= 7 && (w[3] == 'S' || w[3] == 'Q'))
                frames.push_back({static_cast<char>(w[3]), w[4], static_cast<char>(w[5])});
        }
        return frames;
    }
    static std::vector<Frame> Sets(const std::vector<Frame>& frames) {
        std::vector<Frame> sets;
        for (const Frame& f : frames)
            if (f.command == 'S') sets.push_back(f);
        return sets;
    }
    // Queries before the first set: what the load read before it wrote. The link checks' probes
    // (the software version, a compartment's volume) are not counted.
    static int QueriesBeforeFirstSet(const std::vector<Frame>& frames) {
        int n = 0;
        for (const Frame& f : frames) {
            if (f.command == 'S') break;
            if (f.block != block::kSoftware && f.block != block::kVolume) ++n;
        }
        return n;
    }
};

struct QuickCase {
    const char* name;
    std::function<std::string(const std::string& saved)> edit;
    // The set requests in order, as "block compartment" ("30 " is block 3 of the system).
    const char* sets;
};

class QuickLoadCases : public QuickLoadTest, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(QuickLoadCases, WritesOnlyWhatDiffersAndIsDoneWhenTheControllerHoldsTheFile) {
    const QuickCase& c = GetParam();
    Prepare();
    const std::string file = c.edit(saved_);
    const std::string path = WriteFile("quick.tvx", file);
    const std::size_t before = Writes().size();
    const test::Told told = Load(path, file, LoadScope::kChangedOnly);
    EXPECT_TRUE(told.done) << told.why;
    EXPECT_EQ(Describe(Sets(FramesFrom(before))), c.sets);
    // The values were read a moment ago and nothing was written since: no read first.
    EXPECT_EQ(QueriesBeforeFirstSet(FramesFrom(before)), 0);
    // The controller holds what a load of the whole file leaves in it.
    const test::ControllerSettings quick = test::SettingsOf(*controller_);
    Prepare();
    ASSERT_TRUE(Load(path, file).done);
    EXPECT_EQ(quick, test::SettingsOf(*controller_));
}

INSTANTIATE_TEST_SUITE_P(
    Files, QuickLoadCases,
    ::testing::Values(QuickCase{"NothingChanged", [](const std::string& s) { return s; }, ""},
                      QuickCase{"OneValue",
                                [](const std::string& s) {
                                    return test::WithLastField(s, "", "CO. NAME", "QUICK FUELS");
                                },
                                "30 "},
                      QuickCase{"ValuesOfTheSystemAndACompartment",
                                [](const std::string& s) {
                                    std::string f =
                                        test::WithLastField(s, "", "CO. NAME", "QUICK FUELS");
                                    f = test::WithLastField(f, kOne, "L3 [L]", "4321");
                                    return test::WithLastField(f, kOne, "DATUM MOV.[mm]", "123");
                                },
                                "30 61 131 "},
                      // Cleared, every row written, sorted, and the warning levels written once
                      // more after the sort; the thermal drift table, unchanged, is left alone.
                      QuickCase{"ATableRow",
                                [](const std::string& s) {
                                    return test::WithLastField(s, "LEVEL. DATA", "2 ", "  9876.5");
                                },
                                "171 111 111 111 111 111 111 181 131 "},
                      QuickCase{"ATableShortened",
                                [](const std::string& s) {
                                    return test::WithoutRowsFrom(s, "LEVEL. DATA", 5);
                                },
                                "171 111 111 111 111 181 131 "}),
    [](const ::testing::TestParamInfo<QuickCase>& info) { return std::string(info.param.name); });

// The durations a technician is offered, against the time each load then takes on the line
// (the simulated controller paced at 9600 baud, on the link's clock).
// Disabled: the time taken is counted from before the load is queued, so the idle worker's
// link checks ahead of it are counted too and the check fails at random (three runs in four
// on a loaded machine). The file-load benchmark compares estimate and time on a paced line.
TEST_F(QuickLoadTest, DISABLED_EstimatesComeCloseToTheTimeOnTheLine) {
    for (const LoadScope scope : {LoadScope::kWholeFile, LoadScope::kChangedOnly}) {
        SCOPED_TRACE(scope == LoadScope::kWholeFile ? "whole file" : "changed records");
        Prepare();
        std::string file = test::WithLastField(saved_, "", "CO. NAME", "QUICK FUELS");
        file = test::WithLastField(file, "LEVEL. DATA", "2 ", "  9876.5");
        const std::string path = WriteFile("quick.tvx", file);
        const std::int64_t estimate = WithCatalogue([&](ElementHead& h) {
            const LoadPlans plans = PlanLoads(h, file);
            TCommandList table;
            FillBlockTable(table);
            return EstimateLoadMs(
                scope == LoadScope::kWholeFile ? plans.wholeFile : plans.changedOnly, h, table,
                LinkFiguresOf(*thread_));
        });
        const std::size_t from = notes_.All().size();
        const std::int64_t start = clock_.NowMs();
        ASSERT_TRUE(Load(path, file, scope).done);
        // The load ends with its last task; the idle worker's link checks after it do not count.
        std::int64_t lastFrameMs = start, end = start;
        const std::vector<Notification> all = notes_.All();
        for (std::size_t i = from; i < all.size(); ++i) {
            if (all[i].message == MSG_FRAME_EVENT)
                lastFrameMs = static_cast<std::int64_t>(all[i].wParam);
            if (Is(all[i], ProgressKind::kEnd)) end = lastFrameMs;
        }
        const double taken = static_cast<double>(end - start);
        EXPECT_NEAR(static_cast<double>(estimate), taken, 0.25 * taken);
    }
}

// After a write the catalogue may not hold what the controller holds: the load reads first.
TEST_F(QuickLoadTest, ReadsEverythingFirstWhenSomethingWasWrittenSinceTheRead) {
    Prepare();
    const auto written = Run([](ElementHead& h) {
        Task t(TaskKind::kWrite);
        t.AddElement(h.Find(id::kCompanyName, 0));
        return t;
    });
    ASSERT_TRUE(written && written->message == MSG_TRANSFER_DONE);
    EXPECT_FALSE(thread_->ValuesCurrent());

    // Behind the thread's back, as another program or the controller's keypad would.
    controller_->SetElementBytes(id::kWarningLevelFirst + 1, '1', 0, 0, {0x45, 0x1C, 0x40, 0});
    const std::string file = saved_;
    const std::string path = WriteFile("quick.tvx", file);
    const std::size_t before = Writes().size();
    const test::Told told = Load(path, file, LoadScope::kChangedOnly);
    EXPECT_TRUE(told.done) << told.why;
    EXPECT_GT(QueriesBeforeFirstSet(FramesFrom(before)), 10);
    EXPECT_EQ(Describe(Sets(FramesFrom(before))), "131 ");
    EXPECT_EQ(test::SettingsOf(*controller_), original_);
}

// A line that goes dead in the middle of the writes is never told done.
TEST_F(QuickLoadTest, ALinkLostMidwayEndsTheLoadAsFailed) {
    Prepare();
    std::string file = test::WithLastField(saved_, "", "CO. NAME", "QUICK FUELS");
    file = test::WithLastField(file, "LEVEL. DATA", "2 ", "  9876.5");
    const std::string path = WriteFile("quick.tvx", file);
    // The table has been cleared by then: the controller holds neither its old rows nor the
    // file's.
    controller_->AddFaultMode(std::make_unique<sim::SilentFromBlock>(11));
    const test::Told told = Load(path, file, LoadScope::kChangedOnly);
    EXPECT_FALSE(told.done);
    EXPECT_TRUE(told.why == "link lost" || told.why.rfind("task ", 0) == 0) << told.why;
}

// The same bit flipped in two bytes of the one write passes the XOR check byte: the controller
// acknowledges damaged warning levels, and only the read-back of the record shows it.
TEST_F(QuickLoadTest, AWriteDamagedPastItsCheckByteIsToldAsNotTaken) {
    Prepare();
    const std::string file = test::WithLastField(saved_, kOne, "L3 [L]", "4321");
    const std::string path = WriteFile("quick.tvx", file);
    sim::RequestFilter warningLevels;
    warningLevels.command = 'S';
    warningLevels.block = 13;
    sim::FlipSameBit::Where where;
    where.direction = sim::FlipSameBit::Direction::kRequests;
    where.bit = 3;
    where.first = 1;   // inside L2
    where.second = 5;  // inside L3
    controller_->AddFaultMode(std::make_unique<sim::FlipSameBit>(where, warningLevels));
    const test::Told told = Load(path, file, LoadScope::kChangedOnly);
    EXPECT_FALSE(told.done);
    EXPECT_NE(told.why.find("L3 [L]"), std::string::npos) << told.why;
}

}  // namespace
}  // namespace tvx
