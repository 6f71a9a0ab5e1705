/*
 * Tests for building request frames and judging answer frames. Each RequestFrameTest case compares
 * the bytes BuildRequestFrame writes into a zeroed buffer with an expected frame. An empty
 * expected frame means the builder must return 0. Each AnswerVerdictTest case first fills the
 * block table, then asks ExamineAnswer for its verdict on a possibly incomplete run of received
 * bytes. A last test reads the row and history fields out of complete answer frames.
 */
#include "link/frame.h"

#include <gtest/gtest.h>

#include "data/block_table.h"
#include "support/scripted_backend.h"

namespace tvx {
namespace {

using test::AnswerFrame;
using test::Bytes;

struct RequestCase {
    const char* name;
    std::uint8_t command, block, compartment;
    Bytes payload;
    Bytes expected;  // empty: nothing is framed
};

class RequestFrameTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestFrameTest, BuildsTheBytesOnTheWire) {
    const RequestCase& c = GetParam();
    std::uint8_t out[frame::kBufferLength] = {};
    // BuildRequestFrame returns how many bytes it wrote, and only those first n bytes are
    // compared. So an unframed request must return 0 to match an empty expected vector.
    const int n = BuildRequestFrame(c.command, c.block, c.compartment, c.payload.data(),
                                    static_cast<int>(c.payload.size()), out);
    EXPECT_EQ(Bytes(out, out + n), c.expected);
}

// A hand-built set frame holds three 0xFF bytes, then command, block, compartment and the length
// 24, then the payload 1..24, then the XOR of every byte after the 0xFF bytes. That is 3 + 4 + 24
// + 1 = 32 bytes.
Bytes SetFrameOf24() {
    Bytes f{0xFF, 0xFF, 0xFF, 0x53, 13, '2', 24};
    std::uint8_t x = 0x53 ^ 13 ^ '2' ^ 24;
    for (std::uint8_t i = 1; i <= 24; ++i) {
        f.push_back(i);
        x ^= i;
    }
    f.push_back(x);
    return f;
}

Bytes Payload24() {
    Bytes p;
    for (std::uint8_t i = 1; i <= 24; ++i) p.push_back(i);
    return p;
}

// Each expected check byte is the XOR of the bytes after the three 0xFF, so for EnterMode it is
// 0x51 ^ 0x43 ^ 0x31 = 0x23. Queries (0x51) carry no length byte and drop any payload. 0x53 and
// 0x0A frames add a length byte even when the payload is empty, as in 0x53 ^ 30 ^ 0 ^ 0 = 0x4D.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestFrameTest,
    ::testing::Values(
        RequestCase{"EnterMode", 0x51, 0x43, '1', {}, {0xFF, 0xFF, 0xFF, 0x51, 0x43, 0x31, 0x23}},
        RequestCase{"LeaveMode", 0x51, 0x43, '0', {}, {0xFF, 0xFF, 0xFF, 0x51, 0x43, 0x30, 0x22}},
        RequestCase{
            "QueryIgnoresPayload", 0x51, 3, 0, {1, 2}, {0xFF, 0xFF, 0xFF, 0x51, 3, 0, 0x52}},
        RequestCase{"SetOf24Bytes", 0x53, 13, '2', Payload24(), SetFrameOf24()},
        RequestCase{"EmptySetCommand", 0x53, 30, 0, {}, {0xFF, 0xFF, 0xFF, 0x53, 30, 0, 0, 0x4D}},
        RequestCase{"AlternateSetLaidOutLikeSet",
                    0x0A,
                    18,
                    '1',
                    {'P'},
                    {0xFF, 0xFF, 0xFF, 0x0A, 18, '1', 1, 'P', 0x0A ^ 18 ^ '1' ^ 1 ^ 'P'}},
        RequestCase{"UnknownCommandIsNotFramed", 0x52, 3, 0, {}, {}},
        RequestCase{"PayloadBeyondBufferIsNotFramed", 0x53, 3, 0, Bytes(121, 0x20), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestFrameTest, SetFrameOf24BytesIs32LongWithCheckByteLast) {
    const Bytes f = SetFrameOf24();
    ASSERT_EQ(f.size(), 32u);
    std::uint8_t out[frame::kBufferLength] = {};
    const Bytes p = Payload24();
    // This ties the length to the layout: index 31, the last byte, must equal XorBytes over out
    // from index 3 to 31.
    ASSERT_EQ(BuildRequestFrame(0x53, 13, '2', p.data(), 24, out), 32);
    EXPECT_EQ(out[31], XorBytes(out, 3, 31));
}

struct AnswerCase {
    const char* name;
    Bytes bytes;
    FrameVerdict verdict;
};

class AnswerVerdictTest : public ::testing::TestWithParam<AnswerCase> {
  protected:
    // ExamineAnswer judges lengths and blocks against this table, so the table is filled before
    // every case.
    void SetUp() override { FillBlockTable(table_); }
    TCommandList table_;
};

TEST_P(AnswerVerdictTest, JudgesTheGatheredBytes) {
    const AnswerCase& c = GetParam();
    EXPECT_EQ(ExamineAnswer(table_, c.bytes.data(), static_cast<int>(c.bytes.size())), c.verdict);
}

// This changes one byte in a copy. BadCheckByte uses index 13, the check byte of a 14-byte answer
// with a 6-byte payload (3 + 4 + 6 + 1).
Bytes WithByte(Bytes b, std::size_t at, std::uint8_t value) {
    b[at] = value;
    return b;
}

Bytes Truncated(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

// A mode answer (0x52, 0x43) is whole at seven bytes, with check 0x52 ^ 0x43 ^ 0x31 = 0x20. A
// frame shorter than its length gives kIncomplete. A wrong length, an unknown mode, a compartment
// past '9', a compartment byte on block 3 or a block above 48 rejects it even when the check is
// good.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerVerdictTest,
    ::testing::Values(
        AnswerCase{"ModeAnswerAtSeventhByte",
                   {0xFF, 0xFF, 0xFF, 0x52, 0x43, 0x31, 0x20},
                   FrameVerdict::kAccepted},
        AnswerCase{"ModeAnswerWithBadCheck",
                   {0xFF, 0xFF, 0xFF, 0x52, 0x43, 0x31, 0x21},
                   FrameVerdict::kRejected},
        AnswerCase{"ModeAnswerForUnknownMode",
                   {0xFF, 0xFF, 0xFF, 0x52, 0x43, 0x32, 0x52 ^ 0x43 ^ 0x32},
                   FrameVerdict::kRejected},
        AnswerCase{"SystemBlockWhole", AnswerFrame(3, 0, Bytes(23, 'A')), FrameVerdict::kAccepted},
        AnswerCase{"SystemBlockStillArriving", Truncated(AnswerFrame(3, 0, Bytes(23, 'A')), 20),
                   FrameVerdict::kIncomplete},
        AnswerCase{"LengthByteDiffersFromTable", AnswerFrame(3, 0, Bytes(22, 'A')),
                   FrameVerdict::kRejected},
        AnswerCase{"SystemBlockWithCompartmentByte", AnswerFrame(3, '1', Bytes(23, 'A')),
                   FrameVerdict::kRejected},
        AnswerCase{"CompartmentAboveNine", AnswerFrame(0, ':', Bytes(6, 0)),
                   FrameVerdict::kRejected},
        AnswerCase{"CompartmentNine", AnswerFrame(0, '9', Bytes(6, 0)), FrameVerdict::kAccepted},
        AnswerCase{"BadCheckByte", WithByte(AnswerFrame(0, '1', Bytes(6, 0)), 13, 0x00),
                   FrameVerdict::kRejected},
        AnswerCase{"BlockFiveWithoutElementsStillFramed", AnswerFrame(5, 0, {1, 2}),
                   FrameVerdict::kAccepted},
        AnswerCase{"EmptyArrayAnswer", AnswerFrame(7, '1', {}), FrameVerdict::kAccepted},
        AnswerCase{"EmptyAnswerOfNonArrayBlock", AnswerFrame(3, 0, {}), FrameVerdict::kRejected},
        AnswerCase{"BlockAbove48IsNotAnOrdinaryAnswer", AnswerFrame(49, 0, {}),
                   FrameVerdict::kRejected},
        AnswerCase{
            "NotAnAnswerCommand", {0xFF, 0xFF, 0xFF, 0x51, 3, 0, 0x52}, FrameVerdict::kRejected}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameFieldsTest, ReadsArrayRowAndHistoryEntry) {
    const Bytes row = AnswerFrame(7, '1', {2, 3, 0, 0, 0, 0, 0, 0, 0, 0});
    // The first two payload bytes of an array answer give the row (2) and the row count (3).
    EXPECT_EQ(ArrayRowOf(row.data()).row, 2);
    EXPECT_EQ(ArrayRowOf(row.data()).rows, 3);
    Bytes entry(34, ' ');
    entry[0] = 0x01;
    entry[1] = 0x02;
    entry[2] = 0x07;
    entry[3] = 0xD6;
    const Bytes h = AnswerFrame(31, 0, entry);
    // History numbers are two bytes, high byte first: 0x01, 0x02 give 258 and 0x07, 0xD6 give
    // 2006.
    EXPECT_EQ(HistoryEntryOf(h.data()).entry, 258);
    EXPECT_EQ(HistoryEntryOf(h.data()).entries, 2006);
}

}  // namespace
}  // namespace tvx
