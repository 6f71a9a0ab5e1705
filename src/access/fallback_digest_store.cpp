/*
 * Combines a machine-wide and a per-user digest store, so that reading, writing and naming the
 * location all prefer the machine-wide one while it holds anything. Each call reads the inner
 * stores again rather than remembering which one is in force.
 */
#include "access/fallback_digest_store.h"

namespace tvx {

FallbackDigestStore::FallbackDigestStore(std::unique_ptr<DigestStore> machine,
                                         std::unique_ptr<DigestStore> user)
    : machine_(std::move(machine)), user_(std::move(user)) {}

StoredDigest FallbackDigestStore::Read() const {
    StoredDigest machine = machine_->Read();
    if (machine.kind != StoredDigest::Kind::Missing) return machine;
    return user_->Read();
}

StoreWrite FallbackDigestStore::Write(const QString& digest) {
    StoreWrite machine = machine_->Write(digest);
    // A failed machine-wide write is returned as it is when that store already holds a digest or
    // cannot be read: falling back then would park a digest that Read never takes.
    if (machine.written || machine_->Read().kind != StoredDigest::Kind::Missing) return machine;
    StoreWrite user = user_->Write(digest);
    if (user.written) return user;
    // Location() names the machine-wide store; the per-user one is named here.
    return {false, QStringLiteral("%1; %2: %3").arg(machine.error, user_->Location(), user.error)};
}

QString FallbackDigestStore::Location() const {
    // Names the per-user store only when it is the one Read would take.
    const bool userInForce = machine_->Read().kind == StoredDigest::Kind::Missing &&
                             user_->Read().kind != StoredDigest::Kind::Missing;
    return userInForce ? user_->Location() : machine_->Location();
}

}  // namespace tvx
