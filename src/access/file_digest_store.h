#pragma once

#include "access/digest_store.h"

namespace tvx {

// The digest as the whole content of a small text file (the registry's stand-in off Windows, and
// the store wherever TARNOVEXA_CONFIG_DIR points).
class FileDigestStore : public DigestStore {
  public:
    explicit FileDigestStore(QString path);

    StoredDigest Read() const override;
    // Through a temporary file on the disk, renamed over the old one; the folder is created when
    // missing.
    StoreWrite Write(const QString& digest) override;
    QString Location() const override;

  private:
    QString path_;
};

}  // namespace tvx
