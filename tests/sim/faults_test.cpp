/*
 * Tests injected communication faults on the simulated controller: dropped answers, spoiled check
 * bytes, noise bytes between frames, a fixed delay, silence after a number of requests, and a
 * power cut, plus a fault mode defined by the test. Each test builds an unpaced controller from
 * FaultSettings and a seed, so share-based faults repeat exactly for the same seed. Helpers count
 * well-formed answers to repeated block-4 queries and pick out the stream bytes that belong to no
 * answer frame.
 */
#include <gtest/gtest.h>

#include "pc_end.h"

namespace tvx::sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Default FaultSettings inject nothing, as OffByDefault checks.
SimConfig WithFaults(const FaultSettings& f, std::uint32_t seed = 1) {
    SimConfig c;
    c.paced = false;
    c.seed = seed;
    c.faults = f;
    return c;
}

// The bytes of a stream that belong to no answer frame.
Bytes NoiseBytes(const Bytes& b) {
    Bytes noise;
    std::size_t i = 0;
    while (i < b.size()) {
        // A frame start is three 0xFF bytes and the answer type. Seven bytes are needed so the
        // length at index 6 can be read.
        if (i + 7 <= b.size() && b[i] == 0xFF && b[i + 1] == 0xFF && b[i + 2] == 0xFF &&
            b[i + 3] == kAnswer) {
            // A frame is skipped whole: 7 header bytes, n payload bytes and 1 check byte, so an
            // empty answer skips 8.
            i += b[i + 6] + 8u;
        } else {
            // Any other byte counts as noise, including a 0xFF that does not begin a full header.
            noise.push_back(b[i++]);
        }
    }
    return noise;
}

// Sends `count` queries of block 4 and notes which got a well-formed answer.
std::vector<bool> Answered(SimController& sim, int count) {
    PcEnd pc(sim);
    // Mode is set directly rather than through an exchange, so every counted request is a block-4
    // query.
    sim.SetCommunicationMode(true);
    std::vector<bool> got;
    for (int i = 0; i < count; ++i) {
        const auto frames = pc.Exchange(QueryFrame(4, 0));
        // Well-formed means exactly one frame with a good check byte: a drop gives no frame, and
        // corruption fails the check.
        got.push_back(frames.size() == 1 && CheckByteOk(frames[0]));
    }
    return got;
}

TEST(Faults, OffByDefault) {
    SimController sim(WithFaults({}));
    const auto got = Answered(sim, 50);
    EXPECT_EQ(std::count(got.begin(), got.end(), true), 50);
    EXPECT_EQ(sim.Stats().lostRequests, 0);
}

TEST(Faults, DropLosesAShareOfAnswersReproduciblyBySeed) {
    FaultSettings f;
    f.dropShare = 0.3;
    SimController a(WithFaults(f)), b(WithFaults(f)), other(WithFaults(f, 2));
    const auto gotA = Answered(a, 400);
    const auto n = std::count(gotA.begin(), gotA.end(), true);
    // A 0.3 drop share over 400 queries should leave about 280 answered; the bounds allow 240 to
    // 320.
    EXPECT_GT(n, 240);
    EXPECT_LT(n, 320);
    EXPECT_EQ(Answered(b, 400), gotA);
    // The same seed repeats the exact pattern, while seed 2 gives a different one.
    EXPECT_NE(Answered(other, 400), gotA);
    f.dropShare = 1.0;
    SimController all(WithFaults(f));
    const auto none = Answered(all, 20);
    EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
}

TEST(Faults, CorruptSpoilsOnlyTheCheckByte) {
    FaultSettings f;
    f.corruptShare = 1.0;
    SimController sim(WithFaults(f));
    SimController clean(WithFaults({}));
    PcEnd pc(sim), cleanPc(clean);
    sim.SetCommunicationMode(true);
    clean.SetCommunicationMode(true);
    const auto frames = pc.Exchange(QueryFrame(3, 0));
    const auto good = cleanPc.Exchange(QueryFrame(3, 0));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(CheckByteOk(frames[0]));
    // The spoiled frame matches a clean controller's answer in every byte except the last.
    EXPECT_EQ(Frame(frames[0].begin(), frames[0].end() - 1),
              Frame(good[0].begin(), good[0].end() - 1));

    f.corruptShare = 0.5;
    SimController half(WithFaults(f));
    const auto got = Answered(half, 200);
    const auto n = std::count(got.begin(), got.end(), true);
    // Half of 200 answers spoiled leaves about 100 good ones; the bounds allow 60 to 140.
    EXPECT_GT(n, 60);
    EXPECT_LT(n, 140);
}

