/*
 * Converts text between Windows-1252 bytes and UTF-8. Bytes below 0x80 and from 0xA0 up keep their
 * value as the code point; bytes 0x80-0x9F go through kHigh. On the way back, malformed UTF-8 and
 * code points with no Windows-1252 byte become '?'.
 */
#include "data/text_encoding.h"

#include <cstdint>

namespace tvx {
namespace {

// Code points of bytes 0x80 to 0x9F; 0 where Windows-1252 leaves the byte undefined.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t CodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        const char32_t cp = kHigh[byte - 0x80];
        return cp != 0 ? cp : byte;  // undefined bytes pass through as C1 controls
    }
    return byte;
}

// Writes at most three bytes, since CodePoint never returns more than 0xFFFF. For example, 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Code points 0x80-0x9F come back as their own byte, matching CodePoint's pass-through. A code
// point above 0xFF that is not in the table, such as U+4E2D, becomes '?'.
char ToByte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
    }
    if (cp >= 0x80 && cp < 0xA0) return static_cast<char>(cp);
    return '?';
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) AppendUtf8(out, CodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = b;
        // The lead byte sets how many continuation bytes follow and keeps only its payload bits,
        // so 0xE2 gives 2 extra bytes and a cp of 2. A four-byte sequence decodes above 0xFFFF,
        // and ToByte turns it into '?'.
        if (b >= 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else if (b >= 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0x80) {
            out.push_back('?');  // a stray continuation byte
            ++i;
            continue;
        }
        // When the last continuation byte would lie past the end, one '?' stands for all remaining
        // bytes.
        if (i + extra >= text.size()) {  // a sequence cut short at the end
            out.push_back('?');
            break;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cb = static_cast<unsigned char>(text[i + k]);
            if ((cb & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (cb & 0x3F);
        }
        out.push_back(valid ? ToByte(cp) : '?');
        // After a bad continuation byte, only the lead byte is consumed, so the following byte is
        // decoded on its own.
        i += valid ? extra + 1 : 1;
    }
    return out;
}

}  // namespace tvx
