// The commands that talk to a controller: ports, detect, read, history, clock.
#include <algorithm>
#include <cstdio>
#include <string>

#include "arguments.h"
#include "cli_record.h"
#include "data/element_ids.h"
#include "data/text_encoding.h"
#include "data/value_codec.h"
#include "file/file_name.h"
#include "file/history_file.h"
#include "file/service_report.h"
#include "link/task_builders.h"
#include "link_session.h"
#include "settings/backup_time.h"
#include "settings/settings.h"
#include "value_listing.h"

namespace tvx::cli {

namespace {

const char kDetectUsage[] =
    "usage: tarnovexa-cli detect [--port P]\n"
    "  Finds the controller on P (a device path or COM1 .. COM9), or on the saved port and\n"
    "  then COM1 .. COM9, and prints the port, the software version and the number of\n"
    "  compartments.\n";

const char kReadUsage[] =
    "usage: tarnovexa-cli read --port P\n"
    "  Reads all of the controller's data and prints every value read, one per line:\n"
    "  compartment, file key (or label), column, row, value, separated by tabs.\n";

const char kHistoryUsage[] =
    "usage: tarnovexa-cli history --port P [-o FILE]\n"
    "  Reads the controller's history log and prints it, or writes it to FILE as a history\n"
    "  file (one event per line, lines ending in CR LF).\n";

const char kClockUsage[] =
    "usage: tarnovexa-cli clock --port P [--set-host | --set \"DD/MM/YY HH:MM\"] [--no-record]\n"
    "  Shows the controller's date and time, or sets them to this computer's local time or\n"
    "  to the date and time given (seconds are always set to 00). A setting is recorded in\n"
    "  the vehicle record (see the records command); when the record cannot be written the\n"
    "  clock is not set. --no-record sets it without.\n";

const char kPortsUsage[] =
    "usage: tarnovexa-cli ports\n"
    "  Lists this computer's serial ports and the device each of COM1 .. COM9 stands for.\n";

}  // namespace

// Lists the host's serial ports first, then the COM1 .. COM9 mapping from the settings file, with
// the saved port marked.
int RunPorts(const Args& args) {
    if (WantsHelp(args)) return Help(kPortsUsage);
    if (!args.empty()) return UsageError("ports takes no arguments", kPortsUsage);
    std::printf("serial ports of this host:\n");
    const std::vector<PortMap::HostPort> host = HostSerialPorts();
    if (host.empty()) std::printf("  (none)\n");
    for (const PortMap::HostPort& p : host) {
        if (p.description.empty())
            std::printf("  %s\n", p.path.c_str());
        else
            std::printf("  %s  (%s)\n", p.path.c_str(), p.description.c_str());
    }
    Settings settings;
    const PortMap map = settings.Ports();
    std::printf("COM ports (settings file %s):\n", Settings::FilePath().toStdString().c_str());
    // A COM name with no device mapped shows "-".
    for (std::uint32_t p = 0; p < PortMap::kPortCount; ++p) {
        const std::string path = map.DevicePath(p);
        std::printf("  %s\t%s%s\n", ComName(p).c_str(), path.empty() ? "-" : path.c_str(),
                    static_cast<int>(p) == settings.Port() ? "\t(saved)" : "");
    }
    return kExitOk;
}

// Unlike read, history and clock, detect passes false to TakePortChoice, and its usage makes
// --port optional.
int RunDetect(const Args& given) {
    Args args = given;
    if (WantsHelp(args)) return Help(kDetectUsage);
    std::string error;
    auto choice = TakePortChoice(args, false, error);
    if (!choice) return UsageError(error, kDetectUsage);
    if (!args.empty()) return UsageError("unexpected '" + args.front() + "'", kDetectUsage);
    // The port map and whether a port was named are copied before the choice is moved into the
    // session.
    const PortMap ports = choice->ports;
    // When no port was named the port was found by scanning, so its COM name is printed as well.
    const bool scanned = !choice->named;
    LinkSession session(std::move(*choice));
    if (const int rc = session.Connect(); rc != kExitOk) return rc;
    // The count of compartments lives in the vehicle block: read it.
    if (const int rc = session.Run(
            [](ElementHead& h) {
                Task t(TaskKind::kRead);
                // When the catalogue has no such element, the task reads nothing.
                if (Element* n = h.Find(id::kNumberOfCompartments, 0)) t.AddElement(n);
                return t;
            },
            "reading the number of compartments");
        rc != kExitOk)
        return rc;
    const std::uint32_t port = session.FoundPort();
    std::printf("port\t%s\n", ports.DevicePath(port).c_str());
    if (scanned) std::printf("com\t%s\n", ComName(port).c_str());
    std::printf("software\t%s\n", session.Thread().SoftwareVersionText().c_str());
    // The count is held as a character code, so it prints as its digit.
    std::printf("compartments\t%c\n", static_cast<char>(session.Thread().NumberOfCompartments()));
    return kExitOk;
}

int RunRead(const Args& given) {
    Args args = given;
    if (WantsHelp(args)) return Help(kReadUsage);
    std::string error;
    auto choice = TakePortChoice(args, true, error);
    if (!choice) return UsageError(error, kReadUsage);
    if (!args.empty()) return UsageError("unexpected '" + args.front() + "'", kReadUsage);
    LinkSession session(std::move(*choice));
    if (const int rc = session.ConnectAndRead(); rc != kExitOk) return rc;
    // A failed visit is reported by BeginVisit but does not stop the listing; read still exits 0.
    CliRecord record;
    record.BeginVisit(session, "all values");
    session.Thread().WithCatalogue([](ElementHead& h) {
        for (const Element* e : h.Elements()) {
            if (e->Present() && e->Received()) PrintValue(stdout, *e);
        }
        return 0;
    });
    return kExitOk;
}

int RunHistory(const Args& given) {
    Args args = given;
    if (WantsHelp(args)) return Help(kHistoryUsage);
    std::string error;
    auto choice = TakePortChoice(args, true, error);
    if (!choice) return UsageError(error, kHistoryUsage);
    std::string outPath;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Only the first -o or --output that has a value is taken. A trailing "-o" stays in args
        // and is refused as unexpected.
        if ((args[i] == "-o" || args[i] == "--output") && i + 1 < args.size()) {
            outPath = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i),
                       args.begin() + static_cast<long>(i) + 2);
            break;
        }
    }
    if (!args.empty()) return UsageError("unexpected '" + args.front() + "'", kHistoryUsage);
    LinkSession session(std::move(*choice));
    if (const int rc = session.Connect(); rc != kExitOk) return rc;
    if (const int rc =
            session.Run([](ElementHead& h) { return HistoryReadTask(h); }, "the history read");
        rc != kExitOk)
        return rc;
    const std::vector<std::string> lines =
        session.Thread().WithCatalogue([](ElementHead& h) { return HistoryLines(h); });
    if (outPath.empty()) {
        // Lines are converted to UTF-8 for the terminal, while the history file gets them
        // unconverted.
        for (const std::string& line : lines) std::printf("%s\n", Windows1252ToUtf8(line).c_str());
        return kExitOk;
    }
    const SaveOutcome saved = SaveHistoryFile(PathFromUtf8(outPath), lines);
    if (!saved.ok) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", saved.error.c_str());
        return kExitFile;
    }
    std::fprintf(stderr, "%zu events written to %s\n", lines.size(), outPath.c_str());
    return kExitOk;
}

