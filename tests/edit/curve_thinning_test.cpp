#include "edit/curve_thinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tvx {
namespace {

// A round tank's curve: slow at the bottom and top, fast in the middle.
std::vector<FillingPoint> RoundTank(int n) {
    std::vector<FillingPoint> points;
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / (n - 1);
        const double volume = 5000.0 * (x - std::sin(2.0 * M_PI * x) / (2.0 * M_PI));
        points.push_back(FillingPoint{volume, 1600.0 * x});
    }
    return points;
}

// The volume the kept points give at a level, by straight lines as the controller reads it.
double TableVolume(const std::vector<FillingPoint>& p, const std::vector<std::size_t>& kept,
                   double level) {
    for (std::size_t k = 1; k < kept.size(); ++k) {
        const FillingPoint& a = p[kept[k - 1]];
        const FillingPoint& b = p[kept[k]];
        if (level <= b.levelMm) {
            return a.litres + (b.litres - a.litres) * (level - a.levelMm) / (b.levelMm - a.levelMm);
        }
    }
    return p[kept.back()].litres;
}

TEST(CurveThinning, KeepsTheEndsAndFollowsTheCurveClosely) {
    const auto points = RoundTank(1000);
    const ThinnedCurve t = ThinCurve(points, 200);
    ASSERT_EQ(t.kept.size(), 200u);
    EXPECT_EQ(t.kept.front(), 0u);
    EXPECT_EQ(t.kept.back(), 999u);
    double worst = 0;
    for (const FillingPoint& p : points) {
        worst = std::max(worst, std::abs(TableVolume(points, t.kept, p.levelMm) - p.litres));
    }
    EXPECT_NEAR(worst, t.maxDeviationLitres, 1e-9);
    // Rows gather where the curve bends most (a quarter and three quarters up), and do better
    // than every fifth point would.
    std::vector<std::size_t> even;
    for (std::size_t i = 0; i < 200; ++i) even.push_back((i * 999 + 99) / 199);
    double evenWorst = 0;
    for (const FillingPoint& p : points) {
        evenWorst = std::max(evenWorst, std::abs(TableVolume(points, even, p.levelMm) - p.litres));
    }
    EXPECT_LT(worst, 0.8 * evenWorst);
}

TEST(CurveThinning, ALevelThatDoesNotRiseIsKeptAsARow) {
    // A file edited by hand may hold one; the straight lines never jump over it.
    std::vector<FillingPoint> points = RoundTank(400);
    points[200].levelMm = points[199].levelMm;
    const ThinnedCurve t = ThinCurve(points, 50);
    EXPECT_LE(t.kept.size(), 50u);
    EXPECT_NE(std::find(t.kept.begin(), t.kept.end(), 199u), t.kept.end());
    EXPECT_NE(std::find(t.kept.begin(), t.kept.end(), 200u), t.kept.end());
}

TEST(CurveThinning, FewPointsAreAllKept) {
    const auto points = RoundTank(150);
    const ThinnedCurve t = ThinCurve(points, 200);
    EXPECT_EQ(t.kept.size(), 150u);
    EXPECT_EQ(t.maxDeviationLitres, 0.0);
    EXPECT_TRUE(ThinCurve({}, 200).kept.empty());
}

}  // namespace
}  // namespace tvx
