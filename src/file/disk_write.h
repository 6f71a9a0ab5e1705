#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tvx {

// Creates (or empties) the file at `path`, writes every byte and has the system put them on the
// disk, not only in its cache, before returning. Opened through the path itself, so folder names
// outside ASCII work on every system. False with `reason` set when any step failed.
bool WriteFileToDisk(const std::filesystem::path& path, std::string_view bytes,
                     std::string& reason);

}  // namespace tvx
