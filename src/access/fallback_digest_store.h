#pragma once

#include <memory>

#include "access/digest_store.h"

namespace tvx {

// A machine-wide store with a per-user one behind it. An ordinary user may not write the
// machine-wide store; without the fallback a first run there would have no digest to check
// against, and every password would be refused.
//
// Reading takes the machine-wide digest when there is one, else the per-user one. A write goes
// machine-wide, and per-user only while the machine-wide store holds nothing: once an
// administrator has set a machine-wide password, a per-user digest would never be read, so a
// write it refuses is reported instead of being parked where it has no effect.
class FallbackDigestStore : public DigestStore {
  public:
    FallbackDigestStore(std::unique_ptr<DigestStore> machine, std::unique_ptr<DigestStore> user);

    StoredDigest Read() const override;
    StoreWrite Write(const QString& digest) override;
    QString Location() const override;

  private:
    std::unique_ptr<DigestStore> machine_;
    std::unique_ptr<DigestStore> user_;
};

}  // namespace tvx
