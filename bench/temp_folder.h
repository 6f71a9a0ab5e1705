/*
 * Makes a uniquely named folder under the system's temporary folder and deletes it, with its
 * contents, when the object dies; copying is forbidden so only one owner ever deletes it.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tvx::bench {

// A fresh folder in the system's temporary folder, removed afterwards.
struct TempFolder {
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tvx-bench-XXXXXX").string();
        // On failure `path` stays empty.
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempFolder() {
        // The error is dropped so the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path path;
};

}  // namespace tvx::bench
