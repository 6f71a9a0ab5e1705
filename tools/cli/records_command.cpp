// The records command: the vehicle record's visits and events, its check, export and push.
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <cstdio>
#include <memory>
#include <string>

#include "arguments.h"
#include "cli_record.h"
#include "file/file_name.h"
#include "records/records_csv.h"
#include "records/server_push.h"
#include "settings/settings.h"

namespace tvx::cli {

namespace {

// The usage text that Usage, Help and UsageError show for every records subcommand.
const char kRecordsUsage[] =
    "usage: tarnovexa-cli records list [--vehicle ID] [--since DATE] [--until DATE]\n"
    "                                  [--technician NAME]\n"
    "       tarnovexa-cli records show VISIT\n"
    "       tarnovexa-cli records verify\n"
    "       tarnovexa-cli records export -o FILE.csv\n"
    "       tarnovexa-cli records push\n"
    "  The vehicle record: every visit to a controller (a read, then every write, as-found\n"
    "  copy and service report) kept in records.sqlite in the user's data location\n"
    "  (TARNOVEXA_DATA_DIR when set).\n"
    "  list     the visits, newest first: visit, started, vehicle, sensor serial number,\n"
    "           software, technician, events, values changed (TAB-separated); DATE is\n"
    "           YYYY-MM-DD, local time (--since from that day on, --until before that day)\n"
    "  show     a visit's events and every value changed with its old and new text\n"
    "  verify   checks that no event was changed, inserted or removed since it was recorded;\n"
    "           exits 1 naming each event at fault\n"
    "  export   the whole record as CSV, one line per value changed\n"
    "  push     sends the events the server does not hold yet to the server named in the\n"
    "           settings file (section \"Records\", key \"Server\", postgresql://host/database)\n";

// The exit code verify gives when events are at fault. It is distinct from kExitFile, which means
// the record could not be opened or checked at all.
constexpr int kExitBroken = 1;

// A local day's start as the record's UTC time text; nothing for a date that is none.
std::optional<std::string> DayStart(const std::string& text) {
    const QDate day = QDate::fromString(QString::fromStdString(text), Qt::ISODate);
    if (!day.isValid()) return std::nullopt;
    return QDateTime(day, QTime(0, 0), Qt::LocalTime)
        .toUTC()
        .toString(Qt::ISODateWithMs)
        .toStdString();
}

// The record's UTC time text as local time, "YYYY-MM-DD HH:MM:SS".
std::string Local(const std::string& utc) {
    // Text that does not parse is returned unchanged rather than dropped.
    const QDateTime t = QDateTime::fromString(QString::fromStdString(utc), Qt::ISODateWithMs);
    return t.isValid()
               ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()
               : utc;
}

int List(Args args) {
    std::optional<std::string> vehicle, since, until, technician;
    // TakeOption fails when an option is present but has no value.
    if (!TakeOption(args, "--vehicle", vehicle) || !TakeOption(args, "--since", since) ||
        !TakeOption(args, "--until", until) || !TakeOption(args, "--technician", technician))
        return UsageError("an option has no value", kRecordsUsage);
    if (!args.empty()) return UsageError("unexpected '" + args.front() + "'", kRecordsUsage);
    // The fields left empty here are filled from "--since" and "--until" below.
    records::VisitFilter filter{vehicle, {}, {}, technician};
    // Each given day is replaced by its start. "--until" thus excludes the named day itself, as
    // the usage text states.
    for (auto [text, into] : {std::pair{&since, &filter.since}, std::pair{&until, &filter.until}}) {
        if (!*text) continue;
        *into = DayStart(**text);
        if (!*into) return UsageError("'" + **text + "' is not a date YYYY-MM-DD", kRecordsUsage);
    }
    const auto store = OpenUsersRecord();
    // Opening the record reports its own error; only the exit code is returned here.
    if (!store) return kExitFile;
    const std::vector<records::Visit> visits = store->Visits(filter);
    for (const records::Visit& v : visits) {
        std::printf("%lld\t%s\t%s\t%s\t%s\t%s\t%d\t%d\n", static_cast<long long>(v.id),
                    Local(v.started).c_str(), v.controller.vehicleId.c_str(),
                    v.controller.serialNumber.c_str(), v.controller.software.c_str(),
                    v.technician.c_str(), v.events, v.changes);
    }
    // The count goes to stderr, so stdout holds only the TAB-separated rows.
    std::fprintf(stderr, "%zu visit%s in %s\n", visits.size(), visits.size() == 1 ? "" : "s",
                 Utf8FromPath(store->DatabasePath()).c_str());
    return kExitOk;
}

int Show(const Args& args) {
    if (args.size() != 1) return UsageError("show takes one visit number", kRecordsUsage);
    bool number = false;
    // A text that is not a whole number leaves number false and is refused.
    const qlonglong visit = QString::fromStdString(args[0]).toLongLong(&number);
    if (!number) return UsageError("'" + args[0] + "' is not a visit number", kRecordsUsage);
    const auto store = OpenUsersRecord();
    if (!store) return kExitFile;
    const std::vector<records::StoredEvent> events = store->Events(visit);
    // A visit with no events is treated as a visit that does not exist.
    if (events.empty()) {
        std::fprintf(stderr, "tarnovexa-cli: the vehicle record holds no visit %s\n",
                     args[0].c_str());
        return kExitUsage;
    }
    // The header takes the controller's identity from the first event.
    const records::ControllerIdentity& c = events.front().controller;
    std::printf("visit %lld: vehicle %s, sensor %s, software %s\n", visit, c.vehicleId.c_str(),
                c.serialNumber.c_str(), c.software.c_str());
    for (const records::StoredEvent& e : events) {
        std::printf("%lld\t%s\t%s\t%s\t%s\t%s\t%s\n", static_cast<long long>(e.id),
                    Local(e.time).c_str(), e.kind.c_str(),
                    std::string(records::OutcomeText(e.outcome)).c_str(), e.subject.c_str(),
                    e.technician.c_str(), e.hostUser.c_str());
        for (const records::Change& change : e.changes) {
            // Each value changed is printed on its own line, starting with a TAB, under the event
            // it belongs to.
            std::printf("\t%s\t%s\t%s\t%s\n", change.element.c_str(), change.before.c_str(),
                        change.after.c_str(),
                        std::string(records::OutcomeText(change.outcome)).c_str());
        }
    }
    return kExitOk;
}

int Verify(const Args& args) {
    if (!args.empty()) return UsageError("verify takes no arguments", kRecordsUsage);
    const auto store = OpenUsersRecord();
    if (!store) return kExitFile;
    const records::Verification v = store->Verify();
    // An error means the check itself could not run; this differs from a check that ran and found
    // faults.
    if (!v.error.empty()) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", v.error.c_str());
        return kExitFile;
    }
    // Each fault is printed to stdout, one line per event.
    for (const records::ChainFault& f : v.faults)
        std::printf("event %lld\t%s\n", static_cast<long long>(f.event), f.what.c_str());
    if (!v.ok) {
        std::fprintf(stderr, "the vehicle record %s was changed outside the program\n",
                     Utf8FromPath(store->DatabasePath()).c_str());
        return kExitBroken;
    }
    std::fprintf(stderr, "the vehicle record is whole: %lld event%s checked\n",
                 static_cast<long long>(v.events), v.events == 1 ? "" : "s");
    return kExitOk;
}

int Export(Args args) {
    std::optional<std::string> output;
    // Both a bare "-o" and a missing "-o" are refused.
    if (!TakeOption(args, "-o", output) || !output)
        return UsageError("export needs -o FILE.csv", kRecordsUsage);
    if (!args.empty()) return UsageError("unexpected '" + args.front() + "'", kRecordsUsage);
    const auto store = OpenUsersRecord();
    if (!store) return kExitFile;
    std::string error;
    if (!records::ExportRecordsCsv(*store, PathFromUtf8(*output), error)) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", error.c_str());
        return kExitFile;
    }
    std::fprintf(stderr, "vehicle record exported to %s\n", output->c_str());
    return kExitOk;
}

