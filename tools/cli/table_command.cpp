// table export / import: one table of a controller or a calibration file as CSV, to and from a
// spreadsheet.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "arguments.h"
#include "calibration_commands.h"
#include "data/curve_check.h"
#include "data/text_encoding.h"
#include "data/value_codec.h"
#include "edit/table_apply.h"
#include "edit/table_cells.h"
#include "file/calibration_document.h"
#include "file/calibration_reader.h"
#include "file/calibration_tables.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "file/file_save.h"
#include "file/table_text.h"
#include "link_session.h"

namespace tvx::cli {

namespace {

const char kTableUsage[] =
    "usage: tarnovexa-cli table export (--port P | FILE.tvx) [--compartment N]\n"
    "                                  --table level|drift|products -o X.csv\n"
    "       tarnovexa-cli table import (--port P [--no-backup] | FILE.tvx) [--compartment N]\n"
    "                                  --table level|drift|products X.csv\n"
    "  export writes one table of the controller on P, or of the calibration file, as CSV:\n"
    "  a first line of column titles, then one row a line (\"-o -\" prints it). import makes\n"
    "  the CSV file's rows the whole table, with the checks a typed cell passes: one bad\n"
    "  cell is named (row, column, why) and nothing is written; more rows than the table\n"
    "  holds are refused. A first line of column titles is skipped.\n"
    "  Into the controller on P, the values as read are first kept as an as-found copy (see\n"
    "  the backups command; --no-backup writes without it); a level or drift table is\n"
    "  cleared, the rows written and sorted, then read back and compared with the file's.\n"
    "  The product list is written over from its first row: it cannot be shortened here.\n"
    "  Numbers are written and read with this host's decimal separator; where it is a comma,\n"
    "  fields are separated by semicolons (an imported file may use ';', ',' or TAB).\n"
    "  --compartment N (1 .. 9) is needed for level and drift. --family F as for show.\n"
    "  The CSV file is UTF-8. Exits 0 when done, 1 when a cell is refused, 2 when the link\n"
    "  failed or the controller holds other rows than written.\n";

// The parsed command line. port empty means the table lives in the calibration file tvxPath;
// csvPath "-" on export means stdout. compartment holds the ASCII character, not the number:
// "--compartment 3" stores 0x33. For products it keeps its default 0. family is a version text or
// empty.
struct TableArguments {
    bool exporting = false;
    bool backup = true;
    std::optional<PortChoice> port;
    std::string tvxPath;
    std::string csvPath;
    std::string family;
    TableKind kind = TableKind::kLevelVolume;
    std::uint8_t compartment = 0;
};

// Removes the flag and port options first, then the valued options, then checks what is left as
// positional files. Example: "import --port COM1 --table level --compartment 2 rows.csv" leaves
// one positional, which becomes csvPath. "import cal.tvx rows.csv" leaves two: tvxPath is the
// first and csvPath the last. On any fault it fills error and returns nothing.
std::optional<TableArguments> TakeTableArguments(const Args& given, std::string& error) {
    if (given.empty() || (given.front() != "export" && given.front() != "import")) {
        error = "export or import is needed";
        return std::nullopt;
    }
    TableArguments a;
    a.exporting = given.front() == "export";
    Args args(given.begin() + 1, given.end());
    a.backup = !TakeFlag(args, "--no-backup");
    // TakePortChoice is only called when --port is present; without it the command works on a
    // file.
    if (std::find(args.begin(), args.end(), "--port") != args.end()) {
        a.port = TakePortChoice(args, true, error);
        if (!a.port) return std::nullopt;
    }
    // This check waits until the port is known, because the flag is refused both on export and on
    // an import into a file.
    if (!a.backup && (a.exporting || !a.port)) {
        error = "--no-backup is for an import into a controller";
        return std::nullopt;
    }
    std::optional<std::string> table, compartment, output, family;
    // All four are taken before any is checked; the first one given without a value stops the
    // rest.
    if (!TakeOption(args, "--table", table) || !TakeOption(args, "--compartment", compartment) ||
        !TakeOption(args, "-o", output) || !TakeOption(args, "--family", family)) {
        error = "an option needs a value";
        return std::nullopt;
    }
    const std::optional<TableKind> kind = table ? TableKindNamed(*table) : std::nullopt;
    if (!kind) {
        error = "--table level, drift or products is needed";
        return std::nullopt;
    }
    a.kind = *kind;
    if (a.kind != TableKind::kProducts) {
        // Exactly one character from '1' to '9': "0", "10" and " 3" are all refused.
        if (!compartment || compartment->size() != 1 || (*compartment)[0] < '1' ||
            (*compartment)[0] > '9') {
            error = "--compartment N (1 .. 9) is needed for the " + *table + " table";
            return std::nullopt;
        }
        a.compartment = static_cast<std::uint8_t>((*compartment)[0]);
    }
    if (family) {
        // Family numbers and version texts are both turned into a version text here;
        // OpenCalibrationDocument receives that text.
        const std::optional<std::string> version = FamilyVersionText(*family);
        if (!version) {
            error = "'" + *family + "' is no family: 1, 2, 11, 13 or a version text NN.NN.NN";
            return std::nullopt;
        }
        a.family = *version;
    }
    for (const std::string& rest : args) {
        // Whatever still starts with '-' is an unknown option; a lone "-" is let through as a
        // positional.
        if (!rest.empty() && rest[0] == '-' && rest != "-") {
            error = "unexpected '" + rest + "'";
            return std::nullopt;
        }
    }
    // Positional count expected: one for the calibration file when there is no port, plus one for
    // the CSV on import. That gives 0 to 2.
    const std::size_t files = (a.port ? 0u : 1u) + (a.exporting ? 0u : 1u);
    if (args.size() != files) {
        error = a.exporting ? (a.port ? "export from a controller takes no file"
                                      : "one calibration file is needed")
                            : (a.port ? "one CSV file is needed"
                                      : "a calibration file and a CSV file are needed");
        return std::nullopt;
    }
    if (a.exporting && !output) {
        error = "-o X.csv is needed";
        return std::nullopt;
    }
    if (!a.port) a.tvxPath = args[0];
    // On import, the CSV is the last positional, after the calibration file if one is given.
    a.csvPath = a.exporting ? *output : args.back();
    return a;
}

// Returns null after printing the reader's error, and adds the --family hint when the reader says
// the family could not be told. rc is only set on failure, so callers start it at kExitOk.
std::unique_ptr<CalibrationDocument> OpenDocument(const TableArguments& a, int& rc) {
    OpenedDocument opened = OpenCalibrationDocument(PathFromUtf8(a.tvxPath), a.family);
    if (!opened.document) {
        std::fprintf(stderr, "tarnovexa-cli: %s%s\n", opened.error.c_str(),
                     opened.needsFamily ? " (--family F)" : "");
        rc = kExitFile;
    }
    return std::move(opened.document);
}

// The column titles are put in front of the rows, so an export can be imported again; the title
// line is not counted in the message.
int WriteCsv(const TableArguments& a, const TableCells& rows) {
    TableCells lines{ColumnTitles(a.kind)};
    lines.insert(lines.end(), rows.begin(), rows.end());
    const std::string text = CsvFileBytes(lines, DecimalSeparator());
    // Nothing else goes to stdout, so the output is the CSV alone.
    if (a.csvPath == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return kExitOk;
    }
    // Replaces an existing file of that name.
    const SaveOutcome saved = SaveFileReplacing(PathFromUtf8(a.csvPath), text);
    if (!saved.ok) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", saved.error.c_str());
        return kExitFile;
    }
    std::fprintf(stderr, "%zu rows written to %s\n", rows.size(), a.csvPath.c_str());
    return kExitOk;
}

// From a file, the rows come from the opened document. From a controller, only a connect is made,
// without the full read, and only this table is read before its rows are turned into text.
int Export(const TableArguments& a) {
    if (!a.port) {
        int rc = kExitOk;
        const auto document = OpenDocument(a, rc);
        if (!document) return rc;
        return WriteCsv(a, TableRowsText(document->Head(), a.kind, a.compartment));
    }
    LinkSession session(*a.port);
    if (const int rc = session.Connect(); rc != kExitOk) return rc;
    const TableLayout& layout = LayoutOf(a.kind);
    // The table's header brings every row with it.
    if (const int rc = session.Run(
            [&](ElementHead& h) {
                Task t(TaskKind::kRead);
                // If the header is not in the catalogue or not present, the task carries no
                // element.
                if (Element* e = h.Find(layout.identifier, a.compartment, 0, 0);
                    e != nullptr && e->Present()) {
                    t.AddElement(e);
                }
                return t;
            },
            "reading the table");
        rc != kExitOk) {
        return rc;
    }
    return WriteCsv(a, session.Thread().WithCatalogue([&](ElementHead& h) {
        return TableRowsText(h, a.kind, a.compartment);
    }));
}

// The CSV file's cells, or nothing after one line on stderr.
std::optional<TableCells> ReadCsv(const TableArguments& a, int& rc) {
    std::string csv, error;
    if (!ReadFileBytes(PathFromUtf8(a.csvPath), csv, error)) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", error.c_str());
        rc = kExitFile;
        return std::nullopt;
    }
    ParsedCsv parsed = ParseCsvFile(csv);
    if (!parsed.ok) {
        std::fprintf(stderr, "tarnovexa-cli: %s: %s\n", a.csvPath.c_str(), parsed.error.c_str());
        rc = kExitFile;
        return std::nullopt;
    }
    return std::move(parsed.cells);
}

