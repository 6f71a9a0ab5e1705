#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::records {

// What became of a write: the controller took every value, kept some of its own, or the write
// did not complete. Events that write nothing (a read, a report) have none.
enum class Outcome { kNone, kTaken, kNotTaken, kFailed };

std::string_view OutcomeText(Outcome outcome);  // "", "taken", "not taken", "failed"
std::optional<Outcome> OutcomeFromText(std::string_view text);

// The kinds of event a visit holds, as the record and its exports name them.
namespace kind {
inline constexpr std::string_view kRead = "read";
inline constexpr std::string_view kAsFoundCopy = "as-found copy";
inline constexpr std::string_view kPage = "page";
inline constexpr std::string_view kClock = "clock";
inline constexpr std::string_view kArray = "array";
inline constexpr std::string_view kProductList = "product list";
inline constexpr std::string_view kReset = "reset";
inline constexpr std::string_view kSort = "sort";
inline constexpr std::string_view kHistoryErase = "history erase";
inline constexpr std::string_view kLoad = "load";
inline constexpr std::string_view kRestore = "restore";
inline constexpr std::string_view kReport = "report";
}  // namespace kind

// One value a write changed, in the texts the technician saw (UTF-8).
struct Change {
    std::string element;  // the value's file key, or a table's name and row
    std::string before;
    std::string after;
    Outcome outcome = Outcome::kTaken;
};

// Which controller a visit is to: the vehicle, its first compartment's sensor serial number and
// the controller's software.
struct ControllerIdentity {
    std::string vehicleId;
    std::string serialNumber;
    std::string software;
    bool operator==(const ControllerIdentity&) const = default;
};

// What a front end hands the record for one event; the record adds the visit, the time, who and
// the seal.
struct EventRecord {
    std::string kind;
    std::string subject;   // what the event names: the file loaded, the page, the copy's name
    std::string fileHash;  // SHA-256 (hex) of the file the event wrote or read, when there is one
    Outcome outcome = Outcome::kNone;
    std::vector<Change> changes;
};

// An event as the record holds it.
struct StoredEvent {
    std::int64_t id = 0;
    std::int64_t visit = 0;
    std::string time;  // UTC, "YYYY-MM-DDTHH:MM:SS.zzzZ"
    std::string kind;
    ControllerIdentity controller;
    std::string technician;
    std::string hostUser;
    std::string subject;
    std::string fileHash;
    Outcome outcome = Outcome::kNone;
    std::vector<Change> changes;
    std::string previousHash;
    std::string hash;
    bool malformed = false;  // a field held a text the program never writes
};

// A visit: the events from a controller's read until another controller is read.
struct Visit {
    std::int64_t id = 0;  // its first event's
    std::string started;  // UTC, as events hold it
    std::string lastEvent;
    ControllerIdentity controller;
    std::string technician;  // the latest named in it
    std::string hostUser;
    int events = 0;
    int changes = 0;  // values written, taken or not
    // The kinds of its events that wrote to the controller, each once: "page, load".
    std::string writes;
};

struct VisitFilter {
    std::optional<std::string> vehicleId = {};   // exact
    std::optional<std::string> since = {};       // UTC time text; visits with an event at or after
    std::optional<std::string> until = {};       // UTC time text; visits started before
    std::optional<std::string> technician = {};  // exact
};

// What a call that writes the record gives back.
struct Written {
    bool ok = false;
    std::string error;  // one line for the technician when ok is false
    std::int64_t id = 0;
};

}  // namespace tvx::records
