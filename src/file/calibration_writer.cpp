/*
 * Builds a calibration file's text from the catalogue. Writer first sorts the saved elements into
 * ten sections (system and '1'..'9'), each in order-number order. Build then writes the header
 * line, the system section, every compartment up to the number of compartments, and the header
 * line again. Each element becomes a key padded to 22 places, a TAB and its text; a table head
 * instead becomes its key followed by one line per row. A compartment first has its dielectric
 * choices set for its sensor generation, and its elements then skip the other generation's
 * parameter block.
 */
#include "file/calibration_writer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "data/element_ids.h"
#include "data/sensor_generation.h"
#include "data/value_codec.h"
#include "file/calibration_lines.h"
#include "file/calibration_output.h"
#include "file/calibration_tables.h"

namespace tvx {
namespace {

// Keys are left-aligned in 22 places before their TAB; a longer key is written whole, because
// PadRight only adds spaces.
constexpr std::size_t kKeyWidth = 22;
// The row-number column of a table line is 12 places wide.
constexpr std::size_t kRowNumberWidth = 12;
constexpr std::size_t kCellWidth = 8;
// The overflow mark is exactly kCellWidth wide, so a cell it replaces still fills its eight
// places.
constexpr std::string_view kOverflow = "########";

// Compartment codes 0 (system) and '1'..'9'.
constexpr int kSections = 10;

// Maps a compartment code to its index in sections_: 0 stays 0, '3' gives 3. Any other code gives
// -1, and CollectSavedElements then drops the element, since neither its system test nor its
// compartment test holds.
int SectionOf(std::uint8_t compartment) {
    if (compartment == 0) return 0;
    if (compartment >= '1' && compartment <= '9') return compartment - '0';
    return -1;
}

// Pads on the right: "AB" at width 5 becomes "AB   ". Text already at or beyond the width comes
// back unchanged.
std::string PadRight(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// Right-aligns: "0.85" at width 8 becomes four spaces followed by "0.85".
std::string PadLeft(const std::string& text, std::size_t width) {
    if (text.size() >= width) return text;
    return std::string(width - text.size(), ' ') + text;
}

// Table cells have eight places; a longer text would shift every column behind it.
std::string Cell(std::string text) {
    // For example, a nine-character value becomes "########" so that the cells after it stay in
    // place.
    return text.size() > kCellWidth ? std::string(kOverflow) : text;
}

// The first- and second-generation sensors keep their digital parameters in different blocks;
// a compartment saves the set of its own sensor.
bool OmittedFor(std::uint8_t identifier, bool oldGeneration) {
    // An old-generation sensor leaves out identifiers 96 to 101; any other sensor leaves out 26 to
    // 31 and id::kRecoveries.
    if (oldGeneration) return identifier >= 96 && identifier <= 101;
    return (identifier >= 26 && identifier <= 31) || identifier == id::kRecoveries;
}

// A Writer is used for one Build: CollectSavedElements appends to sections_, so a second Build
// would list each element twice.
class Writer {
  public:
    // The header line is made once because Build writes it both first and last.
    Writer(ElementHead& head, std::string_view versionText, bool onlyGivenCompartments)
        : head_(head),
          headerLine_(CalibrationHeaderLine(versionText)),
          onlyGivenCompartments_(onlyGivenCompartments) {}

    std::string Build() {
        // Must run before the compartment loop, because both Given and WriteCompartment read
        // sections_.
        CollectSavedElements();
        out_.WriteText(headerLine_);
        out_.WriteLineEnds(2);
        for (const Element* e : sections_[0]) WriteElement(*e);
        out_.WriteLineEnds(3);

        // The number of compartments is held as a character code. For example, '4' writes '1' to
        // '4', and a value below '1' writes no compartment. The cap at '9' matches kSections, and
        // it also keeps the uint8 counter c from wrapping past 255 into an endless loop.
        const std::uint8_t last = std::min<std::uint8_t>(
            head_.FirstByte(id::kNumberOfCompartments, 0), static_cast<std::uint8_t>('9'));
        for (std::uint8_t c = '1'; c <= last; ++c) {
            // An edited file skips compartments in which no value was ever received.
            if (!onlyGivenCompartments_ || Given(c)) WriteCompartment(c);
        }

        out_.WriteLineEnds(1);
        // The file also ends with its header line.
        out_.WriteText(headerLine_);
        return out_.TakeBytes();
    }

  private:
    // Saved elements of each section in order-number order, catalogue order within a number.
    void CollectSavedElements() {
        for (const Element* e : head_.Elements()) {
            // Only column-0 elements are gathered. Table cells reach the file through their head's
            // rows, and an order number of 0 keeps an element out of the file.
            if (!e->Present() || e->Column() != 0 || e->OrderNumber() == 0) continue;
            const int section = SectionOf(e->Compartment());
            const bool system = e->Class() == cls::kSystemSetting && section == 0;
            const bool compartment = e->Class() == cls::kCompartmentSetting && section > 0;
            // The class must match the section: a system setting under a compartment code is
            // dropped, and so is a compartment setting under code 0.
            if (system || compartment) sections_[static_cast<std::size_t>(section)].push_back(e);
        }
        for (auto& section : sections_) {
            // The stable sort keeps catalogue order among elements with the same order number.
            std::stable_sort(section.begin(), section.end(),
                             [](const Element* a, const Element* b) {
                                 return a->OrderNumber() < b->OrderNumber();
                             });
        }
    }

    // Some value of the compartment was read or given.
    bool Given(std::uint8_t c) const {
        // Searches only this compartment's own section, looking for any element marked Received.
        const auto& section = sections_[static_cast<std::size_t>(SectionOf(c))];
        return std::any_of(section.begin(), section.end(), [c](const Element* e) {
            return e->Compartment() == c && e->Received();
        });
    }

    void WriteCompartment(std::uint8_t c) {
        out_.WriteText(CompartmentLine(c));
        out_.WriteLineEnds(2);
        // The generation is found before the dielectric choices are set, so the dielectric text
        // written below matches the sensor.
        const bool oldGeneration = IsOldSensorGeneration(head_, c);
        SetDielectricChoices(head_, oldGeneration, c);
        for (const Element* e : sections_[static_cast<std::size_t>(SectionOf(c))]) {
            if (!OmittedFor(e->Identifier(), oldGeneration)) WriteElement(*e);
        }
        out_.WriteLineEnds(1);
        out_.WriteText("-------- END OF DATA COMPARTMENT - " +
                       std::string(1, static_cast<char>(c)) + " -------");
        out_.WriteLineEnds(2);
    }

    void WriteElement(const Element& e) {
        // A plain element is one line: for example, "VOLUME" padded with 16 spaces, a TAB, then
        // its display text.
        if (!IsTable(head_, e)) {
            out_.WriteText(PadRight(e.FileKey(), kKeyWidth));
            out_.WriteTabs(1);
            out_.WriteText(DisplayText(e));
            out_.WriteLineEnds(1);
            return;
        }
        // A table is a blank line, its key, one line per row and another blank line; a table with
        // zero rows keeps only the key between the blank lines.
        out_.WriteLineEnds(1);
        out_.WriteText(e.FileKey());
        out_.WriteLineEnds(1);
        const int rows = head_.RowCount(e.Identifier(), e.Compartment());
        for (int r = 1; r <= rows; ++r) {
            // Compartment 0 holds the product list, which has three columns, each followed by a
            // TAB.
            if (e.Compartment() == 0) {
                WriteSystemRow(e, r);
            } else {
                WriteCompartmentRow(e, r);
            }
        }
        out_.WriteLineEnds(1);
    }

    // A missing cell yields empty text rather than failing.
    std::string CellText(const Element& table, int column, int row) const {
        const Element* cell = head_.Find(table.Identifier(), table.Compartment(), column, row);
        return cell != nullptr ? DisplayText(*cell) : std::string();
    }

    // The product list: every column in its place, each followed by a TAB.
    void WriteSystemRow(const Element& table, int row) {
        // The row number is cut to the overflow mark when it is longer than eight places, then
        // padded to 12.
        out_.WriteText(PadRight(Cell(CellText(table, 0, row)), kRowNumberWidth));
        out_.WriteTabs(1);
        for (int column = 1; column <= 3; ++column) {
            const Element* cell = head_.Find(table.Identifier(), 0, column, row);
            // A missing column writes neither text nor TAB, so the columns after it move left.
            if (cell == nullptr) continue;
            out_.WriteText(PadLeft(Cell(DisplayText(*cell)), kCellWidth));
            out_.WriteTabs(1);
        }
        out_.WriteLineEnds(1);
    }

    // A calibration table row: row number and two values, no TAB at the end. A missing cell
    // repeats the text before it, as files in the field have it.
    void WriteCompartmentRow(const Element& table, int row) {
        // The variable text carries over from one column to the next. For example, with row number
        // "7", column 1 missing and column 2 "0.85", the line is "7" padded to 12, TAB, "7", TAB,
        // "    0.85".
        std::string text;
        if (const Element* cell = head_.Find(table.Identifier(), table.Compartment(), 0, row)) {
            text = DisplayText(*cell);
        }
        out_.WriteText(PadRight(text, kRowNumberWidth));
        for (int column = 1; column <= 2; ++column) {
            if (const Element* cell =
                    head_.Find(table.Identifier(), table.Compartment(), column, row)) {
                text = PadLeft(Cell(DisplayText(*cell)), kCellWidth);
            }
            out_.WriteTabs(1);
            out_.WriteText(text);
        }
        out_.WriteLineEnds(1);
    }

    ElementHead& head_;
    const std::string headerLine_;
    const bool onlyGivenCompartments_;
    CalibrationOutput out_;
    // One list per section, indexed through SectionOf.
    std::array<std::vector<const Element*>, kSections> sections_;
};

}  // namespace

std::string CalibrationHeaderLine(std::string_view versionText) {
    return "-------- TARNOVEXA " + std::string(versionText) + " Calibration File --";
}

// Writes every compartment up to the number of compartments.
std::string BuildCalibrationText(ElementHead& head, std::string_view versionText) {
    return Writer(head, versionText, false).Build();
}

// Writes only compartments with a received value.
std::string BuildEditedCalibrationText(ElementHead& head, std::string_view versionText) {
    return Writer(head, versionText, true).Build();
}

SaveOutcome SaveCalibrationFile(const std::filesystem::path& path, ElementHead& head,
                                std::string_view versionText) {
    // The whole text is built in memory before the disk is touched. SaveFileWithBackup then writes
    // it beside the target, copies any existing file to its backup, and renames the new file into
    // place.
    return SaveFileWithBackup(path, BuildCalibrationText(head, versionText));
}

}  // namespace tvx
