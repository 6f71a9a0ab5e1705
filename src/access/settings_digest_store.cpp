/*
 * Reads and writes the digest as one string value through QSettings. It syncs on every call, so
 * each read sees the store as it is now and each write reports a failure at once.
 */
#include "access/settings_digest_store.h"

namespace tvx {

SettingsDigestStore::SettingsDigestStore(std::unique_ptr<QSettings> settings, QString location)
    : settings_(std::move(settings)), location_(std::move(location)) {}

StoredDigest SettingsDigestStore::Read() const {
    // Syncing first picks up a value written by another process since the last read.
    settings_->sync();
    if (settings_->status() == QSettings::FormatError)
        return {StoredDigest::Kind::Unreadable, {}, QStringLiteral("the store is not readable")};
    const QVariant value = settings_->value(kValueName);
    // No value at all means nothing is stored yet.
    if (!value.isValid()) return {};
    // A number or binary value written by something else is not a digest text.
    if (value.typeId() != QMetaType::QString)
        return {StoredDigest::Kind::Unreadable,
                {},
                QStringLiteral("the value %1 is not text").arg(kValueName)};
    const QString text = value.toString();
    // An empty string counts as nothing stored, just as an empty file does.
    if (text.isEmpty()) return {};
    return {StoredDigest::Kind::Text, text, {}};
}

StoreWrite SettingsDigestStore::Write(const QString& digest) {
    settings_->setValue(kValueName, digest);
    settings_->sync();
    // Any status other than NoError after the sync, whether an access or a format error, is
    // reported as a missing right to write.
    if (settings_->status() != QSettings::NoError)
        return {false, QStringLiteral("you have no right to write there")};
    return {true, {}};
}

QString SettingsDigestStore::Location() const { return location_; }

}  // namespace tvx
