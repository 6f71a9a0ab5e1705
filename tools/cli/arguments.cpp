#include "arguments.h"

#include <cstdio>

namespace tvx::cli {

int Usage(const char* text) {
    std::fputs(text, stderr);
    return kExitUsage;
}

int Help(const char* text) {
    std::fputs(text, stdout);
    return kExitOk;
}

int UsageError(const std::string& message, const char* usage) {
    std::fprintf(stderr, "tarnovexa-cli: %s\n", message.c_str());
    return Usage(usage);
}

bool WantsHelp(const Args& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

}  // namespace tvx::cli
