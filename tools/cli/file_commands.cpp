// The commands that work on a calibration file without a controller: show and set.
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "arguments.h"
#include "calibration_commands.h"
#include "data/curve_check.h"
#include "data/text_encoding.h"
#include "data/value_codec.h"
#include "data/warning_level_check.h"
#include "edit/document_edit.h"
#include "file/calibration_document.h"
#include "file/calibration_tables.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "link_session.h"
#include "value_listing.h"

namespace tvx::cli {
namespace {

const char kShowUsage[] =
    "usage: tarnovexa-cli show FILE [--family F] [--compartment N] [KEY...]\n"
    "  Prints the values of the calibration file FILE as read prints a controller's, one per\n"
    "  line: compartment, file key, column, row, value, separated by tabs. With KEYs, only\n"
    "  those values; a table's name (\"LEVEL. DATA -->\") gives the whole table, its name and a\n"
    "  row (\"LEVEL. DATA --> 3\") that row. --compartment N keeps to compartment N (0: the\n"
    "  system). The file is read as the software version on its SOFTWARE line has it; a file\n"
    "  without one needs --family F (1, 2, 11, 13, or a version text such as 13.01.02).\n"
    "  Values of the file that their rules refuse are listed on stderr with their lines.\n";

const char kSetUsage[] =
    "usage: tarnovexa-cli set FILE [--family F] [--force] [--compartment N] KEY=VALUE...\n"
    "  Changes values of the calibration file FILE with the checks the window applies, and\n"
    "  writes it back (the old file kept as FILE's name with the extension .BAK). KEY is a\n"
    "  file key as show prints it; a table row is named by its table and row, its VALUE the\n"
    "  row's columns separated by TABs (\"LEVEL. DATA --> 3=1200<TAB>5000\"); the row after the\n"
    "  last extends the table. Values before any --compartment are the system's; those after\n"
    "  --compartment N (1 .. 9) are compartment N's. When one value is refused, or writing\n"
    "  the file would change anything else in it, nothing is written and the reason is\n"
    "  printed. --family as for show. Exits 0 when written, 1 when a value is refused.\n"
    "  When the warning levels of a compartment given would then break their order (L2 (MAX+)\n"
    "  >= L3 >= SFL >= L4 >= L5 >= L6 (MIN-)) or exceed the capacity of its level-volume\n"
    "  table, each is named on stderr and nothing is written (exit 6); --force writes anyway.\n";

// The arguments of show and set: the file, the family, and the items after it, each with the
// compartment it belongs to.
struct FileArguments {
    std::string path;
    std::string family;
    // Each item keeps the compartment in force when it appeared: 0 (the system) until the first
    // --compartment.
    std::vector<std::pair<std::uint8_t, std::string>> items;
    // Only the last --compartment is kept here. show filters on it, and RunDiffFiles refuses any.
    std::optional<std::uint8_t> onlyCompartment;  // the last --compartment given
};

// "0" gives the numeric 0, while "1" .. "9" give their character codes ('3' gives 51), which is
// how compartments are held. "10" or "a" give nothing.
std::optional<std::uint8_t> CompartmentCode(const std::string& text) {
    if (text == "0") return 0;
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '9') {
        return static_cast<std::uint8_t>(text[0]);
    }
    return std::nullopt;
}

// One pass over the arguments: options may come before or after the path, and the first other
// argument is the path. "f.tvx A=1 --compartment 2 B=2" gives the items (0, "A=1") and ('2',
// "B=2"), with onlyCompartment '2'.
std::optional<FileArguments> TakeFileArguments(const Args& args, std::string& error) {
    FileArguments taken;
    std::uint8_t compartment = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--family" || a == "--compartment") {
            if (i + 1 == args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            const std::string& value = args[++i];
            if (a == "--family") {
                const std::optional<std::string> version = FamilyVersionText(value);
                if (!version) {
                    error = "'" + value + "' is no family: 1, 2, 11, 13 or a version text NN.NN.NN";
                    return std::nullopt;
                }
                taken.family = *version;
                // --family skips the compartment handling below, so it never changes the
                // compartment of later items.
                continue;
            }
            const std::optional<std::uint8_t> code = CompartmentCode(value);
            if (!code) {
                error = "'" + value + "' is no compartment: 0 (the system) or 1 .. 9";
                return std::nullopt;
            }
            compartment = *code;
            taken.onlyCompartment = *code;
        } else if (taken.path.empty()) {
            taken.path = a;
        } else {
            taken.items.emplace_back(compartment, a);
        }
    }
    if (taken.path.empty()) {
        error = "a calibration file is needed";
        return std::nullopt;
    }
    return taken;
}

