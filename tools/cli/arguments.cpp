/*
 * Turns the process's arguments into UTF-8 strings and gives the commands small helpers: printers
 * for usage and help that return exit codes, and functions that find and remove an option with its
 * value, or a lone flag, wherever it stands in an argument list.
 */
#include "arguments.h"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace tvx::cli {

#ifdef _WIN32

namespace {

// Two passes. The first, with no buffer and length -1, returns the byte count including the
// terminator. A count of 0 (failure) or 1 (only the terminator) gives an empty string. The second
// pass fills a buffer of exactly that size.
std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back();  // the terminator
    return utf8;
}

}  // namespace

Args ProgramArguments(int argc, char** argv) {
    SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // When the wide command line cannot be split, argv is used as given, without conversion.
    if (wide == nullptr) return Args(argv + 1, argv + argc);
    Args args;
    // Starts at 1 to skip the program name, as the fallback does with argv + 1.
    for (int i = 1; i < count; ++i) args.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return args;
}

#else

Args ProgramArguments(int argc, char** argv) { return Args(argv + 1, argv + argc); }

#endif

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

// Only the first NAME is taken. When NAME is absent, value keeps what it held and the result is
// true. When NAME is the last argument, neither args nor value change. Example: {"--output",
// "r.txt", "f"} leaves value "r.txt" and args {"f"}.
bool TakeOption(Args& args, const char* name, std::optional<std::string>& value) {
    const auto option = std::find(args.begin(), args.end(), name);
    if (option == args.end()) return true;
    if (option + 1 == args.end()) return false;
    value = option[1];
    args.erase(option, option + 2);
    return true;
}

// Erases only the first match, so any later copies of the flag stay in args.
bool TakeFlag(Args& args, const char* name) {
    const auto flag = std::find(args.begin(), args.end(), name);
    if (flag == args.end()) return false;
    args.erase(flag);
    return true;
}

}  // namespace tvx::cli
