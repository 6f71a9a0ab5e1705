#include <cstdio>
#include <string>
#include <string_view>

#include "commands.h"

namespace {

struct Command {
    const char* name;
    const char* synopsis;
    int (*run)(const tvx::cli::Args&);
};

const Command kCommands[] = {
    {"catalogue", "catalogue [--version TEXT]   the controller's data items, one per line",
     tvx::cli::RunCatalogue},
    {"ports", "ports                          the host's serial ports and COM1 .. COM9",
     tvx::cli::RunPorts},
    {"detect", "detect [--port P]              find the controller; port, software, compartments",
     tvx::cli::RunDetect},
    {"read", "read --port P [-o FILE.tvx]    read everything; one value per line, or the file",
     tvx::cli::RunReadCalibration},
    {"load", "load --port P FILE.tvx         load a calibration file into the controller",
     tvx::cli::RunLoad},
    {"diff", "diff --port P FILE.tvx         what a load of the file would change",
     tvx::cli::RunDiff},
    {"history", "history --port P [-o FILE]     the controller's history log",
     tvx::cli::RunHistory},
    {"clock", "clock --port P [--set-host | --set \"DD/MM/YY HH:MM\"]  show or set the clock",
     tvx::cli::RunClock},
};

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: tarnovexa-cli COMMAND [OPTIONS]\n\ncommands:\n");
    for (const Command& c : kCommands) std::fprintf(out, "  %s\n", c.synopsis);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return tvx::cli::kExitUsage;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return tvx::cli::kExitOk;
    }
    for (const Command& c : kCommands) {
        if (name == c.name) return c.run(tvx::cli::Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "tarnovexa-cli: unknown command '%s'\n", argv[1]);
    PrintUsage(stderr);
    return tvx::cli::kExitUsage;
}
