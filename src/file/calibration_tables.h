#pragma once

#include <string>

#include "data/element_head.h"

namespace tvx {

// An element heads a table when the catalogue has a cell in column 1, row 1 under its
// identifier and compartment: the product list and each compartment's two calibration tables.
inline bool IsTable(const ElementHead& head, const Element& element) {
    return element.Column() == 0 && element.Row() == 0 &&
           head.Find(element.Identifier(), element.Compartment(), 1, 1) != nullptr;
}

// A table is named by the part of its head key before the first TAB ("LEVEL. DATA -->").
inline std::string HeadKeyName(const std::string& headKey) {
    return Trim(headKey.substr(0, headKey.find('\t')));
}

}  // namespace tvx
