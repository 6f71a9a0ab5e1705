// The commands that carry a calibration file between a controller and the disk: read -o (in
// link_commands.cpp, through SaveReadCalibration), load, diff and the as-found copies.
#include "calibration_commands.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "arguments.h"
#include "cli_record.h"
#include "data/activation.h"
#include "data/element_ids.h"
#include "data/text_encoding.h"
#include "data/value_codec.h"
#include "edit/load_choices.h"
#include "file/as_found_store.h"
#include "file/calibration_diff.h"
#include "file/calibration_reader.h"
#include "file/calibration_writer.h"
#include "file/comparison_report.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "file/file_save.h"
#include "file/version_text.h"
#include "link/load_estimate.h"
#include "link/load_tasks.h"
#include "records/chain_hash.h"
#include "records/controller_changes.h"
#include "settings/backup_time.h"
#include "settings/settings.h"

namespace tvx::cli {

namespace {

const char kReadFileUsage[] =
    "usage: tarnovexa-cli read --port P -o FILE\n"
    "  Reads all of the controller's data and writes it to the calibration file FILE\n"
    "  (*.tvx); an existing FILE is kept as FILE's name with the extension .BAK.\n";

const char kLoadUsage[] =
    "usage: tarnovexa-cli load --port P [--no-backup] [--force] [--changed-only] FILE\n"
    "  Reads the controller, loads the calibration file FILE (*.tvx, or *.imp of the earlier\n"
    "  program) into it and reads it back: the tables the file names are cleared, every value\n"
    "  and row of the file is written, the tables are sorted and the warning levels written\n"
    "  once more. Exits 0 only when every step completed and the controller then holds the\n"
    "  file's values.\n"
    "  Before anything is written, the values as read are kept as an as-found copy in the\n"
    "  backups folder (see the backups command); when it cannot be written nothing is loaded.\n"
    "  --no-backup loads without it.\n"
    "  The visit, the copy and every value the load changes (old and new, taken or not) go\n"
    "  into the vehicle record (see the records command); when the record cannot be written\n"
    "  nothing is loaded, and --no-record loads without it. Exits 5 when the load was done\n"
    "  but could not be recorded.\n"
    "  When the file's warning levels of a compartment would break their order (L2 (MAX+) >=\n"
    "  L3 >= SFL >= L4 >= L5 >= L6 (MIN-)) or exceed the capacity of its level-volume table,\n"
    "  each is named on stderr and nothing is loaded (exit 6); --force loads anyway.\n"
    "  --changed-only writes only the records whose values differ from the controller's (a\n"
    "  table that differs is cleared, written whole and sorted), reads back every record\n"
    "  written and then checks every value of the file as a whole load does.\n";

const char kDiffUsage[] =
    "usage: tarnovexa-cli diff --port P [--output REPORT] FILE\n"
    "       tarnovexa-cli diff [--family F] FILE_A FILE_B\n"
    "  Reads the controller and lists what a load of the calibration file FILE would change:\n"
    "  one line per value or table row, compartment, name, the controller's text and the\n"
    "  file's text, separated by tabs (an empty text: that side has none). Exits 0 when they\n"
    "  agree and 1 when they differ. --output also writes the comparison to REPORT as a text\n"
    "  report.\n"
    "  Without --port, FILE_A stands for the controller: its values as a controller of the\n"
    "  software it records would hold them (--family F for a file that records none, as for\n"
    "  show).\n";

const char kBackupsUsage[] =
    "usage: tarnovexa-cli backups [--vehicle ID]\n"
    "  Lists the as-found copies kept before writes to a controller, newest first, one per\n"
    "  line: date-time, vehicle, the serial number of compartment 1's sensor and file,\n"
    "  separated by tabs; with\n"
    "  --vehicle only those of the vehicle ID. They are kept in the backups folder of the\n"
    "  user's data location (TARNOVEXA_DATA_DIR when set), the latest 50 of each vehicle.\n";

// Each call builds a store over the settings' data folder. The as-found copies and the backups
// listing both use this one place.
AsFoundStore UsersStore() {
    return AsFoundStore(PathFromUtf8(Settings::DataFolder().toStdString()));
}

// The port and the one file argument of load and diff.
struct FileCommand {
    // The port selection, moved into the LinkSession once the arguments pass.
    PortChoice choice;
    std::string path;
    // The whole file as read from disk. The readability check, the comparisons and the readback
    // check all work from these bytes.
    std::string bytes;
    std::string absolutePath;  // as the load task and the records name the file
};

// Whether the reader takes the file, checked against the richest catalogue; otherwise one line
// on stderr and rc is kExitFile.
bool Readable(const std::string& path, const std::string& bytes, int& rc) {
    // A scratch catalogue built only for this check, with no controller involved, so the check can
    // run before any connection.
    const auto scratch = BuildActivatedCatalogue(kRichestVersionText);
    // Never set, so the read always runs to completion.
    const std::atomic<bool> stop{false};
    const LoadPlan plan = ReadCalibrationBytes(bytes, *scratch, stop);
    if (plan.ok) return true;
    std::fprintf(stderr, "tarnovexa-cli: %s: %s\n", path.c_str(), plan.error.c_str());
    rc = kExitFile;
    return false;
}

// Checks the file against the richest catalogue before the controller is touched, so that a
// file the reader would refuse costs no connection and changes nothing.
std::optional<FileCommand> TakeFileCommand(const Args& given, const char* usage, int& rc) {
    // Works on a copy, so the caller's arguments stay intact.
    Args args = given;
    std::string error;
    auto choice = TakePortChoice(args, true, error);
    if (!choice) {
        rc = UsageError(error, usage);
        return std::nullopt;
    }
    // After the port options are taken, exactly one argument must remain, non-empty and not
    // starting with '-'. For {"a.tvx", "b.tvx"} the message is "unexpected 'b.tvx'". With no
    // arguments left, it asks for a calibration file.
    if (args.size() != 1 || args.front().empty() || args.front()[0] == '-') {
        rc = UsageError(
            args.empty() ? "a calibration file is needed" : "unexpected '" + args.back() + "'",
            usage);
        return std::nullopt;
    }
    FileCommand command{std::move(*choice), args.front(), {}, {}};
    // Made absolute here so that the load task, the records and the diff report all name the file
    // the same way.
    command.absolutePath = Utf8FromPath(std::filesystem::absolute(PathFromUtf8(command.path)));
    // A file that cannot be read ends with kExitFile before any connection is made.
    if (!ReadFileBytes(PathFromUtf8(command.path), command.bytes, error)) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", error.c_str());
        rc = kExitFile;
        return std::nullopt;
    }
    if (!Readable(command.path, command.bytes, rc)) return std::nullopt;
    return command;
}

// Texts from the catalogue and the comparisons are converted from Windows-1252 to UTF-8 before
// they are printed.
std::string Utf8(const std::string& text) { return Windows1252ToUtf8(text); }

// Prints one tab-separated line: compartment, key, the controller's text, then the file's text. An
// empty field means that side has none.
void PrintDifference(std::FILE* out, const CalibrationDifference& d) {
    std::fprintf(out, "%s\t%s\t%s\t%s\n", CompartmentText(d.compartment).c_str(),
                 Utf8(d.key).c_str(), Utf8(d.controllerText).c_str(), Utf8(d.fileText).c_str());
}

// Filled by the load hook in RunLoad, and read by LoadInto when the load is refused.
struct LoadOutcome {
    std::string error;  // the reader's reason when it refused the file
};

// "1 record", "3 records".
std::string Count(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Loads the file into the controller the session has read, and reads it back: kExitOk when it
// holds every value of the file; kExitNotTaken with `notTaken` when it holds some otherwise.
int LoadInto(LinkSession& session, const FileCommand& command, LoadScope scope,
             const LoadOutcome& outcome, std::vector<CalibrationDifference>& notTaken) {
    // The estimate for the chosen scope is only printed. It does not limit how long the load may
    // take.
    const LoadChoices choices = WeighLoads(session.Thread(), command.bytes);
    const std::int64_t estimateMs =
        scope == LoadScope::kChangedOnly ? choices.changedOnly.ms : choices.wholeFile.ms;
    std::fprintf(stderr, "loading %s (%s)...\n", command.path.c_str(),
                 AboutText(estimateMs).c_str());
    // The tasks read everything back: what the controller now holds shows whether each value
    // was taken.
    LoadMonitor monitor(session.Thread(), session.Notes(), session.LinkClock(), [&] {
        // Runs when the tasks finish. It fills notTaken with the values the controller holds
        // differently from the file, and the load counts as taken only when that list is empty.
        notTaken = session.Thread().WithCatalogue(
            [&](ElementHead& h) { return ValuesNotTaken(h, command.bytes); });
        return notTaken.empty();
    });
    // An empty optional means no state came back at all. For a refusal, the reader's own reason,
    // captured by the hook, is preferred over the tracker's.
    const std::optional<LoadState> start = monitor.Start(command.absolutePath, scope);
    if (!start) {
        std::fprintf(stderr, "tarnovexa-cli: the load did not start\n");
        return kExitLink;
    }
    if (*start == LoadState::kLinkLost) {
        std::fprintf(stderr, "tarnovexa-cli: the load did not start: the link is lost\n");
        return kExitLink;
    }
    if (*start == LoadState::kRefused) {
        std::fprintf(stderr, "tarnovexa-cli: the file was not loaded: %s\n",
                     outcome.error.empty() ? monitor.Tracker().RefusalReason().c_str()
                                           : outcome.error.c_str());
        return kExitFile;
    }
    // Read only after Start has returned a state other than lost link or refusal, so the figures
    // describe the load that has just begun.
    const DataManagerThread::LoadFigures figures = session.Thread().LastLoadFigures();
    if (figures.scope == LoadScope::kChangedOnly) {
        std::fprintf(stderr, "writing %s (%s cleared and sorted), then reading them back\n",
                     Count(figures.records, "changed record", "changed records").c_str(),
                     Count(figures.tables, "table", "tables").c_str());
    } else {
        std::fprintf(stderr, "writing %s, %s cleared and sorted, then reading back\n",
                     Count(figures.records, "record", "records").c_str(),
                     Count(figures.tables, "table", "tables").c_str());
    }
    const std::optional<LoadState> end = monitor.AwaitTasks();
    if (!end) {
        std::fprintf(stderr, "tarnovexa-cli: the load did not complete in time\n");
        return kExitLink;
    }
    if (*end == LoadState::kTaskFailed) {
        // A reason of 0 carries no code the session can explain, so the message falls back to the
        // controller having stopped answering.
        const std::intptr_t reason = monitor.Tracker().FailureReason();
        std::fprintf(stderr, "\ntarnovexa-cli: the load did not complete: %s\n",
                     reason != 0 ? session.FailureReason(reason).c_str()
                                 : "the controller stopped answering");
        return kExitLink;
    }
    if (*end == LoadState::kLinkLost) {
        std::fprintf(stderr, "\ntarnovexa-cli: the load did not complete: the link is lost\n");
        return kExitLink;
    }
    // Each value not taken is listed with its place. The distinct exit code separates this case
    // from a load that failed.
    if (*end == LoadState::kNotTaken) {
        std::fprintf(stderr,
                     "tarnovexa-cli: the controller holds %zu of the file's values otherwise:\n",
                     notTaken.size());
        for (const CalibrationDifference& d : notTaken)
            std::fprintf(stderr, "%s\n", DifferenceInWords(d, PlaceText(d.compartment)).c_str());
        return kExitNotTaken;
    }
    std::fprintf(stderr, "loaded %s\n", command.path.c_str());
    return kExitOk;
}

}  // namespace

// Snapshots the values the session has read into an as-found copy, stamped with the current time,
// and writes it to the user's store. On failure it returns kExitFile and does nothing more;
// nothingDone and verb only shape the message. When kept is given, it receives an event naming the
// copy's file name and the SHA-256 of its bytes, for the caller to record.
int KeepAsFoundCopy(LinkSession& session, const char* nothingDone, const char* verb,
                    records::EventRecord* kept) {
    const AsFoundCopy copy = session.Thread().WithCatalogue(
        [](ElementHead& h) { return TakeAsFoundCopy(h, ProgramVersionText()); });
    const AsFoundStore::Written written =
        UsersStore().Write(copy, BackupTimeOf(QDateTime::currentDateTime()));
    if (!written.ok) {
        std::fprintf(stderr,
                     "tarnovexa-cli: %s: the as-found copy could not be written: %s "
                     "(--no-backup %s without it)\n",
                     nothingDone, written.error.c_str(), verb);
        return kExitFile;
    }
    std::fprintf(stderr, "as-found copy saved to %s\n", Utf8FromPath(written.path).c_str());
    if (kept != nullptr) {
        *kept = {std::string(records::kind::kAsFoundCopy),
                 Utf8FromPath(written.path.filename()),
                 records::Sha256Hex(copy.bytes),
                 records::Outcome::kNone,
                 {}};
    }
    return kExitOk;
}

// Writes the catalogue the session has read to path, with this program's version text. Returns
// kExitFile with the writer's error when that fails.
int SaveReadCalibration(LinkSession& session, const std::string& path) {
    const SaveOutcome saved = session.Thread().WithCatalogue([&](ElementHead& h) {
        return SaveCalibrationFile(PathFromUtf8(path), h, ProgramVersionText());
    });
    if (!saved.ok) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", saved.error.c_str());
        return kExitFile;
    }
    std::fprintf(stderr, "saved %s\n", path.c_str());
    return kExitOk;
}