namespace {

// "DD/MM/YY HH:MM" into the controller's texts; nothing when it is not a real date and time.
std::optional<ClockTexts> ParseClockSetting(const std::string& text) {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
    char tail = 0;
    // %c catches trailing text: "01/02/24 10:30x" makes sscanf return 6 and is refused. Exactly 5
    // fields are needed.
    if (std::sscanf(text.c_str(), "%2d/%2d/%2d %2d:%2d%c", &day, &month, &year, &hour, &minute,
                    &tail) != 5)
        return std::nullopt;
    // February allows 29 here. The leap-year test below then narrows it.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // %2d accepts a sign, so negative fields are refused explicitly.
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || hour > 23 || minute > 59 ||
        year < 0 || hour < 0 || minute < 0)
        return std::nullopt;
    // The two-digit year counts from 2000, so a year divisible by 4 is a leap year: 29/02/24
    // passes, 29/02/23 is refused.
    if (month == 2 && day == 29 && year % 4 != 0) return std::nullopt;
    return ClockTextsFor(2000 + year, month, day, hour, minute);
}

}  // namespace

int RunClock(const Args& given) {
    Args args = given;
    if (WantsHelp(args)) return Help(kClockUsage);
    std::string error;
    auto choice = TakePortChoice(args, true, error);
    if (!choice) return UsageError(error, kClockUsage);
    // --no-record may stand anywhere and is removed before the remaining arguments are matched.
    const auto noRecord = std::find(args.begin(), args.end(), "--no-record");
    const bool recording = noRecord == args.end();
    if (!recording) args.erase(noRecord);
    std::optional<ClockTexts> setting;
    // The only forms left are nothing (show the clock), --set-host, or --set with one text.
    if (args.size() == 1 && args[0] == "--set-host") {
        const BackupTime now = BackupTimeOf(QDateTime::currentDateTime());
        setting = ClockTextsFor(now.year, now.month, now.day, now.hour, now.minute);
    } else if (args.size() == 2 && args[0] == "--set") {
        setting = ParseClockSetting(args[1]);
        if (!setting)
            return UsageError("'" + args[1] + "' is not a date DD/MM/YY HH:MM", kClockUsage);
    } else if (!args.empty()) {
        return UsageError("unexpected '" + args.front() + "'", kClockUsage);
    }
    LinkSession session(std::move(*choice));
    if (const int rc = session.Connect(); rc != kExitOk) return rc;
    auto readClock = [](ElementHead& h) { return ClockReadTask(h); };
    auto clockText = [&] {
        return session.Thread().WithCatalogue([](ElementHead& h) {
            return ControllerClockText(h.RawText(id::kDate, 0), h.RawText(id::kTime, 0));
        });
    };
    // The record is made even with --no-record. It pushes on destruction only if a visit began.
    CliRecord record;
    int unrecorded = kExitOk;
    if (setting) {
        // The visit is to the controller whose vehicle and sensor these are.
        if (recording) {
            if (const int rc = session.Run(IdentityReadTask, "reading the controller's identity");
                rc != kExitOk)
                return rc;
            if (!record.BeginVisit(session, "identity", "the clock was not set: ")) {
                std::fprintf(stderr, "(--no-record sets it without the record)\n");
                return kExitFile;
            }
        }
        // The clock's record also holds the date format, written back as the controller has it.
        if (const int rc = session.Run(readClock, "reading the clock"); rc != kExitOk) return rc;
        const std::string before = clockText();
        const int rc = session.Run([&](ElementHead& h) { return ClockWriteTask(h, *setting); },
                                   "setting the clock");
        if (recording) {
            const std::string after = ControllerClockText(setting->date, setting->time);
            // A failed write is still recorded, with the outcome kFailed.
            const records::Outcome outcome =
                rc == kExitOk ? records::Outcome::kTaken : records::Outcome::kFailed;
            if (!record.Record({std::string(records::kind::kClock),
                                "",
                                "",
                                outcome,
                                {{"system: clock", before, after, outcome}}},
                               "the clock setting"))
                unrecorded = kExitUnrecorded;
        }
        if (rc != kExitOk) return rc;
    }
    // The final read shows the controller's clock after any setting.
    if (const int rc = session.Run(readClock, "reading the clock"); rc != kExitOk) return rc;
    std::printf("%s\n", clockText().c_str());
    // 0, or 5 when the clock was set but the event could not be recorded.
    return unrecorded;
}

}  // namespace tvx::cli
