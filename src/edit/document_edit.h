#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "file/calibration_document.h"

namespace tvx {

// Changes one value of the document with the checks a value typed on a page passes. `key` is a
// file key ("CO. NAME"), or a table's name and row ("LEVEL. DATA --> 3") whose `text` gives the
// row's columns from the first on, separated by TABs; a row one past the table's last extends it.
// Returns an empty text when stored, else why nothing was stored.
std::string SetDocumentValue(CalibrationDocument& document, std::uint8_t compartment,
                             std::string_view key, std::string_view text);

}  // namespace tvx
