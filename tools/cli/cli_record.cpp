/*
 * Connects the command-line tools to the vehicle record kept in the user's data folder. CliRecord
 * owns a RecordsStore and sets its technician when constructed, but opens it only in BeginVisit.
 * BeginVisit builds the controller's identity from the session's catalogue and begins a visit;
 * Record then adds events to it. The destructor pushes the record to the configured server, but
 * only after a successful BeginVisit. OpenUsersRecord opens a separate store for the records
 * commands.
 */
#include "cli_record.h"

#include <cstdio>
#include <filesystem>

#include "file/file_name.h"
#include "records/controller_changes.h"
#include "records/server_push.h"
#include "settings/settings.h"

namespace tvx::cli {

namespace {

// The data folder comes from the settings as a UTF-8 string and is turned into a filesystem path.
std::filesystem::path UsersDataFolder() {
    return PathFromUtf8(Settings::DataFolder().toStdString());
}

}  // namespace

// Returns nullptr after one stderr line when the store cannot be opened, so callers must test the
// result.
std::unique_ptr<records::RecordsStore> OpenUsersRecord() {
    auto store = std::make_unique<records::RecordsStore>(UsersDataFolder());
    const records::Written opened = store->Open();
    if (!opened.ok) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", opened.error.c_str());
        return nullptr;
    }
    return store;
}

// The store is only created here, not opened. A technician given to the constructor wins over the
// one in the settings.
CliRecord::CliRecord(std::optional<std::string> technician)
    : store_(std::make_unique<records::RecordsStore>(UsersDataFolder())) {
    store_->SetTechnician(technician ? *technician : Settings().Technician().toStdString());
}

// A command that never began a visit, or whose visit failed to begin, never contacts the server. A
// failed push is only printed.
CliRecord::~CliRecord() {
    if (recorded_) Push();
}

bool CliRecord::BeginVisit(LinkSession& session, const std::string& subject,
                           const std::string& consequence) {
    // The identity is taken inside WithCatalogue from the elements the session read, together with
    // the software version text.
    const std::string software = session.Thread().SoftwareVersionText();
    const records::ControllerIdentity controller = session.Thread().WithCatalogue(
        [&](ElementHead& h) { return records::IdentityOf(h, software); });
    // Open runs before BeginVisit, and an open failure skips BeginVisit. Either failure leaves
    // recorded_ false.
    records::Written written = store_->Open();
    if (written.ok) written = store_->BeginVisit(controller, subject);
    if (!written.ok) {
        // The consequence text is printed before the error, for example "the clock was not set: "
        // followed by the store's reason.
        std::fprintf(stderr, "tarnovexa-cli: %s%s\n", consequence.c_str(), written.error.c_str());
        return false;
    }
    recorded_ = true;
    // The visit number comes from the store right after the visit began.
    std::fprintf(stderr, "visit %lld in the vehicle record\n",
                 static_cast<long long>(*store_->CurrentVisit()));
    return true;
}

bool CliRecord::Record(const records::EventRecord& event, const char* what) {
    const records::Written written = store_->Record(event);
    if (!written.ok) {
        std::fprintf(stderr, "tarnovexa-cli: %s was not recorded: %s\n", what,
                     written.error.c_str());
        return false;
    }
    return true;
}

// An empty result prints nothing. Otherwise the server's text is printed, with the tool's prefix
// only when the push failed.
void CliRecord::Push() {
    const auto told = records::PushToNamedServer(*store_, Settings().RecordsServer().toStdString());
    if (!told) return;
    std::fprintf(stderr, "%s%s\n", told->ok ? "" : "tarnovexa-cli: ", told->text.c_str());
}

}  // namespace tvx::cli
