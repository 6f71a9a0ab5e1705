#pragma once

#include <QString>
#include <memory>

#include "access/digest_store.h"

namespace tvx {

// The name of the digest file wherever the store is a file.
inline constexpr const char* kDigestFileName = "tarnovexa.digest";

// The password store of this machine. configFolder, when not empty (the program passes
// TARNOVEXA_CONFIG_DIR), holds the store as a file on every platform, so tests and demos never
// touch an installation's password. Otherwise: on Windows the registry value "VAL1" of
// "Software\Tarnovexa", machine-wide with a per-user fallback; elsewhere a file in the user's
// configuration folder, beside the settings file.
std::unique_ptr<DigestStore> OpenDigestStore(const QString& configFolder);

}  // namespace tvx
