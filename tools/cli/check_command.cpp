// check: a calibration file's tables looked at for rows out of order, without a controller.
#include <cstdio>

#include "arguments.h"
#include "commands.h"
#include "file/curve_file_check.h"
#include "file/disk_read.h"
#include "file/file_name.h"

namespace tvx::cli {

namespace {

// Out-of-order rows exit with kExitOutOfOrder, which is 1. An unreadable file exits 3 instead.
const char kCheckUsage[] =
    "usage: tarnovexa-cli check FILE\n"
    "  Looks at the tables of the calibration file FILE (*.tvx, or *.imp of the earlier\n"
    "  program) and lists every row out of order: a level-volume row whose level is not above\n"
    "  the previous row's or whose volume falls below it, a thermal drift row whose temperature\n"
    "  is not above the previous row's. One line per row: compartment, table and what is wrong,\n"
    "  separated by tabs. Exits 0 when every table is in order, 1 when a row is not.\n";

}  // namespace

// Accepts exactly one path. The file is read, its tables are checked, each faulty row is printed
// on stdout and the total goes to stderr, so stdout carries only the fault lines.
int RunCheck(const Args& args) {
    if (WantsHelp(args)) return Help(kCheckUsage);
    // A lone empty argument or one starting with '-' is refused as well. With several arguments,
    // the message names the last one.
    if (args.size() != 1 || args.front().empty() || args.front()[0] == '-') {
        return UsageError(
            args.empty() ? "a calibration file is needed" : "unexpected '" + args.back() + "'",
            kCheckUsage);
    }
    const std::string& path = args.front();
    std::string bytes;
    std::string error;
    if (!ReadFileBytes(PathFromUtf8(path), bytes, error)) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", error.c_str());
        return kExitFile;
    }
    // A failed check means the file itself could not be taken apart. That is a file error, kept
    // apart from rows out of order.
    const FileCurveCheck check = CheckFileCurves(bytes);
    if (!check.ok) {
        std::fprintf(stderr, "tarnovexa-cli: %s: %s\n", path.c_str(), check.error.c_str());
        return kExitFile;
    }
    std::size_t rows = 0;
    for (const TableFaults& t : check.tables) {
        for (const CurveFault& f : t.faults) {
            // The compartment is stored as a character code, so it prints as its digit.
            std::printf("%c\t%s\t%s\n", static_cast<char>(t.compartment),
                        TableName(t.table).c_str(), FaultText(f).c_str());
            ++rows;
        }
    }
    if (rows == 0) {
        std::fprintf(stderr, "%s: every table is in order\n", path.c_str());
        return kExitOk;
    }
    // With rows == 1 the message reads "1 row out of order"; any other count gets the plural.
    std::fprintf(stderr, "%s: %zu row%s out of order\n", path.c_str(), rows, rows == 1 ? "" : "s");
    return kExitOutOfOrder;
}

}  // namespace tvx::cli
