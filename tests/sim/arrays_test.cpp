/*
 * Tests how a simulated controller answers reads and writes of row tables (calibration tables, the
 * product list and the history log) through a PC-side endpoint. The fixture builds an unpaced
 * four-compartment controller with seed 7 and puts the endpoint into communication mode before
 * each test. It also offers helpers that write one row, send a command and pull a real-valued
 * column out of answer frames. Tests query whole tables and expect one frame per row, carrying the
 * row number and the row count. They also check that commands on blocks 16, 17, 18 and 30 change
 * what later queries return.
 */
#include <gtest/gtest.h>

#include "pc_end.h"

namespace tvx::sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class Arrays : public ::testing::Test {
  protected:
    // Unpaced, so exchanges never wait on real time; the fixed seed makes the generated tables the
    // same on every run.
    static SimConfig Config() {
        SimConfig c;
        c.paced = false;
        c.compartments = 4;
        c.seed = 7;
        return c;
    }
    // Every test starts in communication mode, so no test has to send the mode command itself.
    void SetUp() override { pc.EnterMode(); }

    // Writes row `row` of a calibration table in the write layout: row, column 1, column 2.
    void WriteRow(int blockNumber, std::uint8_t comp, int row, float a, float b) {
        // The write payload is 9 bytes: one row byte, then two 4-byte reals. Answers carry 10
        // bytes, because a row count follows the row byte.
        Bytes p{static_cast<std::uint8_t>(row)};
        for (float v : {a, b}) {
            const Bytes r = RealBytes(v);
            p.insert(p.end(), r.begin(), r.end());
        }
        // A set is answered with exactly one frame, the stored row. Inside a void helper, the
        // ASSERT only returns from the helper, not from the test.
        ASSERT_EQ(pc.Exchange(SetFrame(blockNumber, comp, p)).size(), 1u);
    }
    // Offsets are in the answer layout: 2 is the first column and 6 is the second, after the row
    // and rows-in-use bytes.
    std::vector<float> Column(const std::vector<Frame>& frames, std::size_t offset) {
        std::vector<float> v;
        for (const Frame& f : frames) v.push_back(RealAt(PayloadOf(f), offset));
        return v;
    }
    void Command(int blockNumber, std::uint8_t comp, Bytes payload = {}) {
        const auto answer = pc.Exchange(SetFrame(blockNumber, comp, payload));
        ASSERT_EQ(answer.size(), 1u);
        // A command's answer echoes the block and compartment with an empty payload, so the whole
        // frame can be compared at once.
        EXPECT_EQ(answer[0], AnswerFrame(blockNumber, comp, {})) << "a command answers with n = 0";
    }

    // Members are built in declaration order, so sim exists before pc is constructed from it.
    SimController sim{Config()};
    PcEnd pc{sim};
};

TEST_F(Arrays, LevelTableAnswersOneIncreasingRowPerFrame) {
    const auto frames = pc.Exchange(QueryFrame(11, '2'));
    const int rows = sim.RowsInUse(11, '2');
    ASSERT_GE(rows, 2);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(rows));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Bytes p = PayloadOf(frames[i]);
        // 10 bytes: row number, rows in use, then two 4-byte reals at offsets 2 and 6.
        ASSERT_EQ(p.size(), 10u);
        // Byte 5 of every frame is the compartment code and byte 4 is the block.
        EXPECT_EQ(frames[i][5], '2');
        EXPECT_TRUE(CheckByteOk(frames[i]));
        EXPECT_EQ(p[0], i + 1) << "row number";
        EXPECT_EQ(p[1], rows) << "rows in use";
        if (i > 0) {
            // Both columns must strictly increase from each row to the next, so a table with a
            // repeated level fails.
            EXPECT_GT(RealAt(p, 2), RealAt(PayloadOf(frames[i - 1]), 2)) << "level, row " << i + 1;
            EXPECT_GT(RealAt(p, 6), RealAt(PayloadOf(frames[i - 1]), 6)) << "volume, row " << i + 1;
        }
    }
}

