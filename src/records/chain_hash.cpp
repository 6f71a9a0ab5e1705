/*
 * Computes event seals and file digests as lower-case hex SHA-256 through Qt's hash class.
 * EventHash feeds the previous seal first, then the event's fields in a fixed order, then each
 * change.
 */
#include "records/chain_hash.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace tvx::records {

namespace {

void Field(QCryptographicHash& hash, std::string_view text) {
    // Each field goes in as its decimal length, a colon, then its bytes: "ab" then "c" gives
    // "2:ab1:c", while "a" then "bc" gives "1:a2:bc".
    const std::string length = std::to_string(text.size()) + ':';
    hash.addData(QByteArrayView(length.data(), static_cast<qsizetype>(length.size())));
    hash.addData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace

std::string EventHash(const StoredEvent& e) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Field(hash, e.previousHash);
    Field(hash, std::to_string(e.id));
    Field(hash, std::to_string(e.visit));
    Field(hash, e.time);
    Field(hash, e.kind);
    Field(hash, e.controller.vehicleId);
    Field(hash, e.controller.serialNumber);
    Field(hash, e.controller.software);
    Field(hash, e.technician);
    Field(hash, e.hostUser);
    Field(hash, e.subject);
    Field(hash, e.fileHash);
    Field(hash, OutcomeText(e.outcome));
    // The change count comes first, so removing a change alters the bytes before the changes as
    // well.
    Field(hash, std::to_string(e.changes.size()));
    for (const Change& c : e.changes) {
        Field(hash, c.element);
        Field(hash, c.before);
        Field(hash, c.after);
        Field(hash, OutcomeText(c.outcome));
    }
    return hash.result().toHex().toStdString();
}

std::string Sha256Hex(std::string_view bytes) {
    return QCryptographicHash::hash(
               QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
               QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

}  // namespace tvx::records
