// Writes through the worker thread while the line misbehaves: a write reported done has reached
// the controller, value for value; an answer that belongs to an earlier request never stands in
// for the acknowledgement of a write that was lost.
#include <gtest/gtest.h>

#include "data/block_table.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "link/task_builders.h"
#include "link/timing.h"
#include "link_outcome.h"
#include "sim/line_faults.h"
#include "support/sim_link_fixture.h"
#include "support/warning_levels.h"

namespace tvx {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::RequestFilter;

constexpr std::uint8_t kQ = 0x51;
constexpr std::uint8_t kS = 0x53;
// Later than the link waits for an answer and asks again, sooner than the link check after a failed
// exchange gives the controller up. A controller that answers later still is taken for a silent
// one: its task fails and says so.
constexpr int kLate = 5000;

RequestFilter Matching(std::uint8_t command, int block, std::uint8_t compartment, long times) {
    RequestFilter f;
    f.command = command;
    f.block = block;
    f.compartment = compartment;
    f.times = times;
    return f;
}

// Loses the first set of one table row.
class LoseRowWrite final : public sim::FaultMode {
  public:
    LoseRowWrite(int block, std::uint8_t compartment, int row)
        : block_(block), compartment_(compartment), row_(row) {}
    std::string_view Name() const override { return "lose-row-write"; }
    bool Admit(const sim::Request& r, sim::FaultContext&) override {
        if (done_ || r.command != kS || r.block != block_ || r.compartment != compartment_ ||
            r.payload.empty() || r.payload[0] != row_)
            return true;
        done_ = true;
        return false;
    }

  private:
    int block_;
    std::uint8_t compartment_;
    int row_;
    bool done_ = false;
};

class WriteUnderFault : public test::SimLinkTest {
  protected:
    void SetUp() override {
        sim::SimConfig config;
        config.compartments = 4;
        controller_ = &AddController(0, config);
        StartAndConnect(0);
        const auto read = Run([](ElementHead& h) { return FullReadTask(h); });
        ASSERT_TRUE(read);
        ASSERT_EQ(read->message, MSG_TRANSFER_DONE);
    }

    // L2 and L3 of compartment 2 (one record of block 13), set and held as the window's apply
    // does.
    static Task WarningLevels(ElementHead& h, TaskKind kind = TaskKind::kWrite) {
        Task t(kind);
        t.AddElement(test::EditWarningLevels(h).first);
        return t;
    }
    bool ControllerHoldsTheWarningLevels() const {
        return controller_->ElementReal(id::kWarningLevelFirst, '2') == test::kEditedL2 &&
               controller_->ElementReal(id::kWarningLevelFirst + 1, '2') == test::kEditedL3;
    }

    // Every row of compartment 1's level table with a new volume, one write per row.
    Task LevelTableRows(ElementHead& h) {
        Task t(TaskKind::kWrite);
        rows_ = h.RowCount(id::kLevelTable, '1');
        for (int r = 1; r <= rows_; ++r) {
            Element* volume = h.Find(id::kLevelTable, '1', 2, r);
            SetFromText(*volume, std::to_string(1000 + 7 * r));
            volume->SetHeld(true);
            t.AddElement(h.Find(id::kLevelTable, '1', 0, r));
        }
        return t;
    }
    // Rows whose volume at the controller is not the one written.
    std::vector<int> RowsNotWritten() {
        std::vector<int> wrong;
        for (int r = 1; r <= rows_; ++r) {
            const auto v = controller_->ElementBytes(id::kLevelTable, '1', 2, r);
            const Bytes expected = WithCatalogue([r](ElementHead& h) {
                const Element* e = h.Find(id::kLevelTable, '1', 2, r);
                return Bytes(e->Data(), e->Data() + e->Length());
            });
            if (v != expected) wrong.push_back(r);
        }
        return wrong;
    }