// The document, with the file's refused values listed on stderr; nothing after one line on
// stderr when the file cannot be used.
std::unique_ptr<CalibrationDocument> Open(const FileArguments& a, int& rc) {
    // needsFamily asks the user for --family because the file has no SOFTWARE line to choose the
    // version.
    OpenedDocument opened = OpenCalibrationDocument(PathFromUtf8(a.path), a.family);
    if (!opened.document) {
        std::fprintf(stderr, "tarnovexa-cli: %s%s\n", opened.error.c_str(),
                     opened.needsFamily ? " (--family F)" : "");
        rc = kExitFile;
        return nullptr;
    }
    // Refused values are only reported; the document still opens and is used.
    for (const RefusedValue& r : opened.document->Refused()) {
        std::fprintf(stderr, "tarnovexa-cli: %s: line %d: %s %s refused: %s\n", a.path.c_str(),
                     r.line, CompartmentText(r.compartment).c_str(),
                     Windows1252ToUtf8(r.key).c_str(), Windows1252ToUtf8(r.reason).c_str());
    }
    return std::move(opened.document);
}

// Whether the element is what the key names: its own name, or the table or row it belongs to.
bool Named(const ElementHead& head, const Element& e, const std::string& key) {
    if (ListedName(e) == key || Field(ListedName(e)) == key) return true;
    const Element* table = head.Find(e.Identifier(), e.Compartment());
    if (table == nullptr || !IsTable(head, *table)) return false;
    const std::string name = HeadKeyName(table->FileKey());
    // Row 0 can only be matched by the bare table name, never by a "name 0" key.
    return name == key || (e.Row() != 0 && name + " " + std::to_string(e.Row()) == key);
}

}  // namespace

int RunShow(const Args& args) {
    if (WantsHelp(args)) return Help(kShowUsage);
    std::string error;
    const std::optional<FileArguments> a = TakeFileArguments(args, error);
    if (!a) return UsageError(error, kShowUsage);
    int rc = kExitOk;
    const std::unique_ptr<CalibrationDocument> document = Open(*a, rc);
    if (!document) return rc;
    const ElementHead& head = document->Head();
    std::vector<std::string> keys;
    // File keys are held in Windows-1252, so the UTF-8 command-line keys are converted before
    // comparing.
    for (const auto& item : a->items) keys.push_back(Utf8ToWindows1252(item.second));
    std::set<std::string> found;
    for (const Element* e : head.Elements()) {
        // Only values that are present for the file's software and were actually received are
        // listed, as read does.
        if (!e->Present() || !e->Received()) continue;
        if (a->onlyCompartment && e->Compartment() != *a->onlyCompartment) continue;
        // With no keys every value is wanted. An element matched by several keys is still printed
        // once.
        bool wanted = keys.empty();
        for (const std::string& key : keys) {
            if (Named(head, *e, key)) {
                wanted = true;
                found.insert(key);
            }
        }
        if (wanted) PrintValue(stdout, *e);
    }
    // Unmatched keys are reported after the listing and set exit 1, but what did match has already
    // been printed.
    for (const std::string& key : keys) {
        if (found.count(key) == 0) {
            std::fprintf(stderr, "tarnovexa-cli: the file has no value '%s'\n",
                         Windows1252ToUtf8(key).c_str());
            rc = kExitUsage;
        }
    }
    return rc;
}

