#pragma once

#include <string>
#include <vector>

namespace tvx::cli {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitLink = 2;  // no controller found, or the link was lost
inline constexpr int kExitFile = 3;
inline constexpr int kExitDiffers = 1;   // diff: the controller and the file disagree
inline constexpr int kExitNotTaken = 4;  // load: the controller holds some of the values otherwise
inline constexpr int kExitOutOfOrder = 1;  // check: a table has a row out of order
// set, load: the warning levels would break their order or exceed the capacity (without --force)
inline constexpr int kExitWarningLevels = 6;

using Args = std::vector<std::string>;

// Each command gets the arguments after its name and returns the exit code.
int RunCatalogue(const Args& args);
int RunPorts(const Args& args);
int RunDetect(const Args& args);
int RunRead(const Args& args);
int RunHistory(const Args& args);
int RunClock(const Args& args);
// read, and with "-o FILE" the calibration file of what was read.
int RunReadCalibration(const Args& args);
int RunLoad(const Args& args);
int RunDiff(const Args& args);
int RunCheck(const Args& args);
int RunBackups(const Args& args);
// A calibration file without a controller.
int RunShow(const Args& args);
int RunSet(const Args& args);
// diff FILE_A FILE_B: what a load of FILE_B would change in a controller holding FILE_A.
int RunDiffFiles(const Args& args);
// One table of a controller or a calibration file as CSV, and back into a file.
int RunTable(const Args& args);
// The service report of a visit, as a PDF or as text.
int RunReport(const Args& args);
// The vehicle record: list, show, verify, export, push.
int RunRecords(const Args& args);

}  // namespace tvx::cli
