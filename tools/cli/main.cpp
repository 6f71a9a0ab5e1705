/*
 * Entry point of the command-line tool. "--decimal-separator" is taken out of the arguments
 * wherever it stands and applied before anything else runs. The first remaining argument is then
 * matched against "--version", the help words and the command table. A matching command's run
 * function receives the arguments after the command's name. An empty argument list, an unknown
 * command or a bad separator prints usage to stderr and returns kExitUsage.
 */
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "arguments.h"
#include "commands.h"
#include "file/version_line.h"
#include "settings/regional_format.h"

namespace {

// One entry of the command table: the word that selects it, its usage text, and the function that
// runs it.
struct Command {
    const char* name;
    const char* synopsis;
    // Receives the arguments that follow the command's name, not the name itself.
    int (*run)(const tvx::cli::Args&);
};

// The order here is the order in which the usage lines are printed. Every name is distinct, so
// lookup finds at most one match.
const Command kCommands[] = {
    {"catalogue", "catalogue [--version TEXT]   the controller's data items, one per line",
     tvx::cli::RunCatalogue},
    {"ports", "ports                          the host's serial ports and COM1 .. COM9",
     tvx::cli::RunPorts},
    {"detect", "detect [--port P]              find the controller; port, software, compartments",
     tvx::cli::RunDetect},
    {"read", "read --port P [-o FILE.tvx]    read everything; one value per line, or the file",
     tvx::cli::RunReadCalibration},
    {"load",
     "load --port P [--no-backup] [--changed-only] FILE.tvx  load a calibration file into the "
     "controller",
     tvx::cli::RunLoad},
    {"diff",
     "diff --port P [--output REPORT] FILE.tvx  what a load of the file would change\n"
     "  diff FILE_A.tvx FILE_B.tvx      what a load of FILE_B would change in FILE_A",
     tvx::cli::RunDiff},
    {"check", "check FILE.tvx                 list the tables' rows that are out of order",
     tvx::cli::RunCheck},
    {"backups", "backups [--vehicle ID]         the as-found copies kept before writes",
     tvx::cli::RunBackups},
    {"show", "show FILE.tvx [KEY...]         a calibration file's values, as read prints them",
     tvx::cli::RunShow},
    {"set", "set FILE.tvx [--compartment N] KEY=VALUE...  change values of a calibration file",
     tvx::cli::RunSet},
    {"table",
     "table export (--port P | FILE.tvx) [--compartment N] --table level|drift|products -o X.csv\n"
     "  table import FILE.tvx [--compartment N] --table level|drift|products X.csv\n"
     "                                 one table as CSV, for a spreadsheet, and back",
     tvx::cli::RunTable},
    {"report",
     "report --port P [--as-found FILE.tvx] [--technician NAME] -o REPORT.pdf|REPORT.txt\n"
     "                                 the service report: what was found, what was left",
     tvx::cli::RunReport},
    {"records",
     "records list|show VISIT|verify|export -o FILE.csv|push\n"
     "                                 the vehicle record: visits, events, values changed",
     tvx::cli::RunRecords},
    {"history", "history --port P [-o FILE]     the controller's history log",
     tvx::cli::RunHistory},
    {"clock", "clock --port P [--set-host | --set \"DD/MM/YY HH:MM\"]  show or set the clock",
     tvx::cli::RunClock},
};

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: tarnovexa-cli COMMAND [OPTIONS] [--decimal-separator C]\n"
                 "       tarnovexa-cli --version\n\n"
                 "commands:\n");
    // Each synopsis is printed after two spaces of indent. Synopses that span several lines carry
    // their own indent after each embedded newline.
    for (const Command& c : kCommands) std::fprintf(out, "  %s\n", c.synopsis);
    std::fprintf(out,
                 "\nReal numbers are written and read with the decimal separator of this host's\n"
                 "regional settings; --decimal-separator . or , chooses it for one run.\n");
}

// Takes "--decimal-separator C" out of the arguments, wherever it stands. False when C is not
// one of the two separators a calibration file can hold.
bool TakeDecimalSeparator(tvx::cli::Args& args, std::optional<char>& chosen) {
    const auto option = std::find(args.begin(), args.end(), "--decimal-separator");
    if (option == args.end()) return true;
    // A missing value, or any value other than "." or ",", is refused.
    if (option + 1 == args.end() || (option[1] != "." && option[1] != ",")) return false;
    chosen = option[1][0];
    args.erase(option, option + 2);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tvx::cli::Args args = tvx::cli::ProgramArguments(argc, argv);
    std::optional<char> separator;
    // The separator is taken before the command is looked up, so it may stand before or after the
    // command's name.
    if (!TakeDecimalSeparator(args, separator)) {
        std::fprintf(stderr, "tarnovexa-cli: --decimal-separator takes . or ,\n");
        PrintUsage(stderr);
        return tvx::cli::kExitUsage;
    }
    // Called even when no option was given, with an empty optional.
    tvx::UseDecimalSeparator(separator);
    if (args.empty()) {
        PrintUsage(stderr);
        return tvx::cli::kExitUsage;
    }
    const std::string_view name = args.front();
    // "--version" counts only as the first argument; anywhere else it reaches the command's own
    // argument handling.
    if (name == "--version") {
        std::printf("%s\n", tvx::VersionLine("tarnovexa-cli").c_str());
        return tvx::cli::kExitOk;
    }
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return tvx::cli::kExitOk;
    }
    for (const Command& c : kCommands) {
        // The remaining arguments are copied without the command's name; the command's result
        // becomes the exit code.
        if (name == c.name) return c.run(tvx::cli::Args(args.begin() + 1, args.end()));
    }
    std::fprintf(stderr, "tarnovexa-cli: unknown command '%s'\n", args.front().c_str());
    PrintUsage(stderr);
    return tvx::cli::kExitUsage;
}
