#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "data/text_encoding.h"

namespace tvx::ui {

// The controller's and the files' 8-bit texts (Windows-1252) as the window shows them, and back.
inline QString FromWire(std::string_view text) {
    return QString::fromStdString(Windows1252ToUtf8(text));
}
inline std::string ToWire(const QString& text) { return Utf8ToWindows1252(text.toStdString()); }

}  // namespace tvx::ui
