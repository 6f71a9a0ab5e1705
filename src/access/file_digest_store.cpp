#include "access/file_digest_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "file/file_save.h"

namespace tvx {

namespace {

// A digest is 32 characters; anything much longer is not ours and is not read whole.
constexpr qint64 kReadLimit = 4096;

}  // namespace

FileDigestStore::FileDigestStore(QString path) : path_(std::move(path)) {}

StoredDigest FileDigestStore::Read() const {
    const QFileInfo info(path_);
    if (!info.exists()) return {};
    QFile file(path_);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        const QString why = info.isDir() ? QStringLiteral("it is a folder") : file.errorString();
        return {StoredDigest::Kind::Unreadable, {}, why};
    }
    QString text = QString::fromLatin1(file.read(kReadLimit));
    // Tolerate the line end an editor or `echo` adds; nothing else is trimmed.
    if (text.endsWith(u'\n')) text.chop(1);
    if (text.endsWith(u'\r')) text.chop(1);
    if (text.isEmpty()) return {};
    return {StoredDigest::Kind::Text, text, {}};
}

StoreWrite FileDigestStore::Write(const QString& digest) {
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder))
        return {false, QStringLiteral("the folder %1 cannot be created").arg(folder)};
    const SaveOutcome saved =
        SaveFileReplacing(std::filesystem::path(path_.toStdU16String()), digest.toStdString());
    return {saved.ok, QString::fromStdString(saved.error)};
}

QString FileDigestStore::Location() const { return QDir::toNativeSeparators(path_); }

}  // namespace tvx
