// Damaged byte streams from the line, each fed whole, split at every byte boundary and byte by
// byte: nothing that is not a whole, well-formed answer is ever accepted, and every good frame
// after the damage is recovered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/line_handler.h"

namespace tvx {
namespace {

using test::AnswerFrame;
using test::Bytes;

// Concatenates the parts in the order given.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Feeds the stream in the given pieces and returns every frame the handler accepted.
std::vector<Bytes> Decode(const Bytes& stream, const std::vector<std::size_t>& cuts) {
    // A new handler for each call, so no partial frame carries over from one split to the next.
    // Cuts must rise and not pass the stream's size: with cuts {5} and a 20-byte stream, bytes 0–5
    // are fed first and then 5–20.
    test::LineHandler r;
    std::size_t from = 0;
    auto feedTo = [&](std::size_t to) {
        r.Feed(stream.data() + from, to - from);
        from = to;
    };
    for (std::size_t cut : cuts) feedTo(cut);
    feedTo(stream.size());
    return r.Accepted();
}

// Answer frames built by AnswerFrame, with kMode as raw bytes. Each case's stream is put together
// from them.
const Bytes kUnits = AnswerFrame(3, 0, Bytes(23, 'A'));
const Bytes kHeight = AnswerFrame(6, '2', {0x44, 0xC8, 0, 0, 0x45, 0, 0, 0, 0, 0, 0, 0, 2});
const Bytes kMode = {0xFF, 0xFF, 0xFF, 0x52, 0x43, 0x31, 0x20};
const Bytes kEmptyArray = AnswerFrame(11, '1', {});

// Flips the low bit of the last byte, so a frame that was whole no longer checks out.
Bytes WithBadCheck(Bytes f) {
    f.back() ^= 0x01;
    return f;
}

struct DecodeCase {
    const char* name;
    Bytes stream;
    std::vector<Bytes> expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

std::vector<DecodeCase> Cases() {
    // Puts the bytes that start a frame header at payload offsets 4–7. A decoder that
    // resynchronised inside a payload would break the frame there.
    Bytes payloadWithPreamble(23, 'B');
    payloadWithPreamble[4] = payloadWithPreamble[5] = payloadWithPreamble[6] = 0xFF;
    payloadWithPreamble[7] = 0x52;
    const Bytes framed = AnswerFrame(3, 0, payloadWithPreamble);
    // The first 12 bytes of kUnits, a frame cut short.
    Bytes truncated(kUnits.begin(), kUnits.begin() + 12);
    // A header whose length byte is 0, closed by the XOR of the bytes after the preamble. It is
    // well formed yet must still be refused.
    Bytes lengthZero = {0xFF, 0xFF, 0xFF, 0x52, 3, 0, 0};
    lengthZero.push_back(0x52 ^ 3 ^ 0 ^ 0);
    // A header claiming 255 bytes is followed by 40 filler bytes and kHeight. Only kHeight may
    // come out.
    Bytes lengthMax = {0xFF, 0xFF, 0xFF, 0x52, 3, 0, 255};
    Bytes garbage(128, 0x00);
    // i * 37 wraps modulo 256 in the cast, giving 128 varied bytes that hold no frame.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 37);
    Bytes preambles(128, 0xFF);
    // Block 3 with compartment '1', where kUnits uses 0. The case expects that frame to be
    // refused.
    Bytes wrongCompartment = AnswerFrame(3, '1', Bytes(23, 'C'));

    return {
        {"NoiseBeforeThePreamble", Join({{0x12, 0x00, 0x52, 0xFF, 0x7E}, kUnits}), {kUnits}},
        {"FourPreambleBytesAreNoiseThenAFrame", Join({{0xFF}, kUnits}), {kUnits}},
        {"PreambleBytesInsideAPayload", Join({framed, kHeight}), {framed, kHeight}},
        {"BadCheckByteThenAGoodFrame", Join({WithBadCheck(kUnits), kHeight}), {kHeight}},
        {"TruncatedFrameThenAGoodFrame", Join({truncated, kHeight}), {kHeight}},
        {"LengthByteZeroOnAPlainBlock", Join({lengthZero, kHeight}), {kHeight}},
        {"LengthByte255", Join({lengthMax, Bytes(40, 0x11), kHeight}), {kHeight}},
        {"WrongCompartmentForASystemBlock", Join({wrongCompartment, kUnits}), {kUnits}},
        {"HundredAndTwentyEightBytesWithoutAFrame", Join({garbage, kHeight}), {kHeight}},
        {"LongRunOfPreambleBytes", Join({preambles, kMode}), {kMode}},
        {"EmptyArrayAnswerBetweenFrames",
         Join({kUnits, kEmptyArray, kHeight}),
         {kUnits, kEmptyArray, kHeight}},
        {"BackToBackGoodFrames", Join({kMode, kUnits, kHeight}), {kMode, kUnits, kHeight}},
    };
}

class FrameDecoding : public ::testing::TestWithParam<DecodeCase> {};

// Feeds each stream whole, then split at every single point, then byte by byte. ASSERT stops at
// the first failing split, and the streamed message names the cut.
TEST_P(FrameDecoding, AcceptsExactlyTheGoodFramesHoweverTheBytesArrive) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(Decode(c.stream, {}), c.expected) << "whole";
    for (std::size_t cut = 1; cut < c.stream.size(); ++cut) {
        ASSERT_EQ(Decode(c.stream, {cut}), c.expected) << "split at " << cut;
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < c.stream.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(Decode(c.stream, everyByte), c.expected) << "byte by byte";
}

// Test names may not hold spaces, so any space in a case name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Reliability, FrameDecoding, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == ' ') ch = '_';
                             }
                             return name;
                         });

// A frame cut short is followed by a shorter one that cannot complete it: the shorter frame is
// recovered at the start of the next exchange, which drops what was gathered before.
TEST(FrameDecoding, TheNextExchangeRecoversAFrameSwallowedByATruncatedOne) {
    // The truncated kUnits swallows the kMode queued after it, so nothing is accepted.
    // DropPartialFrame then throws away the gathered bytes, and the next ReceiveStep finds only
    // the second kMode.
    test::LineHandler r;
    r.line->Queue(Bytes(kUnits.begin(), kUnits.begin() + 12));
    r.line->Queue(kMode);
    EXPECT_FALSE(r.handler.ReceiveStep());
    EXPECT_TRUE(r.Accepted().empty());

    r.line->Queue(kMode);
    r.handler.DropPartialFrame();
    EXPECT_TRUE(r.handler.ReceiveStep());
    EXPECT_EQ(r.Accepted(), std::vector<Bytes>{kMode});
}

}  // namespace
}  // namespace tvx