// Prints the CSV path and the cell's problem, converted from Windows-1252. It returns kExitUsage
// before anything is written.
int Refused(const TableArguments& a, const CellProblem& problem) {
    std::fprintf(stderr, "tarnovexa-cli: %s: %s; nothing written\n", a.csvPath.c_str(),
                 Windows1252ToUtf8(ProblemText(problem)).c_str());
    return kExitUsage;
}

// Products are stored under compartment 0; level and drift tables use the ASCII compartment
// character.
std::uint8_t CompartmentCode(const TableArguments& a) {
    return a.kind == TableKind::kProducts ? 0 : a.compartment;
}

// Rows out of order are written as asked, as the window's "apply anyway" lets them be; the
// technician hears of them.
void WarnOutOfOrder(const ElementHead& head, const TableArguments& a) {
    // The product list has no curve to check.
    if (a.kind == TableKind::kProducts) return;
    const std::uint8_t table = LayoutOf(a.kind).identifier;
    for (const CurveFault& f :
         CheckCurve(CurveKindOf(table), CurvePointsOf(head, table, a.compartment))) {
        std::fprintf(stderr, "tarnovexa-cli: warning: compartment %c, %s: %s\n",
                     static_cast<char>(a.compartment), TableName(table).c_str(),
                     FaultText(f).c_str());
    }
}

