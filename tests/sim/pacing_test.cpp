#include <gtest/gtest.h>

#include "pc_end.h"

namespace tvx::sim::test {
namespace {

constexpr double kByteMs = 10.0 * 1000.0 / 9600.0;

// Reads the answer byte by byte, noting when each one became readable.
std::vector<std::int64_t> ArrivalTimes(SimController& sim) {
    std::vector<std::int64_t> times;
    while (auto next = sim.NextAvailableMs()) {
        if (!sim.Take(*next)) break;
        times.push_back(*next);
    }
    return times;
}

class Pacing : public ::testing::Test {
  protected:
    void SetUp() override { sim.SetCommunicationMode(true); }
    SimController sim{SimConfig{}};
};

TEST_F(Pacing, AnAnswerStartsAfterTheRequestsOwnBytesAndTakesItsWireTime) {
    const std::int64_t sent = 5000;
    sim.Receive(QueryFrame(3, 0), sent);
    EXPECT_EQ(sim.Available(sent + 8), 0u) << "7 request bytes and 1 answer byte need 8.3 ms";
    const auto times = ArrivalTimes(sim);
    ASSERT_EQ(times.size(), 31u);
    EXPECT_GE(times.front() - sent, 8 * kByteMs);
    EXPECT_GE(times.back() - sent, (7 + 31) * kByteMs);
    EXPECT_LE(times.back() - sent, (7 + 31) * kByteMs + 1);
}

TEST_F(Pacing, NBytesTakeAtLeastNTimesTheByteTime) {
    const std::int64_t sent = 2000;
    sim.Receive(QueryFrame(11, '1'), sent);  // a whole level table, one frame per row
    const auto times = ArrivalTimes(sim);
    ASSERT_GT(times.size(), 300u);
    for (std::size_t n : {std::size_t{1}, std::size_t{10}, std::size_t{100}, times.size()}) {
        // The 7 bytes of the query first, then n answer bytes.
        EXPECT_GE(times[n - 1] - sent, static_cast<double>(7 + n) * 1.04) << n << " bytes";
    }
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

TEST_F(Pacing, BackToBackRequestsShareOneLine) {
    // The second query arrives while the first answer is still going out: its answer follows.
    const Frame q = QueryFrame(4, 0);
    std::vector<std::uint8_t> both(q);
    both.insert(both.end(), q.begin(), q.end());
    sim.Receive(both, 0);
    const auto times = ArrivalTimes(sim);
    ASSERT_EQ(times.size(), 22u);
    EXPECT_GE(times.back(), (14 + 11) * kByteMs);
}

TEST(NoPacing, EverythingIsReadableTheMomentItIsSent) {
    SimConfig c;
    c.paced = false;
    SimController sim(c);
    sim.SetCommunicationMode(true);
    sim.Receive(QueryFrame(11, '1'), 777);
    EXPECT_EQ(sim.NextAvailableMs(), 777);
    EXPECT_EQ(sim.Available(777), static_cast<std::size_t>(sim.RowsInUse(11, '1')) * 18);
}

}  // namespace
}  // namespace tvx::sim::test
