/*
 * Checks a compartment's two calibration tables for rows out of order. CurvePointsOf reads the
 * rows in use from the catalogue as numbers, and CheckCurve compares each point with the one
 * before it. CheckCatalogueCurves runs this over both tables of compartments '1' to '9'. FaultText
 * and ApplyAnywayQuestion turn the faults into the question asked before a write.
 */
#include "data/curve_check.h"

#include "data/element_head.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {

namespace {

// Beyond this many the question names how many more there are: a box must fit on the screen.
constexpr std::size_t kQuestionLines = 10;

}  // namespace

// Any identifier other than thermal drift is taken as the level to volume table.
CurveKind CurveKindOf(std::uint8_t table) {
    return table == id::kThermalDrift ? CurveKind::kThermalDrift : CurveKind::kLevelVolume;
}

std::vector<CurveFault> CheckCurve(CurveKind kind, const std::vector<CurvePoint>& points) {
    std::vector<CurveFault> faults;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const CurvePoint& p = points[i - 1];
        const CurvePoint& q = points[i];
        if (kind == CurveKind::kThermalDrift) {
            // The test is a negation, so an equal temperature is a fault too; thermal drift's y
            // may rise or fall, so only x is checked.
            if (!(q.x > p.x))
                faults.push_back({q.row, p.row, CurveFault::Reason::kTemperatureNotAbove});
            continue;
        }
        if (!(q.x > p.x)) faults.push_back({q.row, p.row, CurveFault::Reason::kLevelNotAbove});
        // Level and volume are checked separately, so one row can add two faults; an equal volume
        // passes, but an equal level does not.
        if (q.y < p.y) faults.push_back({q.row, p.row, CurveFault::Reason::kVolumeBelow});
    }
    return faults;
}

std::string FaultText(const CurveFault& fault) {
    const char* what = "";
    switch (fault.reason) {
        case CurveFault::Reason::kLevelNotAbove:
            what = "'s level is not above row ";
            break;
        case CurveFault::Reason::kVolumeBelow:
            what = "'s volume is below row ";
            break;
        case CurveFault::Reason::kTemperatureNotAbove:
            what = "'s temperature is not above row ";
            break;
    }
    return "Row " + std::to_string(fault.row) + what + std::to_string(fault.previousRow) + "'s";
}

std::string ApplyAnywayQuestion(const std::vector<CurveFault>& faults) {
    // One fault gives a single line. With 13 faults, the first 10 are listed, then "... and 3
    // more.".
    if (faults.size() == 1) return FaultText(faults.front()) + ": apply anyway?";
    std::string text;
    for (std::size_t i = 0; i < faults.size() && i < kQuestionLines; ++i)
        text += FaultText(faults[i]) + ".\n";
    if (faults.size() > kQuestionLines)
        text += "... and " + std::to_string(faults.size() - kQuestionLines) + " more.\n";
    return text + "\nApply anyway?";
}

std::vector<CurvePoint> CurvePointsOf(const ElementHead& head, std::uint8_t table,
                                      std::uint8_t compartment) {
    std::vector<CurvePoint> points;
    const Element* header = head.Find(table, compartment, 0, 0);
    if (header == nullptr) return points;
    // A header whose text is not a whole number gives a count of 0, so no points are read.
    const int count = ParseWhole(DisplayText(*header)).value_or(0);
    for (int row = 1; row <= count; ++row) {
        const auto x = ParseReal(head.ReadingText(table, compartment, 1, row));
        const auto y = ParseReal(head.ReadingText(table, compartment, 2, row));
        if (x && y) points.push_back({row, *x, *y});
    }
    return points;
}

std::vector<TableFaults> CheckCatalogueCurves(const ElementHead& head) {
    std::vector<TableFaults> found;
    for (std::uint8_t c = '1'; c <= '9'; ++c) {
        for (const std::uint8_t table : {id::kThermalDrift, id::kLevelTable}) {
            // A table the catalogue lacks for this compartment is skipped rather than reported.
            if (head.Find(table, c, 0, 0) == nullptr) continue;
            std::vector<CurveFault> faults =
                CheckCurve(CurveKindOf(table), CurvePointsOf(head, table, c));
            if (!faults.empty()) found.push_back({c, table, std::move(faults)});
        }
    }
    return found;
}

std::string TableName(std::uint8_t table) {
    return table == id::kThermalDrift ? "Thermal Drift Array" : "Level Volume Array";
}

}  // namespace tvx
