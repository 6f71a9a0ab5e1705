#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace tvx::e2e {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with the arguments and extra environment entries ("NAME=value"), waits for it
// and collects both outputs.
ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {});

// tarnovexa-sim serving one controller on a pty behind `linkPath`, from "ready" to destruction.
class SimProcess {
  public:
    SimProcess(const std::string& linkPath, const std::vector<std::string>& options);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    bool Ready() const { return ready_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool ready_ = false;
};

using test::TempFolder;

// Splits text into lines at LF (a CR before it stays).
std::vector<std::string> Lines(const std::string& text);
// Splits a line at TAB.
std::vector<std::string> Fields(const std::string& line);

}  // namespace tvx::e2e
