#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tvx {

// A calibration file is about 100 kB; anything far larger is not one.
inline constexpr std::size_t kMaxCalibrationFileSize = 16 * 1024 * 1024;

// The whole file's bytes, or false with a line for the user (UTF-8, naming the file). A file of
// more than `limit` bytes is refused rather than read into memory: nothing we read is that large.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& error,
                   std::size_t limit = kMaxCalibrationFileSize);

}  // namespace tvx
