#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tvx {

// A file's name travels through the program as UTF-8 text: what the window's dialogs give, what
// the command line gives, the worker's load file name. It becomes a path only here, and files are
// opened only through a path, so that on Windows every name reaches the system through its wide
// calls and a folder such as C:\Users\Müller\Prüfung works wherever a file is named. A name
// handed to the path's own constructors would be read in the system's 8-bit code page there.
std::filesystem::path PathFromUtf8(std::string_view utf8);

// The path as UTF-8 text, for messages and for the window; never for opening the file.
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace tvx
