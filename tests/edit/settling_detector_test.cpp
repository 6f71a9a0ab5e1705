/*
 * Feeds SettlingDetector with levels taken at 500 ms steps and checks when it calls the surface
 * settled. The parameterised cases vary noise, slow creep, a single wave, the age of the last
 * reading and the number of readings. A separate test checks the reported level and spread, and
 * that Clear forgets earlier readings.
 */
#include "edit/settling_detector.h"

#include <gtest/gtest.h>

#include <functional>

namespace tvx {
namespace {

struct SettlingCase {
    const char* what;
    // The level read at each 500 ms poll, from time 0, for `polls` polls.
    std::function<double(int poll)> level;
    int polls;
    std::int64_t askedAtMs;  // when the state is looked at
    bool settled;
};

void PrintTo(const SettlingCase& c, std::ostream* os) { *os << c.what; }

class Settling : public ::testing::TestWithParam<SettlingCase> {};

TEST_P(Settling, OnlyASteadyFreshSurfaceCountsAsSettled) {
    const SettlingCase& c = GetParam();
    SettlingDetector d;  // 1 mm over 5 s
    // Readings go in at i * 500 ms, so 12 polls end at 5500 ms and 30 polls at 14500 ms.
    for (int i = 0; i < c.polls; ++i) d.Add(i * 500, c.level(i));
    const SettlingState s = d.At(c.askedAtMs);
    EXPECT_EQ(s.settled, c.settled) << "spread " << s.spreadMm << ", stable " << s.stableMs;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Settling,
    ::testing::Values(SettlingCase{"calm with noise", [](int i) { return 500.0 + (i % 3) * 0.4; },
                                   12, 5500, true},
                      SettlingCase{"calm, but not yet for 5 s",
                                   [](int i) { return 500.0 + (i % 2) * 0.4; }, 10, 4500, false},
                      SettlingCase{"creeping 0.3 mm a second",
                                   [](int i) { return 500.0 + i * 0.15; }, 30, 14500, false},
                      SettlingCase{"one wave 1.5 mm high 3 s ago",
                                   [](int i) { return i == 18 ? 501.5 : 500.0; }, 24, 11500, false},
                      SettlingCase{"calm, but the last reading is 3 s old",
                                   [](int) { return 500.0; }, 12, 8500, false},
                      SettlingCase{"too few readings", [](int i) { return i == 0 ? 400.0 : 500.0; },
                                   3, 6000, false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the description becomes '_'.
        std::string name = info.param.what;
        for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(Settling, TheLevelIsTheMeanOfTheCalmReadingsAndClearForgetsThem) {
    SettlingDetector d;
    d.Add(0, 300.0);  // still rising then
    // i from 1 to 12 puts readings at 500 to 6000 ms. The window 1000..6000 keeps i = 2..12: six
    // even ones at 500.6 and five odd ones at 500.2, which gives the mean below and a spread of
    // 0.4.
    for (int i = 1; i <= 12; ++i) d.Add(i * 500, i % 2 ? 500.2 : 500.6);
    SettlingState s = d.At(6000);
    ASSERT_TRUE(s.settled);
    // The mean of the readings of the last 5 s (1000 to 6000 ms), never of the rising one.
    EXPECT_NEAR(s.levelMm, (6 * 500.6 + 5 * 500.2) / 11, 1e-9);
    EXPECT_NEAR(s.spreadMm, 0.4, 1e-9);
    // After Clear, one fresh reading is not enough to count as settled again.
    d.Clear();
    d.Add(6500, 500.4);
    EXPECT_FALSE(d.At(6500).settled);
}

}  // namespace
}  // namespace tvx
