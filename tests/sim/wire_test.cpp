/*
 * Checks the simulated controller's framing end to end through PcEnd, with pacing off. It covers
 * the mode commands and their exact answers, and which requests are answered outside communication
 * mode. It checks that each ordinary block answers with one frame of the table's payload length.
 * Requests that get no answer must not spoil the line, and the request reader must resynchronise
 * after garbage or a cut-off set.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "data/block_table.h"
#include "pc_end.h"

namespace tvx::sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Without pacing, every answer byte is readable as soon as the request is sent, so no test waits
// on line timing.
SimConfig Unpaced() {
    SimConfig c;
    c.paced = false;
    return c;
}

TEST(ModeCommands, EnterAndLeaveAnswerWithTheExactModeAnswer) {
    SimController sim(Unpaced());
    PcEnd pc(sim);
    EXPECT_FALSE(sim.InCommunicationMode());

    // The last byte is the XOR of the bytes from the fourth one on: 0x51 ^ 0x43 ^ 0x31 = 0x23.
    pc.Send(Bytes{0xFF, 0xFF, 0xFF, 0x51, 0x43, 0x31, 0x23});
    EXPECT_EQ(pc.ReadAll(), (Bytes{0xFF, 0xFF, 0xFF, 0x52, 0x43, 0x31, 0x20}));
    EXPECT_TRUE(sim.InCommunicationMode());

    pc.Send(Bytes{0xFF, 0xFF, 0xFF, 0x51, 0x43, 0x30, 0x22});
    EXPECT_EQ(pc.ReadAll(), (Bytes{0xFF, 0xFF, 0xFF, 0x52, 0x43, 0x30, 0x21}));
    EXPECT_FALSE(sim.InCommunicationMode());
}

TEST(ModeCommands, OutsideCommunicationModeOnlyLiveReadingsAreAnswered) {
    SimController sim(Unpaced());
    PcEnd pc(sim);
    EXPECT_EQ(pc.Exchange(QueryFrame(0, '1')).size(), 1u);
    EXPECT_EQ(pc.Exchange(QueryFrame(15, 0)).size(), 1u);
    EXPECT_EQ(pc.Exchange(QueryFrame(24, '2')).size(), 1u);
    // Outside the mode only blocks 0, 15 and 24 get answers; all other requests are dropped
    // without an answer.
    EXPECT_TRUE(pc.Exchange(QueryFrame(3, 0)).empty());
    EXPECT_TRUE(pc.Exchange(QueryFrame(6, '1')).empty());
    EXPECT_TRUE(pc.Exchange(SetFrame(3, 0, Bytes(23, 'A'))).empty());
    EXPECT_EQ(sim.ElementText(8, 0).substr(0, 7), "KESTREL") << "a refused set changes nothing";
}

// Every ordinary block answers a query with one frame of the table's payload length, its own
// compartment code and a good check byte.
struct PlainBlock {
    int block;
    std::uint8_t compartment;
};

class OrdinaryAnswer : public ::testing::TestWithParam<PlainBlock> {};

// Byte 3 is the answer command, byte 4 the block, byte 5 the compartment code and byte 6 the
// payload length. The frame is that length plus 7 header bytes and 1 check byte.
TEST_P(OrdinaryAnswer, IsOneFrameOfTheTablesLength) {
    const PlainBlock p = GetParam();
    TCommandList table;
    // The PC's block table supplies the expected payload length for each block.
    FillBlockTable(table);
    SimController sim(Unpaced());
    PcEnd pc(sim);
    pc.EnterMode();

    const auto frames = pc.Exchange(QueryFrame(p.block, p.compartment));
    ASSERT_EQ(frames.size(), 1u);
    const Frame& f = frames[0];
    EXPECT_EQ(f[3], kAnswer);
    EXPECT_EQ(f[4], p.block);
    EXPECT_EQ(f[5], p.compartment);
    EXPECT_EQ(f[6], table.PayloadLength(p.block));
    EXPECT_EQ(f.size(), static_cast<std::size_t>(table.PayloadLength(p.block)) + 8);
    EXPECT_TRUE(CheckByteOk(f));
}

INSTANTIATE_TEST_SUITE_P(
    EveryPlainBlock, OrdinaryAnswer,
    ::testing::Values(PlainBlock{0, '1'}, PlainBlock{1, 0}, PlainBlock{2, 0}, PlainBlock{3, 0},
                      PlainBlock{4, 0}, PlainBlock{5, 0}, PlainBlock{6, '2'}, PlainBlock{8, '3'},
                      PlainBlock{9, '4'}, PlainBlock{10, '1'}, PlainBlock{12, '1'},
                      PlainBlock{13, '9'}, PlainBlock{14, '1'}, PlainBlock{15, 0},
                      PlainBlock{20, '1'}, PlainBlock{21, '1'}, PlainBlock{22, '1'},
                      PlainBlock{23, '1'}, PlainBlock{24, '1'}, PlainBlock{26, 0},
                      PlainBlock{28, '2'}, PlainBlock{29, 0}, PlainBlock{35, 0}, PlainBlock{37, 0},
                      PlainBlock{38, 0}, PlainBlock{40, '3'}));

TEST(OrdinaryAnswer, CarriesTheControllersValues) {
    SimConfig c = Unpaced();
    c.version = "11.02.05";
    c.compartments = 6;
    SimController sim(c);
    PcEnd pc(sim);
    pc.EnterMode();
    const Bytes software = PayloadOf(pc.Exchange(QueryFrame(1, 0)).at(0));
    EXPECT_EQ(std::string(software.begin(), software.begin() + 8), "11.02.05");
    const Bytes vehicle = PayloadOf(pc.Exchange(QueryFrame(3, 0)).at(0));
    // Offset 22 of the block 3 payload holds the compartment count as one digit, here '6'.
    EXPECT_EQ(vehicle[22], '6');
    EXPECT_EQ(vehicle, sim.Payload(3, 0));
}

// Requests that get no answer, each followed by a good query that must still be answered.
struct Unanswered {
    // Becomes the parameterised test's name once characters other than letters and digits are
    // replaced.
    const char* what;
    Bytes request;
};

class UnansweredRequest : public ::testing::TestWithParam<Unanswered> {};

TEST_P(UnansweredRequest, GetsNoAnswerAndLeavesTheLineUsable) {
    SimController sim(Unpaced());
    PcEnd pc(sim);
    pc.EnterMode();
    // The good query that follows shows the reader dropped the bad request rather than staying
    // stuck on it.
    EXPECT_TRUE(pc.Exchange(GetParam().request).empty());
    const auto after = pc.Exchange(QueryFrame(3, 0));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0][4], 3);
}

Bytes WithBadCheck(Bytes f) {
    // Flipping the lowest bit makes the check byte wrong whatever its value.
    f.back() ^= 0x01;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnansweredRequest,
    ::testing::Values(
        Unanswered{"bad check byte", WithBadCheck(QueryFrame(3, 0))},
        Unanswered{"bad check byte on a set", WithBadCheck(SetFrame(4, 0, Bytes{'1', 0, 'Y'}))},
        Unanswered{"unknown command", Bytes{0xFF, 0xFF, 0xFF, 0x0A, 3, 0, 1, 7, 0x0A ^ 3 ^ 1 ^ 7}},
        Unanswered{"block outside the table", QueryFrame(25, 0)},
        Unanswered{"block above the table", QueryFrame(0x50, 0)},
        Unanswered{"system block with a compartment code", QueryFrame(3, '1')},
        Unanswered{"compartment block with code 0", QueryFrame(6, 0)},
        Unanswered{"compartment code above 9", QueryFrame(6, ':')},
        Unanswered{"mode command with another code", QueryFrame(0x43, '2')},
        Unanswered{"set in the reply layout instead of the write layout",
                   SetFrame(6, '1', Bytes(13, 0))},
        Unanswered{"noise alone", Bytes{0x00, 0x17, 0xFE, 0x52}}),
    [](const auto& info) {
        std::string n = info.param.what;
        // GoogleTest accepts only letters, digits and underscores in names, so "bad check byte"
        // becomes bad_check_byte.
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST(RequestReader, FindsAFrameAfterGarbageAndAfterAFourthPreambleByte) {
    SimController sim(Unpaced());
    PcEnd pc(sim);
    pc.EnterMode();
    Bytes stream{0x13, 0xFF, 0x00, 0xFF, 0xFF};
    stream.push_back(0xFF);  // FF FF FF FF 51 ...: the last three are the preamble
    const Frame q = QueryFrame(4, 0);
    stream.insert(stream.end(), q.begin(), q.end());
    pc.Send(stream);
    const auto frames = SplitFrames(pc.ReadAll());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][4], 4);
}

TEST(RequestReader, ACutOffSetFrameDoesNotSwallowTheNextRequest) {
    SimController sim(Unpaced());
    PcEnd pc(sim);
    pc.EnterMode();
    // A set announcing 24 payload bytes, of which two arrive.
    pc.Send(Bytes{0xFF, 0xFF, 0xFF, 0x53, 13, '1', 24, 0x00, 0x01});
    pc.Advance(500);
    const auto frames = pc.Exchange(QueryFrame(3, 0));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][4], 3);
}

}  // namespace
}  // namespace tvx::sim::test
