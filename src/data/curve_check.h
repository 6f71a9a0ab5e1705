#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

class ElementHead;

// The two calibration tables of a compartment read as curves: level on x and volume on y, or
// temperature on x and level error on y. The controller interpolates between neighbouring rows,
// so a row whose level (temperature) is not above the previous row's, or whose volume falls
// below the previous row's, is almost always a typing error; the check finds them before the
// table is written and whenever a file is looked at.
enum class CurveKind { kLevelVolume, kThermalDrift };

struct CurvePoint {
    int row = 0;  // the table's row number, from 1
    double x = 0;
    double y = 0;
};

struct CurveFault {
    enum class Reason { kLevelNotAbove, kVolumeBelow, kTemperatureNotAbove };
    int row = 0;
    int previousRow = 0;  // the row it was compared with
    Reason reason = Reason::kLevelNotAbove;

    bool operator==(const CurveFault&) const = default;
};

// The table's identifier: level to volume or thermal drift.
CurveKind CurveKindOf(std::uint8_t table);

// Every row that breaks the order, in row order (a row may break it twice: its level and its
// volume). Each point is compared with the point before it in the list.
std::vector<CurveFault> CheckCurve(CurveKind kind, const std::vector<CurvePoint>& points);

// "Row 12's volume is below row 11's".
std::string FaultText(const CurveFault& fault);

// The question asked before such a table is written: one fault reads "Row 12's volume is below
// row 11's: apply anyway?"; several are listed, one a line, before "Apply anyway?".
std::string ApplyAnywayQuestion(const std::vector<CurveFault>& faults);

// The rows in use of a compartment's table (1 to the count its header holds) whose two cells
// hold numbers. A row without a value (never received) is left out, so the row after it is
// compared with the last row that has one. The caller holds the catalogue lock.
std::vector<CurvePoint> CurvePointsOf(const ElementHead& head, std::uint8_t table,
                                      std::uint8_t compartment);

// The faults of one table of one compartment.
struct TableFaults {
    std::uint8_t compartment = 0;  // '1'..'9'
    std::uint8_t table = 0;        // thermal drift or level to volume
    std::vector<CurveFault> faults;
};

// Both tables of every compartment the catalogue holds, thermal drift first; only the tables
// with faults are listed. The caller holds the catalogue lock.
std::vector<TableFaults> CheckCatalogueCurves(const ElementHead& head);

// "Thermal Drift Array" or "Level Volume Array", as the compartment page's tabs name them.
std::string TableName(std::uint8_t table);

}  // namespace tvx
