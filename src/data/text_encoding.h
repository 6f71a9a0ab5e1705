#pragma once

#include <string>
#include <string_view>

namespace tvx {

// The controller's and the files' texts are 8-bit Windows-1252 (the degree sign is 0xB0, the
// plus-minus sign 0xB1); terminals and the window speak Unicode. These convert at that boundary.
std::string Windows1252ToUtf8(std::string_view text);
// Characters without a Windows-1252 byte become '?'.
std::string Utf8ToWindows1252(std::string_view text);

}  // namespace tvx
