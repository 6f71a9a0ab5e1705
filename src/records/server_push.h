#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "records/records_store.h"
#include "records/server_address.h"

namespace tvx::records {

struct PushOptions {
    // Events sent in one transaction of the server: a cut loses at most one batch's sending,
    // never an event.
    int batch = 500;
    // After each event sent (not yet committed), with the count sent in this push so far.
    std::function<void(std::int64_t sent)> progress;
    // How long a server that does not answer is waited for. A push the technician asked for
    // waits longer than one the window starts in passing, which a closing window waits for.
    int connectTimeoutSeconds = 10;
};

struct PushOutcome {
    bool ok = false;
    std::string error;         // one line for the user, without the password
    std::int64_t pushed = 0;   // events the server took in this push
    std::int64_t through = 0;  // the last event the server holds from this laptop
};

// Sends the events the server does not yet hold from this laptop, each exactly once: the server
// keeps, per laptop, the last event and seal it took, in the same transaction as the events, and
// takes the next ones only when they continue that chain. A push cut at any point is taken up by
// the next one.
PushOutcome PushRecords(RecordsStore& store, const ServerAddress& server,
                        const PushOptions& options = {});

// A push to the server the settings name, as a front end tells of it: nothing is done and nothing
// said without a server named; else one line for the technician, whether the events went or
// stay on this laptop for the next push.
struct PushReport {
    bool ok = false;
    std::string text;
};
std::optional<PushReport> PushToNamedServer(RecordsStore& store, const std::string& server,
                                            const PushOptions& options = {});

}  // namespace tvx::records
