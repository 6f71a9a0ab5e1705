#include "file/calibration_document.h"

#include <algorithm>
#include <atomic>

#include "data/activation.h"
#include "data/element_ids.h"
#include "data/value_check.h"
#include "data/value_codec.h"
#include "file/calibration_lines.h"
#include "file/calibration_reader.h"
#include "file/calibration_tables.h"
#include "file/calibration_writer.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "file/version_text.h"

namespace tvx {
namespace {

constexpr std::string_view kSoftwareKey = "SOFTWARE";

// The table a key such as "LEVEL. DATA --> 3" names in the compartment, and the row.
struct TableRow {
    Element* table = nullptr;
    int row = 0;
};
std::optional<TableRow> FindTableRow(ElementHead& head, std::uint8_t compartment,
                                     std::string_view key) {
    const std::size_t blank = key.rfind(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::optional<std::int32_t> row = ParseWhole(key.substr(blank + 1));
    const std::string name = Trim(key.substr(0, blank));
    if (!row) return std::nullopt;
    for (Element* e : head.Elements()) {
        if (e->Compartment() == compartment && e->Present() && IsTable(head, *e) &&
            HeadKeyName(e->FileKey()) == name) {
            return TableRow{e, *row};
        }
    }
    return std::nullopt;
}

std::string SetRow(ElementHead& head, const TableRow& where, std::string_view text) {
    const Element& table = *where.table;
    const int rows = head.RowCount(table.Identifier(), table.Compartment());
    if (where.row < 1 ||
        head.Find(table.Identifier(), table.Compartment(), 0, where.row) == nullptr) {
        return "the table has no row " + std::to_string(where.row);
    }
    // A gap would make the controller take the rows in between as part of the table.
    if (where.row > rows + 1) {
        return "the table has " + std::to_string(rows) + " rows; row " + std::to_string(rows + 1) +
               " comes first";
    }
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = text.find('\t', start);
        texts.push_back(Trim(text.substr(start, tab - start)));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    std::vector<Element*> cells;
    for (int column = 1; column <= 3; ++column) {
        if (Element* cell = head.Find(table.Identifier(), table.Compartment(), column, where.row))
            cells.push_back(cell);
    }
    if (texts.size() != cells.size()) {
        return "the row has " + std::to_string(cells.size()) + " columns, separated by TABs";
    }
    // Every cell is checked before any is stored: a row is changed whole or not at all.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Validation v = CheckGivenValue(*cells[i], texts[i]);
        if (!v.accepted) return v.message;
    }
    for (std::size_t i = 0; i < cells.size(); ++i) SetFromText(*cells[i], texts[i]);
    StoreUnsigned(*head.Find(table.Identifier(), table.Compartment(), 0, where.row), where.row);
    if (where.row > rows) StoreUnsigned(*where.table, where.row);
    return {};
}

bool IsSaved(const Element& e) {
    const bool system = e.Class() == cls::kSystemSetting && e.Compartment() == 0;
    const bool compartment = e.Class() == cls::kCompartmentSetting && e.Compartment() != 0;
    return (system || compartment) && e.Present() && e.OrderNumber() != 0;
}

}  // namespace

const std::vector<SoftwareFamily>& KnownSoftwareFamilies() {
    static const std::vector<SoftwareFamily> families = {
        {1, "01.00.12", "Family 01"},
        {2, "02.01.00", "Family 02"},
        {11, "11.00.05", "Family 11"},
        {13, "13.00.02", "Family 13"},
    };
    return families;
}

std::optional<std::string> FamilyVersionText(std::string_view given) {
    const std::string text = Trim(given);
    if (const std::optional<std::int32_t> number = ParseWhole(text)) {
        for (const SoftwareFamily& f : KnownSoftwareFamilies()) {
            if (f.family == *number) return std::string(f.versionText);
        }
        return std::nullopt;
    }
    // A version text as the controller reports it: NN.NN.NN.
    const bool shaped = text.size() == 8 && text[2] == '.' && text[5] == '.' &&
                        std::all_of(text.begin(), text.end(),
                                    [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
    if (!shaped) return std::nullopt;
    return text;
}

std::string RecordedSoftwareVersion(std::string_view bytes) {
    LineCursor cursor(bytes);
    while (const std::optional<std::string_view> line = cursor.Next()) {
        if (IsCompartmentLine(*line)) break;
        const LineFields f = SplitFields(*line);
        if (f.first == kSoftwareKey && f.third.empty()) return Trim(f.second);
    }
    return {};
}

CalibrationDocument::CalibrationDocument(std::unique_ptr<ElementHead> head, std::string bytes,
                                         std::string softwareVersion,
                                         std::vector<RefusedValue> refused)
    : head_(std::move(head)),
      opened_(std::move(bytes)),
      softwareVersion_(std::move(softwareVersion)),
      refused_(std::move(refused)) {}

std::uint8_t CalibrationDocument::Compartments() const {
    const std::uint8_t n = head_->FirstByte(id::kNumberOfCompartments, 0);
    return n >= '1' && n <= '9' ? n : 0;
}

std::string CalibrationDocument::Text() const {
    return BuildEditedCalibrationText(*head_, ProgramVersionText());
}

std::vector<CalibrationDifference> CalibrationDocument::ChangesSinceOpened() const {
    return CompareFiles(opened_, Text());
}

SaveOutcome CalibrationDocument::Save(const std::filesystem::path& path) {
    std::string text = Text();
    SaveOutcome outcome = SaveFileWithBackup(path, text);
    if (outcome.ok) {
        opened_ = std::move(text);
        refused_.clear();  // what they held is what the file now says
    }
    return outcome;
}

OpenedDocument OpenCalibrationBytes(std::string bytes, std::string_view familyVersion) {
    OpenedDocument opened;
    std::string version = RecordedSoftwareVersion(bytes);
    if (version.empty()) {
        if (familyVersion.empty()) {
            opened.needsFamily = true;
            opened.error = "the file records no software version: say which family it is for";
            return opened;
        }
        version = std::string(familyVersion);
    }
    std::unique_ptr<ElementHead> head = BuildActivatedCatalogue(version);
    const std::atomic<bool> stop{false};
    LoadPlan plan = ReadCalibrationBytes(bytes, *head, stop);
    if (!plan.ok) {
        opened.error = plan.error;
        return opened;
    }
    RelabelByUnits(*head);
    opened.document = std::make_unique<CalibrationDocument>(
        std::move(head), std::move(bytes), std::move(version), std::move(plan.refused));
    return opened;
}

OpenedDocument OpenCalibrationDocument(const std::filesystem::path& path,
                                       std::string_view familyVersion) {
    std::string bytes;
    std::string error;
    if (!ReadFileBytes(path, bytes, error)) return {nullptr, error, false};
    OpenedDocument opened = OpenCalibrationBytes(std::move(bytes), familyVersion);
    if (!opened.document) opened.error = Utf8FromPath(path) + ": " + opened.error;
    return opened;
}

std::string SetDocumentValue(CalibrationDocument& document, std::uint8_t compartment,
                             std::string_view key, std::string_view text) {
    ElementHead& head = document.Head();
    if (const std::optional<TableRow> row = FindTableRow(head, compartment, key)) {
        return SetRow(head, *row, text);
    }
    Element* e = head.FindByFileKey(key, compartment);
    if (e == nullptr || !IsSaved(*e) || e->Row() != 0) {
        return compartment == 0 ? "the file has no system value '" + std::string(key) + "'"
                                : "compartment " + std::string(1, static_cast<char>(compartment)) +
                                      " has no value '" + std::string(key) + "'";
    }
    if (e->ReadOnly() != readonly::kEditable) {
        return "'" + std::string(key) + "' is the controller's own and cannot be changed";
    }
    const Validation v = CheckGivenValue(*e, text);
    if (!v.accepted) return v.message;
    // A text keeps its blanks, as a file gives it; a number or a choice is taken without them.
    const bool plainText = e->ValueType() == vtype::kText &&
                           (e->Choices() == nullptr || e->Choices()->Choices().empty());
    const std::string given = IsSealingMargin(*e) ? SealingMarginText(text)
                              : plainText         ? std::string(text)
                                                  : Trim(text);
    const std::string shown = SetFromText(*e, given);
    if (shown != DisplayText(*e)) return shown;
    if (e->Identifier() == id::kUnits) RelabelByUnits(head);
    return {};
}

}  // namespace tvx
