#pragma once

#include <string>

#include "commands.h"

namespace tvx::cli {

// The usage text on stderr; kExitUsage.
int Usage(const char* text);
// The usage text on stdout, as asked for; kExitOk.
int Help(const char* text);
// One line naming what is wrong, then the usage text; kExitUsage.
int UsageError(const std::string& message, const char* usage);
// "--help" or "-h" among the arguments.
bool WantsHelp(const Args& args);

}  // namespace tvx::cli