TEST(Faults, NoiseComesBetweenFramesAndIsNeverAPreambleByte) {
    FaultSettings f;
    f.noiseShare = 1.0;
    SimController sim(WithFaults(f));
    PcEnd pc(sim);
    sim.SetCommunicationMode(true);
    // Send and ReadAll expose the raw stream, noise included.
    pc.Send(QueryFrame(7, '1'));
    const Bytes stream = pc.ReadAll();
    const auto frames = SplitFrames(stream);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(sim.RowsInUse(7, '1')));
    std::size_t frameBytes = 0;
    for (const Frame& fr : frames) {
        EXPECT_TRUE(CheckByteOk(fr));
        frameBytes += fr.size();
    }
    const Bytes noise = NoiseBytes(stream);
    EXPECT_GE(noise.size(), frames.size()) << "at least one noise byte before every frame";
    EXPECT_EQ(stream.size(), frameBytes + noise.size());
    // Noise never contains 0xFF, so it cannot fake a preamble; frames and noise together account
    // for every byte.
    EXPECT_EQ(std::count(noise.begin(), noise.end(), 0xFF), 0);
}

TEST(Faults, DelayHoldsEveryAnswerBack) {
    FaultSettings f;
    f.delayMs = 750;
    SimController sim(WithFaults(f));
    sim.SetCommunicationMode(true);
    // Received at 100 ms with a 750 ms delay, nothing is available at 849 ms and the answer
    // appears at 850 ms.
    sim.Receive(QueryFrame(4, 0), 100);
    EXPECT_EQ(sim.Available(849), 0u);
    EXPECT_EQ(sim.NextAvailableMs(), 850);
}

TEST(Faults, SilentAfterNRequestsAnswersNothingMoreNotEvenTheModeCommand) {
    FaultSettings f;
    f.silentAfter = 3;
    SimController sim(WithFaults(f));
    PcEnd pc(sim);
    pc.EnterMode();
    // Counting the mode command, three requests are answered; the fourth and all later ones get
    // nothing.
    EXPECT_EQ(pc.Exchange(QueryFrame(4, 0)).size(), 1u);
    EXPECT_EQ(pc.Exchange(QueryFrame(4, 0)).size(), 1u);
    EXPECT_TRUE(pc.Exchange(QueryFrame(4, 0)).empty());
    EXPECT_TRUE(pc.Exchange(QueryFrame(block::kMode, kEnterMode)).empty());
    EXPECT_TRUE(pc.Exchange(SetFrame(4, 0, {'1', 0, 'Y'})).empty());
    // The lost set request leaves the stored payload unchanged.
    EXPECT_NE(sim.Payload(4, 0), (Bytes{'1', 0, 'Y'})) << "a lost request changes nothing";
}

TEST(Faults, ResetAfterNLeavesCommunicationModeAsAfterAPowerCut) {
    FaultSettings f;
    f.resetAfter = 2;
    SimController sim(WithFaults(f));
    PcEnd pc(sim);
    // Element 3's text holds a count that each power cut raises by one.
    const std::string interruptsBefore = sim.ElementText(3, 0);
    pc.EnterMode();
    // With resetAfter 2, the mode command and this query are answered, and then the controller
    // leaves communication mode.
    EXPECT_EQ(pc.Exchange(QueryFrame(4, 0)).size(), 1u) << "the second request is still answered";
    EXPECT_FALSE(sim.InCommunicationMode());
    EXPECT_TRUE(pc.Exchange(QueryFrame(4, 0)).empty());
    EXPECT_EQ(std::stoi(sim.ElementText(3, 0)), std::stoi(interruptsBefore) + 1);
    // Entering the mode again restores answers.
    pc.EnterMode();
    EXPECT_EQ(pc.Exchange(QueryFrame(4, 0)).size(), 1u);
    EXPECT_EQ(sim.Stats().powerCuts, 1);
}

// A mode written by a test: more modes join the same way.
class DropBlock : public FaultMode {
  public:
    explicit DropBlock(int b) : block_(b) {}
    std::string_view Name() const override { return "drop-block"; }
    // Returning false refuses the request, which then counts as lost.
    bool Admit(const Request& r, FaultContext&) override { return r.block != block_; }

  private:
    int block_;
};

TEST(Faults, ModesCanBeAddedFromOutside) {
    SimController sim(WithFaults({}));
    // The controller takes ownership of the mode through the unique_ptr.
    sim.AddFaultMode(std::make_unique<DropBlock>(6));
    PcEnd pc(sim);
    pc.EnterMode();
    EXPECT_TRUE(pc.Exchange(QueryFrame(6, '1')).empty());
    EXPECT_EQ(pc.Exchange(QueryFrame(4, 0)).size(), 1u);
    // Only the block-6 query was refused, so exactly one request is lost.
    EXPECT_EQ(sim.Stats().lostRequests, 1);
}

}  // namespace
}  // namespace tvx::sim::test
