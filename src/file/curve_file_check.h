#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/curve_check.h"

namespace tvx {

// A calibration file's tables checked for rows out of order, without a controller.
struct FileCurveCheck {
    bool ok = false;                  // the file could be read
    std::string error;                // one line for the user when it could not
    std::vector<TableFaults> tables;  // the tables with rows out of order
};

// Reads the file's bytes into a catalogue of its own in which every element is present, then
// checks both tables of every compartment the file names.
FileCurveCheck CheckFileCurves(std::string_view bytes);

}  // namespace tvx
