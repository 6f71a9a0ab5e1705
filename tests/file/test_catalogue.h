#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/element_head.h"
#include "data/element_list.h"

namespace tvx::test {

// The full catalogue, activated for the software version (present flags, sealing margins).
std::unique_ptr<ElementHead> ActivatedCatalogue(const std::string& version = "13.01.02");

// Every saved element and table cell given a plausible value of its type, as after a read:
// nine compartments, tables with a few rows, a second-generation sensor in even compartments.
void FillAsRead(ElementHead& head);

// A calibration file around the given lines: header, the lines (CR LF each), closing line.
std::string CalibrationFile(const std::vector<std::string>& lines);
std::string HeaderLine();

// (identifier, compartment, row) of each element of a list, to compare lists at a glance.
using Ref = std::tuple<int, char, int>;
std::vector<Ref> Refs(const ElementList& list);

}  // namespace tvx::test
