#pragma once

#include <string>

// Edits of a saved calibration file's text, for tests that load a changed or damaged file.
namespace tvx::test {

// Removes the rows from `first` on of the table whose head starts with `head`.
std::string WithoutRowsFrom(std::string text, const std::string& head, int first);

// Replaces the last field of the line that starts with `start`, searched from `after`.
std::string WithLastField(std::string text, const std::string& after, const std::string& start,
                          const std::string& field);

}  // namespace tvx::test