// Checks every cell first, then stores the rows in the opened document. Before saving, it requires
// that every difference from the file as opened is a row of this table. Any other difference is
// listed and the file is left untouched.
int ImportIntoFile(const TableArguments& a, const TableCells& cells) {
    int rc = kExitOk;
    const auto document = OpenDocument(a, rc);
    if (!document) return rc;
    ElementHead& head = document->Head();
    // Either a problem or the rows to store; one bad cell stops the whole import.
    const CheckedTable checked = CheckWholeTable(head, a.kind, a.compartment, cells);
    if (checked.problem) return Refused(a, *checked.problem);
    const std::uint8_t compartment = CompartmentCode(a);
    StoreTableRows(head, a.kind, compartment, checked.rows);
    WarnOutOfOrder(head, a);
    // Writing the file back must change the table and nothing else.
    const Element* table = head.Find(LayoutOf(a.kind).identifier, compartment, 0, 0);
    // Without the table element the name is empty, and only keys starting with a space would pass
    // below.
    const std::string name = table != nullptr ? HeadKeyName(table->FileKey()) : std::string();
    std::size_t others = 0;
    for (const CalibrationDifference& d : document->ChangesSinceOpened()) {
        // rfind with position 0 is a starts-with test. A difference passes only when it is in this
        // compartment, is not row 0, and its key starts with the table's name and a space.
        if (d.compartment == compartment && d.row != 0 && d.key.rfind(name + " ", 0) == 0) continue;
        // The heading is printed once, before the first difference that does not pass; every such
        // difference is then counted and listed.
        if (others++ == 0) {
            std::fprintf(stderr,
                         "tarnovexa-cli: nothing written: writing %s back would also change "
                         "(compartment, name, file, written):\n",
                         a.tvxPath.c_str());
        }
        std::fprintf(stderr, "%s\t%s\t%s\t%s\n", CompartmentText(d.compartment).c_str(),
                     Windows1252ToUtf8(d.key).c_str(), Windows1252ToUtf8(d.controllerText).c_str(),
                     Windows1252ToUtf8(d.fileText).c_str());
    }
    // The changes stay in memory only; the file on disk is not touched.
    if (others > 0) return kExitFile;
    const SaveOutcome saved = document->Save(PathFromUtf8(a.tvxPath));
    if (!saved.ok) {
        std::fprintf(stderr, "tarnovexa-cli: %s\n", saved.error.c_str());
        return kExitFile;
    }
    std::fprintf(stderr, "%zu rows imported into %s\n", checked.rows.size(), a.tvxPath.c_str());
    return kExitOk;
}