int RunSet(const Args& given) {
    if (WantsHelp(given)) return Help(kSetUsage);
    Args args = given;
    // --force is taken out first so that TakeFileArguments does not take it for the path or an
    // item.
    const bool force = TakeFlag(args, "--force");
    std::string error;
    const std::optional<FileArguments> a = TakeFileArguments(args, error);
    if (!a) return UsageError(error, kSetUsage);
    if (a->items.empty()) return UsageError("nothing to set: KEY=VALUE is needed", kSetUsage);
    int rc = kExitOk;
    const std::unique_ptr<CalibrationDocument> document = Open(*a, rc);
    if (!document) return rc;

    // Pairs of compartment and trimmed key that were asked for. They are used later to tell the
    // asked changes from any other difference.
    std::set<std::pair<std::uint8_t, std::string>> changed;
    std::set<std::uint8_t> rowsIn;       // compartments with a table row set
    std::vector<std::uint8_t> valuesIn;  // compartments with anything set
    // The first refused item returns at once; the document was changed only in memory, so nothing
    // reaches disk.
    for (const auto& [compartment, item] : a->items) {
        // The split is at the first '=', so a value may itself contain '='. "X" and "=5" are
        // refused.
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos || equals == 0) {
            return UsageError("'" + item + "' is not KEY=VALUE", kSetUsage);
        }
        const std::string key = Utf8ToWindows1252(item.substr(0, equals));
        const std::string value = Utf8ToWindows1252(item.substr(equals + 1));
        // An empty reason means the value was taken.
        const std::string refused = SetDocumentValue(*document, compartment, key, value);
        if (!refused.empty()) {
            std::fprintf(stderr, "tarnovexa-cli: %s %s refused, nothing written: %s\n",
                         CompartmentText(compartment).c_str(), item.c_str(),
                         Windows1252ToUtf8(refused).c_str());
            return kExitUsage;
        }
        changed.emplace(compartment, Trim(key));
        // valuesIn may hold a compartment more than once. System values (compartment 0) join
        // neither list, so neither check below runs for them.
        if (compartment != 0) valuesIn.push_back(compartment);
        // A key containing "-->" names a table row.
        if (compartment != 0 && key.find("-->") != std::string::npos) rowsIn.insert(compartment);
    }
    // A row out of order is written as asked, as the window's "apply anyway" lets it be; the
    // technician hears of it.
    for (const TableFaults& t : CheckCatalogueCurves(document->Head())) {
        // Faults are reported only for compartments where a row was set. They never stop the
        // write.
        if (rowsIn.count(t.compartment) == 0) continue;
        for (const CurveFault& f : t.faults) {
            std::fprintf(stderr, "tarnovexa-cli: warning: compartment %c, %s: %s\n",
                         static_cast<char>(t.compartment), TableName(t.table).c_str(),
                         FaultText(f).c_str());
        }
    }
    // A level or a table row set may put the compartment's warning levels out of order or
    // above its capacity; only the compartments set are checked, the others are as they were.
    if (!valuesIn.empty() &&
        StopForWarningLevels(CheckAllWarningLevels(document->Head(), valuesIn), force, "written"))
        return kExitWarningLevels;
    // Writing the file back must change what was asked and nothing else: not a value the
    // file's software does not carry, nor one its rules refused when it was read.
    std::vector<CalibrationDifference> others;
    // Any difference the document reports that does not match an asked pair blocks the save.
    // Setting X in compartment '1' yields ('1', X); a further difference at (0, Y) stops the
    // write.
    for (CalibrationDifference& d : document->ChangesSinceOpened()) {
        if (changed.count({d.compartment, d.key}) == 0) others.push_back(std::move(d));
    }
    if (!others.empty()) {
        std::fprintf(stderr,
                     "tarnovexa-cli: nothing written: writing %s back would also change "
                     "(compartment, name, file, written):\n",
                     a->path.c_str());
        for (const CalibrationDifference& d : others) {
            // Columns follow the header: compartment, key, the text in the file, the text that
            // would be written.
            std::fprintf(stderr, "%s\t%s\t%s\t%s\n", CompartmentText(d.compartment).c_str(),
                         Windows1252ToUtf8(d.key).c_str(),
                         Windows1252ToUtf8(d.controllerText).c_str(),
                         Windows1252ToUtf8(d.fileText).c_str());
        }
        return kExitFile;
    }
    // Saving happens only after every item, the warning levels and the difference test have
    // passed.
    const SaveOutcome saved = document->Save(PathFromUtf8(a->path));
    if (!saved.ok) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", saved.error.c_str());
        return kExitFile;
    }
    std::fprintf(stderr, "saved %s\n", a->path.c_str());
    return kExitOk;
}

// Reuses TakeFileArguments: the path is file A and the single item is file B. --family applies to
// file A only.
int RunDiffFiles(const Args& args) {
    std::string error;
    const std::optional<FileArguments> a = TakeFileArguments(args, error);
    // When parsing already failed, the error it set is kept. Otherwise anything but exactly one
    // extra file, or any --compartment, is refused.
    if (a && (a->items.size() != 1 || a->onlyCompartment))
        error = "two calibration files are needed";
    if (!error.empty()) {
        std::fprintf(stderr, "tarnovexa-cli: %s (tarnovexa-cli diff --help)\n", error.c_str());
        return kExitUsage;
    }
    int rc = kExitOk;
    const std::unique_ptr<CalibrationDocument> first = Open(*a, rc);
    if (!first) return rc;
    const std::string& second = a->items.front().second;
    std::string bytes;
    // File B is read as raw bytes, because CompareWithFile parses it itself.
    if (!ReadFileBytes(PathFromUtf8(second), bytes, error)) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", error.c_str());
        return kExitFile;
    }
    // The first file stands where the controller stands in diff --port.
    const FileComparison comparison = CompareWithFile(first->Head(), bytes);
    if (!comparison.ok) {
        std::fprintf(stderr, "tarnovexa-cli: %s: %s\n", second.c_str(), comparison.error.c_str());
        return kExitFile;
    }
    // Exits 0 when nothing differs, else kExitDiffers (1).
    return PrintDifferences(comparison.differences);
}

}  // namespace tvx::cli
