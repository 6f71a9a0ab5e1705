#include "access/password_digest.h"

#include <QCryptographicHash>

#include "data/text_encoding.h"

namespace tvx {

QString PasswordDigest(const QString& password) {
    // The edit field of the system this replaces held single-byte text: characters without a
    // Windows-1252 byte arrived there as '?', and they hash as '?' here too.
    const std::string bytes = Utf8ToWindows1252(password.toStdString());
    const QByteArray hash =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Md5);
    return QString::fromLatin1(hash.toHex().toUpper());
}

bool IsDigestText(const QString& text) {
    if (text.size() != 32) return false;
    for (const QChar c : text) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool letter = c >= u'A' && c <= u'F';
        if (!digit && !letter) return false;
    }
    return true;
}

}  // namespace tvx
