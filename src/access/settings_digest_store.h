#pragma once

#include <QSettings>
#include <memory>

#include "access/digest_store.h"

namespace tvx {

// The digest as the text value "VAL1" of a QSettings store: on Windows the registry key
// "Software\Tarnovexa", where earlier installations keep it.
class SettingsDigestStore : public DigestStore {
  public:
    static constexpr const char* kValueName = "VAL1";

    // location names the store in messages (the registry key).
    SettingsDigestStore(std::unique_ptr<QSettings> settings, QString location);

    StoredDigest Read() const override;
    // One value is replaced whole by the registry itself; sync() tells whether it was allowed.
    StoreWrite Write(const QString& digest) override;
    QString Location() const override;

  private:
    std::unique_ptr<QSettings> settings_;
    QString location_;
};

}  // namespace tvx
