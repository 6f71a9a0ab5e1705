#pragma once

#include <QString>

namespace tvx {

// What reading a password store found.
struct StoredDigest {
    enum class Kind {
        Missing,     // nothing stored yet, or an empty value: the empty password is in force
        Text,        // a text, not yet known to be a digest
        Unreadable,  // the store exists but could not be read
    };
    Kind kind = Kind::Missing;
    QString text;   // Kind::Text
    QString error;  // Kind::Unreadable: why, for the user
};

struct StoreWrite {
    bool written = false;
    QString error;  // when not written: why, for the user
};

// Where the password digest lives: the registry, a file. A write replaces the digest whole or
// leaves the old one in place: a store cut off half-way would refuse every password.
class DigestStore {
  public:
    virtual ~DigestStore() = default;

    virtual StoredDigest Read() const = 0;
    virtual StoreWrite Write(const QString& digest) = 0;
    // For messages: the file's path or the registry key.
    virtual QString Location() const = 0;
};

}  // namespace tvx