int Push(const Args& args) {
    if (!args.empty()) return UsageError("push takes no arguments", kRecordsUsage);
    const QString server = Settings().RecordsServer();
    // With no server configured, this is treated as a usage error, and the message names the
    // settings file to edit.
    if (server.isEmpty()) {
        return UsageError("the settings file " + Settings::FilePath().toStdString() +
                              " names no server (section \"Records\", key \"Server\")",
                          kRecordsUsage);
    }
    std::string error;
    const auto address = records::ParseServerAddress(server.toStdString(), error);
    if (!address) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", error.c_str());
        return kExitUsage;
    }
    const auto store = OpenUsersRecord();
    if (!store) return kExitFile;
    const records::PushOutcome pushed = records::PushRecords(*store, *address);
    // On failure, the number of events sent before the error is still reported, with kExitLink.
    if (!pushed.ok) {
        std::fprintf(stderr, "tarnovexa-cli: %s (%lld events pushed before)\n",
                     pushed.error.c_str(), static_cast<long long>(pushed.pushed));
        return kExitLink;
    }
    std::printf("%lld events pushed to %s; it holds this laptop's record up to event %lld\n",
                static_cast<long long>(pushed.pushed), address->Shown().c_str(),
                static_cast<long long>(pushed.through));
    return kExitOk;
}

}  // namespace

int RunRecords(const Args& given) {
    // Without a subcommand, the usage text is printed, as it is for help.
    if (given.empty()) return Usage(kRecordsUsage);
    if (WantsHelp(given)) return Help(kRecordsUsage);
    // Qt's SQL drivers are plugins, found through an application object.
    static int argc = 1;
    static char name[] = "tarnovexa-cli";
    static char* argv[] = {name, nullptr};
    // The application object is local, so it is destroyed when this function returns; argc and
    // argv are static because it keeps references to them. It is created before any subcommand
    // opens the record.
    std::unique_ptr<QCoreApplication> application;
    if (QCoreApplication::instance() == nullptr)
        application = std::make_unique<QCoreApplication>(argc, argv);
    const std::string& sub = given.front();
    const Args rest(given.begin() + 1, given.end());
    if (sub == "list") return List(rest);
    if (sub == "show") return Show(rest);
    if (sub == "verify") return Verify(rest);
    if (sub == "export") return Export(rest);
    if (sub == "push") return Push(rest);
    return UsageError("unknown records command '" + sub + "'", kRecordsUsage);
}

}  // namespace tvx::cli
