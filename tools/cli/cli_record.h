#pragma once

#include <memory>
#include <optional>
#include <string>

#include "link_session.h"
#include "records/record_types.h"
#include "records/records_store.h"

namespace tvx::cli {

// The vehicle record as a command keeps it: the record in the user's data location, a visit
// begun after the controller is read, each write recorded, and the events pushed to the
// service company's server (when the settings file names one) as the command ends.
class CliRecord {
  public:
    // The technician is the name the desktop program was last given, unless one is given here.
    explicit CliRecord(std::optional<std::string> technician = std::nullopt);
    ~CliRecord();

    // Records the read of the controller the session holds. False, after one line on stderr
    // naming `consequence` when it is not empty, when the record cannot be written.
    bool BeginVisit(LinkSession& session, const std::string& subject,
                    const std::string& consequence = {});
    // Records an event of the visit; false after one line on stderr.
    bool Record(const records::EventRecord& event, const char* what);
    bool Recorded() const { return recorded_; }

    records::RecordsStore& Store() { return *store_; }

  private:
    void Push();

    std::unique_ptr<records::RecordsStore> store_;
    bool recorded_ = false;
};

// Exit code of a command whose work was done but could not be recorded.
inline constexpr int kExitUnrecorded = 5;

// Opens the user's record for the records commands; nothing after one line on stderr.
std::unique_ptr<records::RecordsStore> OpenUsersRecord();

}  // namespace tvx::cli
