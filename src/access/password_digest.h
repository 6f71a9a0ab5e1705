#pragma once

#include <QString>

namespace tvx {

// The password itself is never kept: only the MD5 of its Windows-1252 bytes (no terminator, no
// salt, nothing trimmed), written as 32 upper-case hexadecimal digits. Stores written by earlier
// installations hold exactly this text, so neither the bytes nor the spelling may change.
QString PasswordDigest(const QString& password);

// True for 32 characters from "0123456789ABCDEF"; anything else in a store is damage.
bool IsDigestText(const QString& text);

}  // namespace tvx
