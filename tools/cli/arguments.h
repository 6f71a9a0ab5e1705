#pragma once

#include <optional>
#include <string>

#include "commands.h"

namespace tvx::cli {

// The program's arguments (argv[1] on) as UTF-8 text, the form every name takes in the program.
// On Windows they are taken from the wide command line, where argv would hold them in the
// system's 8-bit code page, and the console is set to show the UTF-8 the program prints.
Args ProgramArguments(int argc, char** argv);

// The usage text on stderr; kExitUsage.
int Usage(const char* text);
// The usage text on stdout, as asked for; kExitOk.
int Help(const char* text);
// One line naming what is wrong, then the usage text; kExitUsage.
int UsageError(const std::string& message, const char* usage);
// "--help" or "-h" among the arguments.
bool WantsHelp(const Args& args);
// Takes "NAME VALUE" out of the arguments, wherever it stands. False when NAME has no value.
bool TakeOption(Args& args, const char* name, std::optional<std::string>& value);
// Takes the flag NAME out of the arguments, wherever it stands; whether it was there.
bool TakeFlag(Args& args, const char* name);

}  // namespace tvx::cli
