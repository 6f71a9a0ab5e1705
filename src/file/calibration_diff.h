#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/element_head.h"
#include "data/warning_level_check.h"

namespace tvx {

// What a calibration file says, value by value and row by row, as the reader would take it:
// the last line for a key wins, texts with their surrounding blanks removed. Keys and table
// heads are recognised with the catalogue, so that only what a load would use is compared.
struct CalibrationEntries {
    // (compartment, file key) -> value text
    std::map<std::pair<std::uint8_t, std::string>, std::string> values;
    // (compartment, table head key, row) -> the row's texts joined by TABs
    std::map<std::tuple<std::uint8_t, std::string, int>, std::string> rows;
    // (compartment, table head key) -> number of rows (the last row number read)
    std::map<std::pair<std::uint8_t, std::string>, int> tables;
};
CalibrationEntries ParseCalibrationEntries(std::string_view bytes, const ElementHead& head);

// One disagreement. An empty side text means that side has nothing there.
struct CalibrationDifference {
    std::uint8_t compartment = 0;  // 0 system, '1'..'9'
    std::string key;               // a file key, or a table's name and row ("LEVEL. DATA --> 3")
    int row = 0;                   // the table row; 0 for a value
    std::string controllerText;
    std::string fileText;
    std::uint8_t identifier = 0;  // the value's or the table's element; filled by CompareWithFile
    std::string label;            // what the window calls it; filled by CompareWithFile
    // The codec's reason when the controller would keep its own value for the file's (a load
    // still writes the record, with the controller's value); empty otherwise.
    std::string refusal;
};

// What a load of `file` would change in a controller that holds `controller`: each value the
// file gives that differs, and each row of each table the file gives, for every row either side
// has (a load clears such a table before it writes the file's rows). System first, then by
// compartment; within one, the values by key, then the table rows.
std::vector<CalibrationDifference> CompareCalibrations(const CalibrationEntries& controller,
                                                       const CalibrationEntries& file);

// What a load of `fileBytes` would change in the controller whose values `head` holds, or why
// the load would refuse the file (with its line).
struct FileComparison {
    bool ok = false;
    std::string error;
    std::vector<CalibrationDifference> differences;
    // The warning levels that would break their order or exceed the capacity after the load,
    // in the compartments the file gives; asked about before the load.
    std::vector<WarningLevelBreach> warningLevels;
    // Of those, the ones the load brings: not held by the controller already with the same
    // values. What the window asks about, so a controller's own old breach among levels the
    // file leaves as they are does not stand in the way of every load.
    std::vector<WarningLevelBreach> warningLevelsBrought;
    // What a load would do beyond changing values, one sentence each, before any value is
    // written: a change of the number of compartments, a compartment the file gives no values
    // for, a compartment the controller reports no sensor on.
    std::vector<std::string> notes;
};
// The load is tried on the catalogue and undone: both sides are the values as the controller
// would hold them after the codec, so "5" and "5.0" of a one-decimal value agree, a compartment
// height reads with its offset on both sides, a value the codec refuses is listed with its
// refusal (the controller keeps its own), and what this controller's software does not carry
// (sealing margins of another version) or never takes (read-only values) is left out. Callers hold
// the catalogue lock; the catalogue is as it was afterwards (each compartment's dielectric choices
// those of its sensor, as after a save).
FileComparison CompareWithFile(ElementHead& head, std::string_view fileBytes);

// After a load and its read-back: what loading the file again would still change, and the
// file's values the codec refused, so an empty answer means the controller took the file. A
// file the reader refuses gives one difference naming the reason.
std::vector<CalibrationDifference> ValuesNotTaken(ElementHead& head, std::string_view fileBytes);

// What differs between two calibration files as texts, both ways: each value either file gives
// that the other gives otherwise or not at all, and each row of each table either file gives.
// For what saving a file again would change in it; the first file's texts stand where a
// comparison with a controller has the controller's.
std::vector<CalibrationDifference> CompareFiles(std::string_view first, std::string_view second);

}  // namespace tvx
