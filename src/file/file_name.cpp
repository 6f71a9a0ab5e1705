/*
 * Converts between UTF-8 text and paths through char8_t strings, so the path reads the bytes as
 * UTF-8 and not in the system code page.
 */
#include "file/file_name.h"

namespace tvx {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    std::u8string text(utf8.size(), u8'\0');
    // Copies byte for byte, without checking that the text is valid UTF-8.
    for (std::size_t i = 0; i < utf8.size(); ++i) text[i] = static_cast<char8_t>(utf8[i]);
    return std::filesystem::path(text);
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace tvx