// The rows in a fixed order: the controller sorts a compartment table as it takes it.
TableCells Sorted(TableCells rows) {
    // Cells are trimmed so padding the controller adds or drops does not count as a difference.
    // The sort is by string, so "10" comes before "9"; since both sides are sorted the same way,
    // only which rows there are matters.
    for (auto& row : rows)
        for (std::string& cell : row) cell = Trim(cell);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Through the window's own path: the as-found copy, then the clear and the apply of the array
// editors (rows, sort, read back); then the rows read back are compared with those written.
int ImportIntoController(const TableArguments& a, const TableCells& cells) {
    LinkSession session(*a.port);
    // The full read gives the as-found copy its values and gives the check the current row count.
    if (const int rc = session.ConnectAndRead(); rc != kExitOk) return rc;
    const TableLayout& layout = LayoutOf(a.kind);
    const std::uint8_t compartment = CompartmentCode(a);
    int held = 0;
    const CheckedTable checked = session.Thread().WithCatalogue([&](ElementHead& h) {
        // The current row count is taken in the same catalogue access as the check, so both see
        // the same values.
        held = h.RowCount(layout.identifier, compartment);
        return CheckWholeTable(h, a.kind, a.compartment, cells);
    });
    if (checked.problem) return Refused(a, *checked.problem);
    // The controller has no command that empties its product list, so fewer rows would leave
    // the old products after them in place, unseen by the technician.
    if (a.kind == TableKind::kProducts && static_cast<int>(checked.rows.size()) < held) {
        std::fprintf(stderr,
                     "tarnovexa-cli: %s: %zu products, but the controller holds %d and its list "
                     "cannot be shortened here; nothing written\n",
                     a.csvPath.c_str(), checked.rows.size(), held);
        return kExitUsage;
    }
    // The copy is kept before the clear, so even a failed write leaves the values as read on disk.
    if (a.backup) {
        if (const int rc = KeepAsFoundCopy(session, "nothing was written", "imports", nullptr);
            rc != kExitOk)
            return rc;
    }
    // The product list is not cleared; ProductListApply writes over it from row 1.
    if (a.kind != TableKind::kProducts) {
        if (const int rc = session.RunTogether(
                [&](ElementHead& h) {
                    return CompartmentTableResetTasks(h, layout.identifier, compartment);
                },
                "the clear of the table");
            rc != kExitOk) {
            return rc;
        }
    }
    std::vector<GridRow> rows(checked.rows.begin(), checked.rows.end());
    std::optional<ApplyProblem> problem;
    // The lambda hands out any apply problem through problem and passes only the tasks to the
    // session.
    const int written = session.RunTogether(
        [&](ElementHead& h) {
            ApplyOutcome o = a.kind == TableKind::kProducts
                                 ? ProductListApply(h, held, rows)
                                 : CompartmentTableApply(h, layout.identifier, compartment, rows);
            problem = o.problem;
            return std::move(o.tasks);
        },
        "the write of the table");
    if (problem) {
        // Checked above; only a controller that changed in between gets here.
        std::fprintf(stderr, "tarnovexa-cli: row %d, column %d: %s; no row written\n", problem->row,
                     problem->column, Windows1252ToUtf8(problem->message).c_str());
        return kExitUsage;
    }
    // Reached only when the apply found no problem; a link failure returns the session's code.
    if (written != kExitOk) return written;
    // The out-of-order warning and the read-back use the same catalogue access, after the write.
    const TableCells heldNow = session.Thread().WithCatalogue([&](ElementHead& h) {
        WarnOutOfOrder(h, a);
        return TableRowsText(h, a.kind, a.compartment);
    });
    const TableCells wanted(rows.begin(), rows.end());
    // The controller sorts the table as it takes it, so the comparison ignores order. Example:
    // written rows (5, 1) and held rows (1, 5) are equal once sorted.
    if (Sorted(heldNow) != Sorted(wanted)) {
        std::fprintf(stderr,
                     "tarnovexa-cli: the controller holds %zu rows that differ from the %zu "
                     "written (export the table to see them)\n",
                     heldNow.size(), wanted.size());
        // Per the usage text, rows that differ count as a link failure (exit 2).
        return kExitLink;
    }
    std::fprintf(stderr, "%zu rows written to the controller and read back\n", wanted.size());
    return kExitOk;
}

int Import(const TableArguments& a) {
    int rc = kExitOk;
    // The CSV is read first, so a missing or malformed file fails before any calibration file is
    // opened or link connected.
    const std::optional<TableCells> cells = ReadCsv(a, rc);
    if (!cells) return rc;
    return a.port ? ImportIntoController(a, *cells) : ImportIntoFile(a, *cells);
}

}  // namespace

int RunTable(const Args& args) {
    if (WantsHelp(args)) return Help(kTableUsage);
    std::string error;
    const std::optional<TableArguments> a = TakeTableArguments(args, error);
    if (!a) return UsageError(error, kTableUsage);
    // Parse errors print the usage text; export and import errors print only their own message.
    return a->exporting ? Export(*a) : Import(*a);
}

}  // namespace tvx::cli