TEST_F(Arrays, AnEmptyTableGivesTheEightByteEmptyAnswer) {
    // Compartment 9 is not in use on a four-compartment vehicle: no tables.
    EXPECT_EQ(pc.Exchange(QueryFrame(11, '9')),
              (std::vector<Frame>{{0xFF, 0xFF, 0xFF, 0x52, 0x0B, 0x39, 0x00, 0x52 ^ 0x0B ^ 0x39}}));
    // After command 16 on compartment '1', that compartment's block-7 table reads back as the same
    // eight-byte empty answer.
    Command(16, '1');
    EXPECT_EQ(pc.Exchange(QueryFrame(7, '1')),
              (std::vector<Frame>{{0xFF, 0xFF, 0xFF, 0x52, 0x07, 0x31, 0x00, 0x52 ^ 0x07 ^ 0x31}}));
}

TEST_F(Arrays, ProductListTravelsWithCompartmentCodeZero) {
    const auto frames = pc.Exchange(QueryFrame(19, 0));
    ASSERT_GE(frames.size(), 4u);
    for (const Frame& f : frames) {
        EXPECT_EQ(f[5], 0);
        // Byte 6 is the payload length, so every product frame carries 15 payload bytes.
        EXPECT_EQ(f[6], 15);
    }
    const Bytes first = PayloadOf(frames[0]);
    // The product name fills payload bytes 2 to 8, seven characters padded with spaces; byte 14
    // holds a one-letter flag.
    EXPECT_EQ(std::string(first.begin() + 2, first.begin() + 9), "DIESEL ");
    EXPECT_EQ(first[14], 'Y');
}

TEST_F(Arrays, ASetOfARowStoresItAndAnswersWithTheRow) {
    const int rows = sim.RowsInUse(7, '3');
    // Row 2 with columns -12.5 and 1.5, in the write layout.
    const Bytes payload = [] {
        Bytes p{2};
        for (float v : {-12.5f, 1.5f}) {
            const Bytes r = RealBytes(v);
            p.insert(p.end(), r.begin(), r.end());
        }
        return p;
    }();
    const auto answer = pc.Exchange(SetFrame(7, '3', payload));
    ASSERT_EQ(answer.size(), 1u);
    const Bytes p = PayloadOf(answer[0]);
    EXPECT_EQ(p[0], 2);
    // Overwriting an existing row leaves the row count unchanged.
    EXPECT_EQ(p[1], rows);
    EXPECT_EQ(RealAt(p, 2), -12.5f);
    EXPECT_EQ(RealAt(p, 6), 1.5f);
    // The write lands in the controller's own store, which is readable without going through the
    // link.
    EXPECT_EQ(sim.ElementReal(23, '3', 1, 2), -12.5f);

    const auto reread = pc.Exchange(QueryFrame(7, '3'));
    ASSERT_EQ(reread.size(), static_cast<std::size_t>(rows));
    // Reading the table again gives row 2 (index 1) exactly as the set echoed it.
    EXPECT_EQ(PayloadOf(reread[1]), p);
}

TEST_F(Arrays, ResetEmptiesOneCompartmentsTableAndRowsWrittenAfterwardsCountUp) {
    // The other compartment's count is recorded to show that reset touches only compartment '1'.
    const int otherRows = sim.RowsInUse(11, '2');
    Command(17, '1');
    EXPECT_EQ(sim.RowsInUse(11, '1'), 0);
    EXPECT_EQ(sim.RowsInUse(11, '2'), otherRows);
    WriteRow(11, '1', 1, 10.0f, 5.0f);
    WriteRow(11, '1', 2, 20.0f, 12.0f);
    const auto frames = pc.Exchange(QueryFrame(11, '1'));
    ASSERT_EQ(frames.size(), 2u);
    // The last frame reports 2 rows in use, counting only the rows written after the reset.
    EXPECT_EQ(PayloadOf(frames[1])[1], 2);
}

