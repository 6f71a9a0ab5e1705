// Damaged byte streams from the line, each fed whole, split at every byte boundary and byte by
// byte: nothing that is not a whole, well-formed answer is ever accepted, and every good frame
// after the damage is recovered.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "data/block_table.h"
#include "link/clock.h"
#include "link/message_handler.h"
#include "link/notifier.h"
#include "link/serial_backend.h"

namespace tvx {
namespace {

using Bytes = std::vector<std::uint8_t>;

class FeedBackend final : public SerialBackend {
  public:
    explicit FeedBackend(std::deque<std::uint8_t>& bytes) : bytes_(bytes) {}
    OpenResult Open(const std::string&) override { return OpenResult::kOpened; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    int Write(const std::uint8_t*, int count) override { return count; }
    int ReadByte(std::uint8_t* out) override {
        if (bytes_.empty()) return 0;
        *out = bytes_.front();
        bytes_.pop_front();
        return 1;
    }
    int BytesWaiting() override { return static_cast<int>(bytes_.size()); }

  private:
    std::deque<std::uint8_t>& bytes_;
};

class SilentNotifier final : public Notifier {
  public:
    void Post(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
};

Bytes Answer(std::uint8_t block, std::uint8_t comp, const Bytes& payload) {
    Bytes f = {0xFF, 0xFF, 0xFF, 0x52, block, comp, static_cast<std::uint8_t>(payload.size())};
    f.insert(f.end(), payload.begin(), payload.end());
    std::uint8_t check = 0;
    for (std::size_t i = 3; i < f.size(); ++i) check ^= f[i];
    f.push_back(check);
    return f;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A message handler on a line whose incoming bytes the test supplies.
struct Receiver {
    Receiver() : handler(notifier, Table(), clock, Comms(line)) { handler.Comms().Open(0); }

    static const TCommandList& Table() {
        static const TCommandList table = [] {
            TCommandList t;
            FillBlockTable(t);
            return t;
        }();
        return table;
    }
    static std::unique_ptr<HandleComms> Comms(std::deque<std::uint8_t>& bytes) {
        PortMap ports;
        ports.Assign(0, "line");
        return std::make_unique<HandleComms>(std::make_unique<FeedBackend>(bytes), ports, 0);
    }
    std::vector<Bytes> Accepted() const {
        std::vector<Bytes> out;
        for (const Message* m : handler.ReceivedFrames()) {
            out.emplace_back(m->frame.begin(), m->frame.begin() + m->length);
        }
        return out;
    }

    FakeClock clock;
    SilentNotifier notifier;
    std::deque<std::uint8_t> line;
    MessageHandler handler;
};

// Feeds the stream in the given pieces and returns every frame the handler accepted.
std::vector<Bytes> Decode(const Bytes& stream, const std::vector<std::size_t>& cuts) {
    Receiver r;
    std::deque<std::uint8_t>& line = r.line;
    MessageHandler& handler = r.handler;
    std::size_t from = 0;
    auto feedTo = [&](std::size_t to) {
        line.insert(line.end(), stream.begin() + from, stream.begin() + to);
        from = to;
        while (handler.ReceiveStep(false)) {
        }
    };
    for (std::size_t cut : cuts) feedTo(cut);
    feedTo(stream.size());
    return r.Accepted();
}

const Bytes kUnits = Answer(3, 0, Bytes(23, 'A'));
const Bytes kHeight = Answer(6, '2', {0x44, 0xC8, 0, 0, 0x45, 0, 0, 0, 0, 0, 0, 0, 2});
const Bytes kMode = {0xFF, 0xFF, 0xFF, 0x52, 0x43, 0x31, 0x20};
const Bytes kEmptyArray = Answer(11, '1', {});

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
    Bytes payloadWithPreamble(23, 'B');
    payloadWithPreamble[4] = payloadWithPreamble[5] = payloadWithPreamble[6] = 0xFF;
    payloadWithPreamble[7] = 0x52;
    const Bytes framed = Answer(3, 0, payloadWithPreamble);
    Bytes truncated(kUnits.begin(), kUnits.begin() + 12);
    Bytes lengthZero = {0xFF, 0xFF, 0xFF, 0x52, 3, 0, 0};
    lengthZero.push_back(0x52 ^ 3 ^ 0 ^ 0);
    Bytes lengthMax = {0xFF, 0xFF, 0xFF, 0x52, 3, 0, 255};
    Bytes garbage(128, 0x00);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 37);
    Bytes preambles(128, 0xFF);
    Bytes wrongCompartment = Answer(3, '1', Bytes(23, 'C'));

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
    Receiver r;
    r.line.insert(r.line.end(), kUnits.begin(), kUnits.begin() + 12);
    r.line.insert(r.line.end(), kMode.begin(), kMode.end());
    EXPECT_FALSE(r.handler.ReceiveStep(false));
    EXPECT_TRUE(r.Accepted().empty());

    r.line.insert(r.line.end(), kMode.begin(), kMode.end());
    EXPECT_TRUE(r.handler.ReceiveStep(true));
    EXPECT_EQ(r.Accepted(), std::vector<Bytes>{kMode});
}

}  // namespace
}  // namespace tvx
