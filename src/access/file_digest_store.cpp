/*
 * Keeps the digest as the whole content of one file. Read maps a missing or empty file to Missing,
 * a folder or a failed read to Unreadable, and anything else to Text. Write creates the folder and
 * hands the text to SaveFileReplacing.
 */
#include "access/file_digest_store.h"

#include <QDir>
#include <QFileInfo>
#include <system_error>

#include "file/disk_read.h"
#include "file/file_name.h"
#include "file/file_save.h"

namespace tvx {

namespace {

// A digest is 32 characters; anything much longer is not ours and is not read into memory.
constexpr std::size_t kReadLimit = 4096;

}  // namespace

FileDigestStore::FileDigestStore(QString path) : path_(std::move(path)) {}

StoredDigest FileDigestStore::Read() const {
    const std::filesystem::path file = PathFromUtf8(path_.toStdString());
    std::error_code ec;
    // exists() with an error code also gives false when the check itself fails, so a path that
    // cannot be checked reads as Missing.
    if (!std::filesystem::exists(file, ec)) return {};
    if (std::filesystem::is_directory(file, ec))
        return {StoredDigest::Kind::Unreadable, {}, QStringLiteral("it is a folder")};
    std::string bytes;
    std::string error;
    if (!ReadFileBytes(file, bytes, error, kReadLimit))
        return {StoredDigest::Kind::Unreadable, {}, QString::fromStdString(error)};
    // Latin-1 turns each byte into one character, so every byte survives; text that is not a
    // digest is turned away later by IsDigestText in StoredPassword.
    QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Tolerate the line end an editor or `echo` adds; nothing else is trimmed.
    if (text.endsWith(u'\n')) text.chop(1);
    // Checked after the newline is chopped, so "...\r\n" loses both characters, and a lone
    // trailing "\r" goes as well.
    if (text.endsWith(u'\r')) text.chop(1);
    // A file holding only a line end counts as nothing stored, the same as no file.
    if (text.isEmpty()) return {};
    return {StoredDigest::Kind::Text, text, {}};
}

StoreWrite FileDigestStore::Write(const QString& digest) {
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder))
        return {false, QStringLiteral("the folder %1 cannot be created").arg(folder)};
    const SaveOutcome saved =
        SaveFileReplacing(PathFromUtf8(path_.toStdString()), digest.toStdString());
    return {saved.ok, QString::fromStdString(saved.error)};
}

QString FileDigestStore::Location() const { return QDir::toNativeSeparators(path_); }

}  // namespace tvx
