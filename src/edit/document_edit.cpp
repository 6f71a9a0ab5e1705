#include "edit/document_edit.h"

#include "data/activation.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "edit/entry_check.h"
#include "file/calibration_tables.h"

namespace tvx {
namespace {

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
        const EntryVerdict v = CheckEntry(*cells[i], texts[i]);
        if (!v.Accepted()) return v.message;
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

std::string SetDocumentValue(CalibrationDocument& document, std::uint8_t compartment,
                             std::string_view key, std::string_view text) {
    ElementHead& head = document.Head();
    if (const std::optional<TableRow> row = FindTableRow(head, compartment, key)) {
        return SetRow(head, *row, text);
    }
    Element* e = head.FindByFileKey(key, compartment);
    if (e == nullptr || !IsSaved(*e) || e->Row() != 0) {
        // Appended rather than added to a literal: GCC 12 warns falsely (-Wrestrict) on
        // "text" + std::string once this is inlined.
        std::string why = compartment == 0 ? std::string("the file has no system value '")
                                           : std::string("compartment ");
        if (compartment != 0)
            why.append(1, static_cast<char>(compartment)).append(" has no value '");
        return why.append(key).append("'");
    }
    if (e->ReadOnly() != readonly::kEditable) {
        return std::string("'").append(key).append(
            "' is the controller's own and cannot be changed");
    }
    const EntryVerdict verdict = CheckEntry(*e, text);
    if (!verdict.Accepted()) return verdict.message;
    // A text keeps its blanks, as a file gives it; a number or a choice is taken without them.
    const bool plainText = e->ValueType() == vtype::kText &&
                           (e->Choices() == nullptr || e->Choices()->Choices().empty());
    const std::string given = plainText ? verdict.value : Trim(verdict.value);
    const std::string shown = SetFromText(*e, given);
    if (shown != DisplayText(*e)) return shown;
    if (e->Identifier() == id::kUnits) RelabelByUnits(head);
    return {};
}

}  // namespace tvx
