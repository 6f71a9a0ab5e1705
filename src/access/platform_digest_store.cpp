#include "access/platform_digest_store.h"

#include <QDir>
#include <QStandardPaths>

#include "access/file_digest_store.h"

#ifdef Q_OS_WIN
#include "access/fallback_digest_store.h"
#include "access/settings_digest_store.h"
#endif

namespace tvx {

namespace {

#ifdef Q_OS_WIN
std::unique_ptr<DigestStore> RegistryStore(const QString& root) {
    const QString key = root + QStringLiteral("\\Software\\Tarnovexa");
    // Earlier installations were 32-bit programs: their value lives in the registry's 32-bit
    // view, which a 64-bit build must ask for by name.
    return std::make_unique<SettingsDigestStore>(
        std::make_unique<QSettings>(key, QSettings::Registry32Format), key);
}
#endif

}  // namespace

std::unique_ptr<DigestStore> OpenDigestStore(const QString& configFolder) {
    if (!configFolder.isEmpty())
        return std::make_unique<FileDigestStore>(QDir(configFolder).filePath(kDigestFileName));
#ifdef Q_OS_WIN
    return std::make_unique<FallbackDigestStore>(RegistryStore("HKEY_LOCAL_MACHINE"),
                                                 RegistryStore("HKEY_CURRENT_USER"));
#else
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    return std::make_unique<FileDigestStore>(QDir(folder + "/tarnovexa").filePath(kDigestFileName));
#endif
}

}  // namespace tvx
