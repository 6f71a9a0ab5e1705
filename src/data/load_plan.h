#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/element_list.h"

namespace tvx {

// A value the file gives that its rule refused: the element kept what it held before.
struct RefusedValue {
    int line = 0;                  // the file's line, counted from 1
    std::uint8_t compartment = 0;  // 0 system, '1'..'9'
    std::string key;               // the file key, or a table's name and row ("LEVEL. DATA --> 3")
    std::string text;              // as the file gives it
    std::string reason;            // the rule's message
};

// How much of a file a load writes: every record it gives, or only the records whose values
// differ from the controller's (a table that differs in any way is written whole).
enum class LoadScope { kWholeFile, kChangedOnly };

// What reading a calibration file yields: the elements have already been set from the file;
// these four lists become, in this order, the tasks that bring the controller in line with it.
struct LoadPlan {
    bool ok = false;
    std::string error;                  // one line for the user when ok is false
    ElementList resets;                 // command list: the tables named in the file are cleared
    ElementList mainWrite;              // write and re-read: every record read from the file
    ElementList sorts;                  // command list: the rewritten tables are sorted
    ElementList warningLevels;          // write and re-read: the warning levels once more
    std::vector<RefusedValue> refused;  // in the order of the file's lines
    // A load of the changed records only: the records to read back, as (block, compartment),
    // instead of reading everything again after each write.
    LoadScope scope = LoadScope::kWholeFile;
    std::set<std::pair<std::uint8_t, std::uint8_t>> readBack;
};

}  // namespace tvx
