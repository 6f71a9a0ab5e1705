#pragma once

#include <string>
#include <string_view>

#include "data/element.h"
#include "data/value_codec.h"

namespace tvx {

// The checks a value the user gives must pass before it is stored, whether it is typed into a
// page or given on the command line: an offered choice for a choice list, the element's range or
// characters, and the sealing margins' own limits (at least 5 litres, or 1 to 199 millimetres).
// A text that is no number where one is needed is refused with its reason, never thrown.
Validation CheckGivenValue(const Element& element, std::string_view text);

// A sealing margin as the controller keeps it: three digits, zeros in front ("7" gives "007").
std::string SealingMarginText(std::string_view text);

// Whether the element is one of the sealing margins (block 26).
bool IsSealingMargin(const Element& element);

// The sealing margins' own limits, by the unit in their label: at least 5 litres, or 1 to 199
// millimetres; a text that is no whole number is never in range.
Validation SealingMarginRule(const Element& element, std::string_view text);

}  // namespace tvx