// Without -o, the arguments go unchanged to RunRead. With -o, help shows the file form, and only
// the first -o and the name after it are taken.
int RunReadCalibration(const Args& given) {
    Args args = given;
    auto out = std::find(args.begin(), args.end(), "-o");
    if (out == args.end()) return RunRead(given);
    if (WantsHelp(args)) return Help(kReadFileUsage);
    if (out + 1 == args.end()) return UsageError("-o needs a file name", kReadFileUsage);
    const std::string path = *(out + 1);
    args.erase(out, out + 2);
    std::string error;
    auto choice = TakePortChoice(args, true, error);
    if (!choice) return UsageError(error, kReadFileUsage);
    // Anything left after -o FILE and the port options is refused before connecting.
    if (!args.empty()) return UsageError("unexpected '" + args.front() + "'", kReadFileUsage);
    LinkSession session(std::move(*choice));
    if (const int c = session.ConnectAndRead(); c != kExitOk) return c;
    CliRecord record;
    record.BeginVisit(session, "all values");
    return SaveReadCalibration(session, path);
}

// The order of steps matters. The file is checked before connecting; then the controller is read,
// the warning levels are checked, the as-found copy is written, the visit and the copy are
// recorded, and the old values are compared. Only then is the file loaded. A failure at any
// earlier step returns before anything is written to the controller.
int RunLoad(const Args& given) {
    if (WantsHelp(given)) return Help(kLoadUsage);
    Args args = given;
    // Flags are taken wherever they stand. What remains must be the port options and one file.
    const bool backup = !TakeFlag(args, "--no-backup");
    const bool recording = !TakeFlag(args, "--no-record");
    const bool force = TakeFlag(args, "--force");
    const LoadScope scope =
        TakeFlag(args, "--changed-only") ? LoadScope::kChangedOnly : LoadScope::kWholeFile;
    int rc = kExitOk;
    auto command = TakeFileCommand(args, kLoadUsage, rc);
    if (!command) return rc;

    // Shared because the hook keeps its own copy. The reader's error that the hook stores is what
    // LoadInto reports when the load is refused.
    auto outcome = std::make_shared<LoadOutcome>();
    LinkSession session(std::move(command->choice));
    session.SetLoadFileHook(
        [outcome](const std::string& path, ElementHead& head, const std::atomic<bool>& terminate) {
            LoadPlan plan = ReadCalibrationFile(path, head, terminate);
            outcome->error = plan.error;
            return plan;
        });
    // Read first: a record the file leaves partly out is written with the controller's own
    // values, and the dielectric constant is named by the controller's own sensor.
    if (const int c = session.ConnectAndRead(); c != kExitOk) return c;
    // Only the warning-level part of the comparison is used here. The full comparison is made
    // again after the copy and record steps.
    const std::vector<WarningLevelBreach> breaches = session.Thread().WithCatalogue(
        [&](ElementHead& h) { return CompareWithFile(h, command->bytes).warningLevels; });
    if (StopForWarningLevels(breaches, force, "was loaded")) return kExitWarningLevels;
    records::EventRecord kept;
    // The copy comes before the record so that the record can name it. With --no-backup, kept
    // stays empty and is never recorded.
    if (backup) {
        if (const int c = KeepAsFoundCopy(session, "nothing was loaded", "loads", &kept);
            c != kExitOk)
            return c;
    }
    CliRecord record;
    if (recording) {
        if (!record.BeginVisit(session, "all values", "nothing was loaded: ")) {
            std::fprintf(stderr, "(--no-record loads without the record)\n");
            return kExitFile;
        }
        if (backup && !record.Record(kept, "the as-found copy")) {
            std::fprintf(stderr,
                         "tarnovexa-cli: nothing was loaded (--no-record loads without "
                         "the record)\n");
            return kExitFile;
        }
    }
    // What the load is to change, as the controller holds it now: the record's old values.
    const FileComparison planned = session.Thread().WithCatalogue(
        [&](ElementHead& h) { return CompareWithFile(h, command->bytes); });

    std::vector<CalibrationDifference> notTaken;
    const int loaded = LoadInto(session, *command, scope, *outcome, notTaken);
    if (!recording) return loaded;
    // Exit codes map to outcomes: kExitOk to taken, kExitNotTaken to not taken, and any other code
    // to failed. A refused or broken load is therefore still recorded.
    const records::Outcome result = loaded == kExitOk         ? records::Outcome::kTaken
                                    : loaded == kExitNotTaken ? records::Outcome::kNotTaken
                                                              : records::Outcome::kFailed;
    const bool recorded =
        record.Record(records::LoadEvent(records::kind::kLoad, command->absolutePath,
                                         command->bytes, planned.differences, result, notTaken),
                      "the load");
    // kExitUnrecorded replaces only success. A failed load keeps its own code even when the
    // recording failed too.
    return !recorded && loaded == kExitOk ? kExitUnrecorded : loaded;
}

