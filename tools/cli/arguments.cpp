#include "arguments.h"

#include <algorithm>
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

bool TakeOption(Args& args, const char* name, std::optional<std::string>& value) {
    const auto option = std::find(args.begin(), args.end(), name);
    if (option == args.end()) return true;
    if (option + 1 == args.end()) return false;
    value = option[1];
    args.erase(option, option + 2);
    return true;
}

bool TakeFlag(Args& args, const char* name) {
    const auto flag = std::find(args.begin(), args.end(), name);
    if (flag == args.end()) return false;
    args.erase(flag);
    return true;
}

}  // namespace tvx::cli
