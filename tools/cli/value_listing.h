#pragma once

#include <cstdio>
#include <string>

#include "data/element.h"

namespace tvx::cli {

// A field of a tab-separated line: tabs and line breaks inside it are written as \t, \r, \n.
std::string Field(const std::string& text);

// The name a value is listed under: its file key, or its label where it has none.
std::string ListedName(const Element& e);

// One value as read and show list them: compartment, name, column, row, value, separated by
// tabs.
void PrintValue(std::FILE* out, const Element& e);

}  // namespace tvx::cli