// A --port anywhere in the arguments selects the controller form. Otherwise both files are
// compared by RunDiffFiles.
int RunDiff(const Args& given) {
    if (WantsHelp(given)) return Help(kDiffUsage);
    if (std::find(given.begin(), given.end(), "--port") == given.end()) {
        return RunDiffFiles(given);
    }
    Args args = given;
    std::optional<std::string> output;
    if (!TakeOption(args, "--output", output))
        return UsageError("--output needs a file name", kDiffUsage);
    int rc = kExitOk;
    auto command = TakeFileCommand(args, kDiffUsage, rc);
    if (!command) return rc;
    LinkSession session(std::move(command->choice));
    if (const int c = session.ConnectAndRead(); c != kExitOk) return c;
    std::string vehicle;
    const FileComparison comparison = session.Thread().WithCatalogue([&](ElementHead& h) {
        // The vehicle ID is read in the same catalogue access as the comparison, and it is used
        // only for the report title.
        vehicle = Trim(h.RawText(id::kVehicleId, 0));
        return CompareWithFile(h, command->bytes);
    });
    if (!comparison.ok) {
        std::fprintf(stderr, "tarnovexa-cli: %s: %s\n", command->path.c_str(),
                     comparison.error.c_str());
        return kExitFile;
    }
    const std::vector<CalibrationDifference>& differences = comparison.differences;
    for (const std::string& note : comparison.notes) std::fprintf(stderr, "%s\n", note.c_str());
    for (const CalibrationDifference& d : differences) PrintDifference(stdout, d);
    // Passed as forced, so breaches are printed as warnings but never stop the diff, and the empty
    // verb is never shown.
    StopForWarningLevels(comparison.warningLevels, true, "");
    std::fprintf(stderr, "%zu difference%s\n", differences.size(),
                 differences.size() == 1 ? "" : "s");
    // The report is written after the listing. A failed save turns the result into kExitFile even
    // when nothing differs.
    if (output) {
        const std::string title =
            "Controller of vehicle " + Utf8(vehicle) + " compared with " + command->absolutePath;
        const SaveOutcome saved =
            SaveFileReplacing(PathFromUtf8(*output), ComparisonReport(title, differences));
        if (!saved.ok) {
            std::fprintf(stderr, "tarnovexa-cli: %s\n", saved.error.c_str());
            return kExitFile;
        }
        std::fprintf(stderr, "report saved to %s\n", output->c_str());
    }
    return differences.empty() ? kExitOk : kExitDiffers;
}