TEST_F(Arrays, SortOrdersTheTableAndRenumbersItsRows) {
    Command(17, '1');
    WriteRow(11, '1', 1, 300.0f, 30.0f);
    WriteRow(11, '1', 2, 100.0f, 10.0f);
    WriteRow(11, '1', 3, 200.0f, 20.0f);
    // Sort letter 'V' orders the block-11 table by its first column, and each row keeps its second
    // column: 300/30 ends up last.
    Command(18, '1', {'V'});
    const auto frames = pc.Exchange(QueryFrame(11, '1'));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(Column(frames, 2), (std::vector<float>{100, 200, 300}));
    EXPECT_EQ(Column(frames, 6), (std::vector<float>{10, 20, 30}));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(PayloadOf(frames[i])[0], i + 1);

    Command(16, '2');
    WriteRow(7, '2', 1, 40.0f, 1.0f);
    WriteRow(7, '2', 2, -20.0f, -1.0f);
    // Letter 'T' sorts the block-7 table of compartment '2': 40 then -20 becomes -20 then 40.
    Command(18, '2', {'T'});
    EXPECT_EQ(Column(pc.Exchange(QueryFrame(7, '2')), 2), (std::vector<float>{-20, 40}));
}

TEST_F(Arrays, ProductSortOrdersByName) {
    Command(18, 0, {'P'});
    const auto frames = pc.Exchange(QueryFrame(19, 0));
    ASSERT_GE(frames.size(), 2u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const Bytes a = PayloadOf(frames[i - 1]), b = PayloadOf(frames[i]);
        // EXPECT_LE lets two products share a name.
        EXPECT_LE(std::string(a.begin() + 2, a.begin() + 9),
                  std::string(b.begin() + 2, b.begin() + 9));
    }
}

TEST_F(Arrays, UnknownSortLetterIsNotAnswered) {
    // An unknown sort letter gets no frame at all, not even the empty command answer.
    EXPECT_TRUE(pc.Exchange(SetFrame(18, '1', {'X'})).empty());
}

TEST_F(Arrays, HistoryAnswersOneEntryPerFrameAndEraseEmptiesIt) {
    // History lives in block 31 under compartment 0.
    const int entries = sim.RowsInUse(31, 0);
    ASSERT_GE(entries, 15);
    const auto frames = pc.Exchange(QueryFrame(31, 0));
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(entries));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Bytes p = PayloadOf(frames[i]);
        ASSERT_EQ(p.size(), 34u);
        // Entry number and entry count are two-byte big-endian values; the event text starts at
        // payload byte 4.
        EXPECT_EQ(p[0] * 256 + p[1], static_cast<int>(i + 1)) << "entry number";
        EXPECT_EQ(p[2] * 256 + p[3], entries) << "number of entries";
        EXPECT_NE(p[4], ' ') << "an event text";
    }

    // Command 30 erases the history. What follows is a single full 34-byte frame with entry number
    // and count both zero, not the eight-byte empty answer.
    Command(30, 0);
    const auto empty = pc.Exchange(QueryFrame(31, 0));
    ASSERT_EQ(empty.size(), 1u);
    const Bytes p = PayloadOf(empty[0]);
    ASSERT_EQ(p.size(), 34u);
    EXPECT_EQ((Bytes{p.begin(), p.begin() + 4}), (Bytes{0, 0, 0, 0}));
}

// No fixture here, so the store can be prepared before the endpoint starts.
TEST(ArrayRows, LongHistoryCountsEntriesInTwoBytes) {
    SimConfig c;
    c.paced = false;
    SimController sim(c);
    ASSERT_TRUE(sim.SetElementBytes(87, 0, 0, 0, {0x01, 0x2C}));  // 300 entries
    // Entry 300 gets a 30-byte text of 'Z'. That fills the 34-byte payload after the 4 bytes of
    // numbers.
    ASSERT_TRUE(sim.SetElementBytes(87, 0, 1, 300, Bytes(30, 'Z')));
    PcEnd pc(sim);
    pc.EnterMode();
    const auto frames = pc.Exchange(QueryFrame(31, 0));
    ASSERT_EQ(frames.size(), 300u);
    const Bytes last = PayloadOf(frames.back());
    // 300 = 0x012C, which needs two bytes: the entry number and the count both read 01 2C,
    // followed by the text.
    EXPECT_EQ((Bytes{last.begin(), last.begin() + 5}), (Bytes{0x01, 0x2C, 0x01, 0x2C, 'Z'}));
}

}  // namespace
}  // namespace tvx::sim::test
