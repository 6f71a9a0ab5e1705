#pragma once

#include <QString>

#include "access/digest_store.h"

namespace tvx {

// The password in force, read from and written to a digest store. Problems come back as the
// text the user is shown.
class StoredPassword {
  public:
    struct Loaded {
        bool ok = false;
        QString digest;   // when ok
        QString problem;  // when not
    };

    explicit StoredPassword(DigestStore& store);

    // The stored digest. Nothing stored yet means the empty password: its digest is stored then.
    // A store that refuses that write (no right to write it) still leaves the empty password in
    // force for this run, instead of refusing every password.
    Loaded Load();

    // Stores the digest of password; the problem text when it could not be stored.
    QString Set(const QString& password);

  private:
    DigestStore& store_;
};

}  // namespace tvx
