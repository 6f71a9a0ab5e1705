#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/element_head.h"
#include "file/calibration_diff.h"
#include "records/record_types.h"

namespace tvx::records {

// The controller whose values the catalogue holds, in UTF-8 (callers hold the catalogue lock).
ControllerIdentity IdentityOf(const ElementHead& head, std::string_view softwareVersion);

// The element a difference concerns, as the record names it: "system: CO. NAME",
// "compartment 2: LEVEL. DATA --> 3".
std::string ElementName(const CalibrationDifference& difference);

// A value of the catalogue as the record names it, alike with ElementName: a table's cell by
// its table's name and row ("compartment 1: LEVEL. DATA --> 3").
std::string ElementName(const ElementHead& head, const Element& element);

// A write's changed values from the comparison made before it (controller's text before, the
// file's after). Those among `notTaken` (the same values, compared after the write) are marked
// "not taken", the others get `outcome`.
std::vector<Change> ChangesOf(const std::vector<CalibrationDifference>& planned, Outcome outcome,
                              const std::vector<CalibrationDifference>& notTaken = {});

// The event of a calibration file loaded into the controller (`kind` load, or restore for an
// as-found copy): the values the comparison before it planned to change, each taken, or failed
// with the load when it did not complete; those the controller holds otherwise afterwards
// (`notTaken`) are "not taken".
EventRecord LoadEvent(std::string_view kind, const std::string& path, std::string_view bytes,
                      const std::vector<CalibrationDifference>& planned, Outcome result,
                      const std::vector<CalibrationDifference>& notTaken = {});

}  // namespace tvx::records
