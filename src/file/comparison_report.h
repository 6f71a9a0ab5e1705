#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "file/calibration_diff.h"

namespace tvx {

// A comparison as a text report a technician files with the truck's papers: the title line
// (UTF-8, given by the caller: what was compared with what), how many differences, then one
// line per difference with its place, field, key, the controller's text and the file's text,
// separated by TABs, so that it also opens as a spreadsheet (a value the controller would not
// take says so beside the file's text). UTF-8, lines ending in CR LF.
std::string ComparisonReport(std::string_view title,
                             const std::vector<CalibrationDifference>& differences);

// "system" or "compartment 3".
std::string PlaceText(std::uint8_t compartment);

// One difference as a sentence a technician reads, UTF-8: the page (as the caller names it),
// the field as the window labels it, then what the controller holds and what the file gives,
// a table row's cells separated by commas ("K.O.R.T., Product List row 7: the controller holds
// ADBLUE, 0.850, NO; the file gives no row 7").
std::string DifferenceInWords(const CalibrationDifference& d, std::string_view page);

}  // namespace tvx