// Prints differences found elsewhere the way diff prints its own, with the same exit codes.
int PrintDifferences(const std::vector<CalibrationDifference>& differences) {
    for (const CalibrationDifference& d : differences) PrintDifference(stdout, d);
    std::fprintf(stderr, "%zu difference%s\n", differences.size(),
                 differences.size() == 1 ? "" : "s");
    return differences.empty() ? kExitOk : kExitDiffers;
}

// Every breach is printed, even when forced. The result is true, meaning stop, only when there is
// at least one breach and force is off.
bool StopForWarningLevels(const std::vector<WarningLevelBreach>& breaches, bool force,
                          const char* done) {
    for (const WarningLevelBreach& b : breaches)
        std::fprintf(stderr, "tarnovexa-cli: warning: %s\n", Utf8(BreachLine(b)).c_str());
    if (breaches.empty() || force) return false;
    std::fprintf(stderr,
                 "tarnovexa-cli: nothing %s: the warning levels should run L2 (MAX+) >= L3 >= "
                 "SFL >= L4 >= L5 >= L6 (MIN-), none above the compartment's capacity "
                 "(--force to go on)\n",
                 done);
    return true;
}

int RunBackups(const Args& given) {
    if (WantsHelp(given)) return Help(kBackupsUsage);
    Args args = given;
    std::optional<std::string> vehicle;
    if (!TakeOption(args, "--vehicle", vehicle))
        return UsageError("--vehicle needs an identifier", kBackupsUsage);
    if (!args.empty()) return UsageError("unexpected '" + args.front() + "'", kBackupsUsage);
    const AsFoundStore store = UsersStore();
    const std::vector<AsFoundBackup> backups =
        store.List(vehicle ? std::optional(Utf8ToWindows1252(*vehicle)) : std::nullopt);
    for (const AsFoundBackup& b : backups) {
        std::printf("%s\t%s\t%s\t%s\n", b.stamp.c_str(), b.vehicle.c_str(), b.serialNumber.c_str(),
                    Utf8FromPath(b.path).c_str());
    }
    // "cop" plus "y" or "ies": a count of 1 prints "copy", while 0 or 2 print "copies".
    std::fprintf(stderr, "%zu as-found cop%s in %s\n", backups.size(),
                 backups.size() == 1 ? "y" : "ies", Utf8FromPath(store.Folder()).c_str());
    return kExitOk;
}

}  // namespace tvx::cli
