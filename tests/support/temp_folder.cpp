/*
 * Creates a unique temporary folder with mkdtemp and removes it recursively on destruction; if
 * creation fails, the path stays empty.
 */
#include "support/temp_folder.h"

#include <stdlib.h>

#include <system_error>

namespace tvx::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tvx-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace tvx::test
