// The report command: the service report of a visit, from the controller's values now and the
// as-found copy taken before the first write.
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "arguments.h"
#include "cli_record.h"
#include "data/element_ids.h"
#include "data/text_encoding.h"
#include "file/as_found_store.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "file/service_report.h"
#include "file/version_text.h"
#include "link_session.h"
#include "records/chain_hash.h"
#include "report/service_report_output.h"
#include "settings/backup_time.h"
#include "settings/settings.h"

namespace tvx::cli {

namespace {

const char kReportUsage[] =
    "usage: tarnovexa-cli report --port P [--as-found FILE.tvx] [--technician NAME]\n"
    "                            -o REPORT.pdf|REPORT.txt\n"
    "  Reads the controller and writes the service report of the visit: the controller's\n"
    "  identity, both clocks, every value changed since the as-found copy (before and after),\n"
    "  the tables that changed with their curves, the warning levels and a line for the\n"
    "  customer's signature. A PDF for a name ending in .pdf, plain text (UTF-8) otherwise.\n"
    "  Without --as-found the latest as-found copy of the vehicle is used (see the backups\n"
    "  command); without any, the report shows the values as found now and says so.\n"
    "  --technician names who did the work; without it, the name the desktop program was\n"
    "  last given. The report is recorded in the visit of the vehicle record.\n";

// The PDF writer needs a GUI application, which the offscreen platform gives without a display;
// the link's serial port is content with it too.
std::unique_ptr<QGuiApplication> OffscreenApplication() {
    static int argc = 1;
    static char name[] = "tarnovexa-cli";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

// Takes the options from a copy of the arguments, connects and reads the whole controller, opens a
// visit in the vehicle record, and picks the as-found copy: the one given, else the first the
// store lists for the vehicle, else none. It then builds the report under the catalogue, saves it
// and records its path and hash in the visit. It returns the first failing exit code, or kExitOk.
int RunReport(const Args& given) {
    if (WantsHelp(given)) return Help(kReportUsage);
    // The Take helpers remove what they consume, so whatever remains afterwards is an argument
    // nobody asked for.
    Args args = given;
    std::optional<std::string> output, asFoundPath, technician;
    // A false return is taken as the option given without a value; an absent option leaves the
    // optional empty and passes.
    if (!TakeOption(args, "-o", output)) return UsageError("-o needs a file name", kReportUsage);
    if (!TakeOption(args, "--as-found", asFoundPath))
        return UsageError("--as-found needs a calibration file", kReportUsage);
    if (!TakeOption(args, "--technician", technician))
        return UsageError("--technician needs a name", kReportUsage);
    // -o is the only required option; the others have fallbacks below.
    if (!output) return UsageError("-o REPORT.pdf or -o REPORT.txt is needed", kReportUsage);
    std::string error;
    auto choice = TakePortChoice(args, true, error);
    if (!choice) return UsageError(error, kReportUsage);
    // Only the first leftover is named, even when there are several.
    if (!args.empty()) return UsageError("unexpected '" + args.front() + "'", kReportUsage);

    ServiceReportInput input;
    if (asFoundPath) {
        std::string bytes;
        // The file is read before any link is opened, so a bad path fails without touching the
        // controller.
        if (!ReadFileBytes(PathFromUtf8(*asFoundPath), bytes, error)) {
            std::fprintf(stderr, "tarnovexa-cli: %s\n", error.c_str());
            return kExitFile;
        }
        input.asFoundBytes = std::move(bytes);
        // Only the file name, not its folder, goes into the report.
        input.asFoundName = Utf8FromPath(PathFromUtf8(*asFoundPath).filename());
        // A copy named by hand tells its time by its file's.
        if (!AsFoundTimeOfName(input.asFoundName))
            input.asFoundTime =
                BackupTimeOf(QFileInfo(QString::fromStdString(*asFoundPath)).lastModified());
    }
    // The command reads the controller whole before the report is made.
    input.readForReport = true;
    input.technician = technician ? *technician : Settings().Technician().toStdString();
    input.programVersion = ProgramVersionText();

    // Declared before the session, so it is destroyed after it and lives through the link, the
    // report build and the PDF save.
    const std::unique_ptr<QGuiApplication> application = OffscreenApplication();
    LinkSession session(std::move(*choice));
    // A failed connect or read returns the session's own exit code; nothing is written.
    if (const int c = session.ConnectAndRead(); c != kExitOk) return c;
    CliRecord record(input.technician);
    // When no visit can be begun, the report is still made and saved, but input.visit stays empty
    // and nothing is recorded afterwards.
    const bool visiting = record.BeginVisit(session, "all values");
    if (visiting) input.visit = std::to_string(*record.Store().CurrentVisit());

    if (!input.asFoundBytes) {
        // The vehicle id comes from the values ConnectAndRead just filled in; it is Windows-1252
        // text, which is why it is converted before it is printed.
        const std::string vehicle = session.Thread().WithCatalogue(
            [](ElementHead& h) { return Trim(h.RawText(id::kVehicleId, 0)); });
        const AsFoundStore store(PathFromUtf8(Settings::DataFolder().toStdString()));
        // The report uses front(), the copy the usage text calls the latest.
        const std::vector<AsFoundBackup> copies = store.List(vehicle);
        // No stored copy is not an error: the report is made with nothing to compare and the
        // missing copy is only noted on stderr.
        if (copies.empty()) {
            std::fprintf(stderr,
                         "no as-found copy of vehicle %s in %s: the report shows the values "
                         "as found now\n",
                         Windows1252ToUtf8(vehicle).c_str(), Utf8FromPath(store.Folder()).c_str());
        } else {
            std::string bytes;
            if (!ReadFileBytes(copies.front().path, bytes, error)) {
                std::fprintf(stderr, "tarnovexa-cli: %s\n", error.c_str());
                return kExitFile;
            }
            input.asFoundBytes = std::move(bytes);
            input.asFoundName = Utf8FromPath(copies.front().path.filename());
            std::fprintf(stderr, "as found: %s\n", Utf8FromPath(copies.front().path).c_str());
        }
    }
    // The host time is taken after the read and just before the build, so it is close to the
    // controller clock read.
    input.hostTime = BackupTimeOf(QDateTime::currentDateTime());
    const ServiceReportOutcome outcome = session.Thread().WithCatalogue(
        [&](ElementHead& h) { return BuildServiceReport(h, input); });
    // This is the only way the build fails, so the message blames the as-found copy.
    if (!outcome.ok) {
        std::fprintf(stderr, "tarnovexa-cli: the as-found copy %s cannot be compared: %s\n",
                     input.asFoundName.c_str(), outcome.error.c_str());
        return kExitFile;
    }
    // The output format follows the name's ending, as the usage text describes.
    const SaveOutcome saved = report::SaveServiceReport(outcome.report, PathFromUtf8(*output));
    if (!saved.ok) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", saved.error.c_str());
        return kExitFile;
    }
    // A change count only means something when there was a copy to compare against.
    if (input.asFoundBytes) {
        const std::size_t n = outcome.report.changes.size();
        std::fprintf(stderr, "%zu value%s changed\n", n, n == 1 ? "" : "s");
    }
    std::fprintf(stderr, "report saved to %s\n", output->c_str());
    std::string bytes;
    // The saved file is read back so the recorded SHA-256 is of the bytes actually on disk; its
    // path is recorded in absolute form. A failed Record returns kExitUnrecorded even though the
    // report has already been saved.
    if (visiting && ReadFileBytes(PathFromUtf8(*output), bytes, error) &&
        !record.Record({std::string(records::kind::kReport),
                        Utf8FromPath(std::filesystem::absolute(PathFromUtf8(*output))),
                        records::Sha256Hex(bytes),
                        records::Outcome::kNone,
                        {}},
                       "the service report"))
        return kExitUnrecorded;
    return kExitOk;
}

}  // namespace tvx::cli
