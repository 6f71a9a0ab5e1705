// The walk over the whole chain that tells a record kept whole from one changed afterwards.
#include <QSqlError>
#include <QSqlQuery>
#include <unordered_map>

#include "file/file_name.h"
#include "records/chain_hash.h"
#include "records/record_sql.h"
#include "records/records_store.h"

namespace tvx::records {

namespace {

std::string Event(std::int64_t id) { return "event " + std::to_string(id); }

}  // namespace

Verification RecordsStore::Verify() const {
    Verification v;
    if (!open_) {
        v.error = "the vehicle record " + Utf8FromPath(path_) + " is not open";
        return v;
    }
    // Where each seal was seen: an event that follows an earlier one than the event before it
    // has events inserted between them.
    std::unordered_map<std::string, std::int64_t> sealOf;
    std::string previous(kChainStart);
    std::int64_t previousId = 0;
    auto fault = [&](std::int64_t id, std::string what) {
        v.faults.push_back({id, std::move(what)});
    };
    QString error;
    const bool read = ReadEvents(
        Database(), QStringLiteral("1"), {},
        [&](const StoredEvent& e) {
            ++v.events;
            // An event whose own seal fails is the one at fault, whatever it claims to follow.
            if (e.malformed || EventHash(e) != e.hash) {
                fault(e.id, Event(e.id) + " was changed after it was recorded, or added");
            } else if (e.previousHash != previous) {
                const auto earlier = sealOf.find(e.previousHash);
                if (previousId == 0) {
                    fault(e.id, "the events before " + Event(e.id) + " were removed");
                } else if (earlier != sealOf.end()) {
                    fault(previousId, Event(previousId) + " was inserted: " + Event(e.id) +
                                          " follows " + Event(earlier->second));
                } else {
                    fault(e.id, Event(e.id) + " does not follow " + Event(previousId) +
                                    ": an event between them was removed, or " + Event(previousId) +
                                    " was changed and sealed again");
                }
            }
            sealOf.emplace(e.hash, e.id);
            previous = e.hash;
            previousId = e.id;
        },
        error);
    if (!read) {
        v.error =
            "the vehicle record " + Utf8FromPath(path_) + " cannot be read: " + error.toStdString();
        return v;
    }
    // The chain's end is kept apart from it, so events cut from the end are missed too.
    const std::int64_t lastEvent = MetaNumber(Database(), QStringLiteral("last_event"));
    QSqlQuery q(Database());
    std::string lastHash;
    if (q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'last_hash'")) && q.next())
        lastHash = q.value(0).toString().toStdString();
    if (lastEvent > previousId) {
        fault(previousId, "the events after " + Event(previousId) + " were removed (the record " +
                              "ended at " + Event(lastEvent) + ")");
    } else if (lastEvent < previousId) {
        fault(previousId,
              "the events after " + Event(lastEvent) + " were added outside the program");
    } else if (previousId != 0 && lastHash != previous) {
        fault(previousId, "the record's end does not match " + Event(previousId));
    }
    // A change kept for no event is a row added by hand.
    if (q.exec(QStringLiteral("SELECT DISTINCT event FROM changes WHERE event NOT IN "
                              "(SELECT id FROM events)"))) {
        while (q.next())
            fault(q.value(0).toLongLong(), "changes of " + Event(q.value(0).toLongLong()) +
                                               " were added, but the record holds no such event");
    }
    v.ok = v.faults.empty();
    return v;
}

}  // namespace tvx::records
