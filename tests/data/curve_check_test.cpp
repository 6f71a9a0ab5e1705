/*
 * Checks CheckCurve, which walks a table's points in order and reports each row that breaks the
 * order against the row before it. For a level/volume table the level must rise and the volume may
 * not fall; for thermal drift only the temperature must rise. Also checks the text that asks
 * whether to apply a table anyway, and CurvePointsOf, which takes the points from a compartment's
 * table in the catalogue.
 */
#include "data/curve_check.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {
namespace {

using Reason = CurveFault::Reason;

// One table: its kind, its points as row, x and y, and every fault CheckCurve must report, in
// order.
struct CurveCase {
    const char* name;
    CurveKind kind;
    std::vector<CurvePoint> points;
    std::vector<CurveFault> faults;
};

class CurveCheckCases : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveCheckCases, FindsEveryRowOutOfOrder) {
    EXPECT_EQ(CheckCurve(GetParam().kind, GetParam().points), GetParam().faults);
}

// Equal volumes pass, as the Rising case shows. A row is compared with the row just before it even
// when that row was itself at fault: in DriftTemperatureRepeats row 4 is checked against row 3,
// not row 2.
INSTANTIATE_TEST_SUITE_P(
    Tables, CurveCheckCases,
    ::testing::Values(
        CurveCase{"Rising", CurveKind::kLevelVolume, {{1, 0, 0}, {2, 100, 50}, {3, 200, 50}}, {}},
        CurveCase{"EqualLevels",
                  CurveKind::kLevelVolume,
                  {{1, 0, 0}, {2, 100, 50}, {3, 100, 60}},
                  {{3, 2, Reason::kLevelNotAbove}}},
        CurveCase{"FallingVolume",
                  CurveKind::kLevelVolume,
                  {{10, 0, 0}, {11, 100, 500}, {12, 200, 499.5}, {13, 300, 600}},
                  {{12, 11, Reason::kVolumeBelow}}},
        // A row typed before its neighbour breaks both orders at once.
        CurveCase{"RowOutOfPlace",
                  CurveKind::kLevelVolume,
                  {{1, 100, 50}, {2, 50, 20}, {3, 200, 90}},
                  {{2, 1, Reason::kLevelNotAbove}, {2, 1, Reason::kVolumeBelow}}},
        // The row after a skipped one is compared with the last one that has numbers.
        CurveCase{"GapInRows",
                  CurveKind::kLevelVolume,
                  {{1, 0, 0}, {2, 100, 50}, {4, 90, 60}},
                  {{4, 2, Reason::kLevelNotAbove}}},
        CurveCase{"SingleRow", CurveKind::kLevelVolume, {{1, 50, 10}}, {}},
        CurveCase{"EmptyTable", CurveKind::kThermalDrift, {}, {}},
        // The drift's error may rise and fall: only the temperature must rise.
        CurveCase{"DriftErrorFalls",
                  CurveKind::kThermalDrift,
                  {{1, -20, 3}, {2, 0, -1}, {3, 40, -4}},
                  {}},
        CurveCase{"DriftTemperatureRepeats",
                  CurveKind::kThermalDrift,
                  {{1, -20, 3}, {2, 15, 0}, {3, 15, 1}, {4, 10, 2}},
                  {{3, 2, Reason::kTemperatureNotAbove}, {4, 3, Reason::kTemperatureNotAbove}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurveCheckText, OneFaultIsAskedInOneSentence) {
    const std::vector<CurveFault> one{{12, 11, Reason::kVolumeBelow}};
    // A single fault becomes one sentence ending in ': apply anyway?'.
    EXPECT_EQ(ApplyAnywayQuestion(one), "Row 12's volume is below row 11's: apply anyway?");
    EXPECT_EQ(FaultText({3, 2, Reason::kLevelNotAbove}), "Row 3's level is not above row 2's");
    EXPECT_EQ(FaultText({5, 4, Reason::kTemperatureNotAbove}),
              "Row 5's temperature is not above row 4's");
}

TEST(CurveCheckText, ManyFaultsAreListedAndCut) {
    std::vector<CurveFault> many;
    // Thirteen faults for rows 2 to 14: the first ten (rows 2 to 11) are listed one per line, and
    // the remaining 13 - 10 = 3 are summed up.
    for (int row = 2; row <= 14; ++row) many.push_back({row, row - 1, Reason::kVolumeBelow});
    const std::string q = ApplyAnywayQuestion(many);
    EXPECT_NE(q.find("Row 2's volume is below row 1's.\n"), std::string::npos);
    EXPECT_NE(q.find("Row 11's volume"), std::string::npos);
    EXPECT_EQ(q.find("Row 12's volume"), std::string::npos);
    EXPECT_NE(q.find("... and 3 more."), std::string::npos);
    EXPECT_TRUE(q.ends_with("\nApply anyway?"));
}

// The points come from the rows in use only, and a row never received is left out.
TEST(CurveCheckCatalogue, TakesTheRowsInUseWithValues) {
    auto head = BuildCatalogue();
    const std::uint8_t c = '2';
    // The header holds the number of rows in use, 4, so row 5 is left out however it was stored.
    StoreUnsigned(*head->Find(id::kLevelTable, c, 0, 0), 4);
    const double rows[][2] = {{0, 0}, {100, 400}, {0, 0}, {300, 350}, {400, 500}};
    for (int row = 1; row <= 5; ++row) {
        if (row == 3) continue;  // never received
        StoreReal(*head->Find(id::kLevelTable, c, 1, row), rows[row - 1][0]);
        StoreReal(*head->Find(id::kLevelTable, c, 2, row), rows[row - 1][1]);
    }
    // Rows 1, 2 and 4 remain. Row 4's volume of 350 is below row 2's 400, so the fault is reported
    // against row 2, the last row with numbers.
    const std::vector<CurvePoint> points = CurvePointsOf(*head, id::kLevelTable, c);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].row, 1);
    EXPECT_EQ(points[1].row, 2);
    EXPECT_EQ(points[2].row, 4);
    EXPECT_DOUBLE_EQ(points[2].x, 300);
    EXPECT_EQ(CheckCurve(CurveKind::kLevelVolume, points),
              (std::vector<CurveFault>{{4, 2, Reason::kVolumeBelow}}));
    // Nothing of the drift table was stored, so it yields no points.
    EXPECT_TRUE(CurvePointsOf(*head, id::kThermalDrift, c).empty());
}

}  // namespace
}  // namespace tvx