    sim::SimController* controller_ = nullptr;
    int rows_ = 0;
};

TEST_F(WriteUnderFault, LateAcknowledgementIsWaitedOutAndTheWriteDone) {
    controller_->AddFaultMode(std::make_unique<sim::LateAnswers>(kLate, Matching(kS, 13, '2', 1)));
    const auto end = Run([](ElementHead& h) { return WarningLevels(h); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    EXPECT_TRUE(ControllerHoldsTheWarningLevels());
}

TEST_F(WriteUnderFault, StaleAnswerOfATimedOutQueryDoesNotAcknowledgeALostWrite) {
    // The query's answer comes 5 s late, while the write of the same record waits; the write
    // itself never reaches the controller the first time.
    controller_->AddFaultMode(std::make_unique<sim::LateAnswers>(kLate, Matching(kQ, 13, '2', 1)));
    controller_->AddFaultMode(std::make_unique<sim::LoseRequests>(1.0, Matching(kS, 13, '2', 1)));
    const auto read = Run([](ElementHead& h) {
        Task t(TaskKind::kRead);
        t.AddElement(h.Find(id::kWarningLevelFirst, '2'));
        return t;
    });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->message, MSG_TRANSFER_DONE);
    const auto end = Run([](ElementHead& h) { return WarningLevels(h); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    EXPECT_TRUE(ControllerHoldsTheWarningLevels())
        << "a write reported done that the controller never took";
    EXPECT_GE(thread_->Counters().lateAnswers.load(), 1u);
}

TEST_F(WriteUnderFault, DuplicateRowAcknowledgementDoesNotStandInForALostRow) {
    controller_->AddFaultMode(
        // The copy comes whole while the link pauses between two writes.
        std::make_unique<sim::DuplicateAnswers>(Matching(kS, block::kLevelTable, '1', -1), 40));
    controller_->AddFaultMode(std::make_unique<LoseRowWrite>(block::kLevelTable, '1', 2));
    const auto end = Run([this](ElementHead& h) { return LevelTableRows(h); });
    ASSERT_TRUE(end);
    ASSERT_GE(rows_, 3);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    EXPECT_EQ(RowsNotWritten(), std::vector<int>{});
}

TEST_F(WriteUnderFault, LateRowAcknowledgementDoesNotStandInForTheNextRow) {
    // Row 1's answer comes after the time-out, while row 1 is written again and row 2 waits;
    // row 2's first write is lost.
    controller_->AddFaultMode(std::make_unique<sim::OnlyFor>(
        Matching(kS, block::kLevelTable, '1', 1), std::make_unique<sim::DelayAnswers>(kLate)));
    controller_->AddFaultMode(std::make_unique<LoseRowWrite>(block::kLevelTable, '1', 2));
    const auto end = Run([this](ElementHead& h) { return LevelTableRows(h); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    EXPECT_EQ(RowsNotWritten(), std::vector<int>{});
}

TEST_F(WriteUnderFault, PulledCableFailsTheWriteAndTheEditStaysHeld) {
    controller_->AddFaultMode(std::make_unique<sim::SilentFromBlock>(13));
    const std::size_t from = notes_.All().size();
    const auto end = Run([](ElementHead& h) { return WarningLevels(h); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_FAILED);
    EXPECT_EQ(FailedTaskOf(*end), TaskKind::kWrite);
    EXPECT_GE(test::LinkFailures(notes_.All(), from), 1);
    EXPECT_FALSE(ControllerHoldsTheWarningLevels());
    WithCatalogue([](ElementHead& h) {
        EXPECT_TRUE(h.Find(id::kWarningLevelFirst, '2')->Held()) << "the edit is not lost";
    });
}

// The check byte is an XOR: the same bit flipped in two bytes leaves it right. In a write, the
// controller takes the damaged value and acknowledges it; the write alone reports done. The
// write and re-read brings the controller's value back, so comparing what was meant with what
// came back shows the damage.
TEST_F(WriteUnderFault, SameBitFlippedInTwoBytesOfAWriteShowsOnlyInTheReadBack) {
    sim::FlipSameBit::Where where;
    where.direction = sim::FlipSameBit::Direction::kRequests;
    where.bit = 3;
    where.first = 1;   // inside L2
    where.second = 5;  // inside L3
    controller_->AddFaultMode(std::make_unique<sim::FlipSameBit>(where, Matching(kS, 13, '2', 1)));
    const auto end =
        Run([](ElementHead& h) { return WarningLevels(h, TaskKind::kWriteAndReread); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE) << "the re-read of everything";
    EXPECT_FALSE(ControllerHoldsTheWarningLevels());
    WithCatalogue([this](ElementHead& h) {
        // What the catalogue now shows is what the controller holds, not what was meant.
        EXPECT_EQ(test::ValuesTheControllerDoesNotHold(h, *controller_),
                  std::vector<std::string>{});
        EXPECT_NE(DisplayText(*h.Find(id::kWarningLevelFirst, '2')), "1234");
    });
}

// In a read nothing can tell: the damaged answer passes its check byte and is stored.
TEST_F(WriteUnderFault, SameBitFlippedInTwoBytesOfAnAnswerIsStoredUnnoticed) {
    sim::FlipSameBit::Where where;
    where.bit = 3;
    where.first = 1;
    where.second = 5;
    controller_->AddFaultMode(std::make_unique<sim::FlipSameBit>(where, Matching(kQ, 13, '2', 1)));
    const auto end = Run([](ElementHead& h) {
        Task t(TaskKind::kRead);
        t.AddElement(h.Find(id::kWarningLevelFirst, '2'));
        return t;
    });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    WithCatalogue([this](ElementHead& h) {
        EXPECT_EQ(test::ValuesTheControllerDoesNotHold(h, *controller_),
                  (std::vector<std::string>{"2 38 0/0", "2 39 0/0"}));
    });
}

}  // namespace
}  // namespace tvx
