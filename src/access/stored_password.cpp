/*
 * Turns what a store reads into the digest in force or a problem for the user. A missing value
 * means the empty password, whose digest is stored on the spot. An unreadable store or text that
 * is not a digest is refused. Set writes the digest of a new password.
 */
#include "access/stored_password.h"

#include "access/password_digest.h"

namespace tvx {

StoredPassword::StoredPassword(DigestStore& store) : store_(store) {}

StoredPassword::Loaded StoredPassword::Load() {
    StoredDigest stored = store_.Read();
    switch (stored.kind) {
        case StoredDigest::Kind::Missing: {
            const QString empty = PasswordDigest(QString());
            // Whether the store takes it or not, the empty password is the one in force.
            store_.Write(empty);
            return {true, empty, {}};
        }
        case StoredDigest::Kind::Unreadable:
            return {false,
                    {},
                    QStringLiteral("The stored password cannot be read from %1: %2")
                        .arg(store_.Location(), stored.error)};
        case StoredDigest::Kind::Text:
            break;
    }
    // Text that is not 32 upper-case hex digits, such as a lower-case digest, is treated as
    // damage, not as a password to compare.
    if (!IsDigestText(stored.text))
        return {false,
                {},
                QStringLiteral("The stored password in %1 is damaged: it is not a password digest")
                    .arg(store_.Location())};
    return {true, stored.text, {}};
}

// An empty return means the digest was stored.
QString StoredPassword::Set(const QString& password) {
    const StoreWrite write = store_.Write(PasswordDigest(password));
    if (write.written) return {};
    return QStringLiteral("The new password cannot be stored in %1: %2")
        .arg(store_.Location(), write.error);
}

}  // namespace tvx
