#pragma once

#include <string>

#include "data/element_list.h"

namespace tvx {

// What reading a calibration file yields: the elements have already been set from the file;
// these four lists become, in this order, the tasks that bring the controller in line with it.
struct LoadPlan {
    bool ok = false;
    std::string error;          // one line for the user when ok is false
    ElementList resets;         // command list: the tables named in the file are cleared
    ElementList mainWrite;      // write and re-read: every record read from the file
    ElementList sorts;          // command list: the rewritten tables are sorted
    ElementList warningLevels;  // write and re-read: the warning levels once more
};

}  // namespace tvx
