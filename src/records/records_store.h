#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/record_types.h"

namespace tvx::records {

// A place where the chain of events does not hold: the event it concerns, and what was found.
struct ChainFault {
    std::int64_t event = 0;
    std::string what;
};

struct Verification {
    bool ok = false;    // every event checked and the chain whole
    std::string error;  // the record could not be read at all
    std::int64_t events = 0;
    std::vector<ChainFault> faults;
};

// The vehicle record of this laptop: every visit to a controller and every event in it, kept in
// an SQLite database in the user's data location, each event sealed to the one before it.
//
// Every call is one transaction, so a power cut loses at most the event being written; a record
// that cannot be written is reported, never thrown, so that a write to the controller never
// waits on it (the front ends ask the technician). One store is used from one thread.
class RecordsStore {
  public:
    static constexpr const char* kFileName = "records.sqlite";
    static constexpr int kSchemaVersion = 2;
    // A read of the controller a visit is to, this soon after its last event, continues it: one
    // job done as several commands is one visit.
    static constexpr std::chrono::minutes kVisitContinuesFor{60};

    using Now = std::function<QDateTime()>;

    // `dataFolder` is the user's data location (the as-found copies' "backups" folder is in it);
    // nothing is made until Open. `now` is the clock, UTC; the system's when not given.
    explicit RecordsStore(const std::filesystem::path& dataFolder, Now now = {});
    ~RecordsStore();
    RecordsStore(const RecordsStore&) = delete;
    RecordsStore& operator=(const RecordsStore&) = delete;

    // Opens the database, making it (and importing the as-found copies already in the backups
    // folder) on first use and bringing an older schema up to date.
    Written Open();
    bool IsOpen() const { return open_; }
    const std::filesystem::path& DatabasePath() const { return path_; }
    const std::filesystem::path& DataFolder() const { return dataFolder_; }

    // Who the events name: the technician as given for the report, the host's user name (the
    // login's by default).
    void SetTechnician(std::string name) { technician_ = std::move(name); }
    void SetHostUser(std::string name) { hostUser_ = std::move(name); }

    // A controller found and read: the read is recorded, in the visit it continues or a new one.
    Written BeginVisit(const ControllerIdentity& controller, const std::string& subject);
    std::optional<std::int64_t> CurrentVisit() const { return visit_; }
    const ControllerIdentity& CurrentController() const { return controller_; }
    // An event of the current visit (fails when no visit was begun).
    Written Record(const EventRecord& event);

    std::vector<Visit> Visits(const VisitFilter& filter) const;
    std::vector<StoredEvent> Events(std::int64_t visit) const;
    // Up to `limit` events after `afterId`, in order: what a push sends next.
    std::vector<StoredEvent> EventsAfter(std::int64_t afterId, int limit) const;
    // Every event, in order, for exports; false when the record could not be read.
    bool ForEachEvent(const std::function<void(const StoredEvent&)>& visit) const;

    // Walks the whole chain: every event's seal recomputed and linked to the one before it.
    Verification Verify() const;

    // This laptop's name for the server: made once with the record, never changed.
    std::string LaptopId() const;
    // The last event the server is known to hold (the server itself is the authority).
    std::int64_t PushedThrough() const;
    void SetPushedThrough(std::int64_t id);

  private:
    QSqlDatabase Database() const;
    Written Fail(const std::string& doing, const QString& why) const;
    Written Create();
    Written Migrate();
    Written Newer(int version) const;
    std::optional<QString> Migrations(int from);
    std::string Meta(const char* key) const;
    QString NowText() const;

    std::filesystem::path dataFolder_;
    std::filesystem::path path_;
    Now now_;
    QString connection_;
    bool open_ = false;
    std::string technician_;
    std::string hostUser_;
    std::optional<std::int64_t> visit_;
    ControllerIdentity controller_;
};

// The login name of the user running the program, from the environment.
std::string HostUserName();

}  // namespace tvx::records
