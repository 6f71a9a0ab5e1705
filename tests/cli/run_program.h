#pragma once

#include <string>
#include <vector>

namespace tvx::test {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program with the arguments (no shell), waits for it and collects both outputs.
ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args);

// Splits text into lines at LF (a CR before it stays).
std::vector<std::string> Lines(const std::string& text);
// Splits a line at TAB.
std::vector<std::string> Fields(const std::string& line);

}  // namespace tvx::test
