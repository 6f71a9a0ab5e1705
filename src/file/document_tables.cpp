/*
 * Does to a catalogue what the controller does to its tables when rows are written or clear and
 * sort commands arrive. A table's row count lives in its column-0, row-0 element, and each change
 * to it also marks that element received. TakeWrittenRow sets the count to the row just written.
 * TakeTableCommand either zeroes the count or sorts the rows in place by copying the raw cell
 * bytes.
 */
#include "file/document_tables.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "data/element_head.h"
#include "data/element_ids.h"
#include "data/table_commands.h"
#include "data/value_codec.h"

namespace tvx {
namespace {

// The product list has three value columns; the compartment tables have fewer, and reading stops
// at the first missing cell.
constexpr int kTableColumns = 3;

bool IsTableRow(const Element& e) {
    const std::uint8_t i = e.Identifier();
    // Row 0 is the head, which holds the count, so only rows from 1 on are data rows.
    return (i == id::kThermalDrift || i == id::kLevelTable || i == id::kProductList) && e.Row() > 0;
}

void SetRowCount(ElementHead& head, std::uint8_t table, std::uint8_t compartment, int rows) {
    // If the table has no count element, nothing changes.
    if (Element* count = head.Find(table, compartment, 0, 0)) {
        StoreUnsigned(*count, rows);
        count->SetReceived(true);
    }
}

// The controller's sort, done on the file's rows: the compartment tables by their first column's
// number, the product list by name with unnamed rows last; equal keys keep their order.
void SortTable(ElementHead& head, std::uint8_t table, std::uint8_t compartment) {
    struct Row {
        std::vector<std::vector<std::uint8_t>> cells;
        std::string name;
        double number = 0;
    };
    const int count = head.RowCount(table, compartment);
    std::vector<Row> rows;
    for (int r = 1; r <= count; ++r) {
        Row row;
        for (int c = 1; c <= kTableColumns; ++c) {
            const Element* e = head.Find(table, compartment, c, r);
            if (e == nullptr) break;
            row.cells.emplace_back(e->Data(), e->Data() + e->Length());
        }
        if (const Element* first = head.Find(table, compartment, 1, r)) {
            const std::string text = Trim(DisplayText(*first));
            // An unnamed row is given "\x7F", which sorts after every ASCII name, so it goes last.
            row.name = text.empty() ? std::string(1, '\x7F') : text;
            // Text that does not parse sorts as 0, ahead of every positive number.
            row.number = ParseReal(text).value_or(0);
        }
        rows.push_back(std::move(row));
    }
    const bool byName = table == id::kProductList;
    std::stable_sort(rows.begin(), rows.end(), [byName](const Row& a, const Row& b) {
        return byName ? a.name < b.name : a.number < b.number;
    });
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<std::size_t>(r - 1)];
        for (int c = 1; c <= static_cast<int>(row.cells.size()); ++c) {
            const auto& bytes = row.cells[static_cast<std::size_t>(c - 1)];
            // The sorted rows are written back from row 1 on as raw bytes, unchanged by any
            // re-encoding.
            head.Find(table, compartment, c, r)
                ->CopyRawBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        }
    }
}

}  // namespace

void TakeWrittenRow(ElementHead& head, const Element& e) {
    // The count becomes the number of the row just written: writing row 5 makes the table five
    // rows long and drops any later rows.
    if (IsTableRow(e)) SetRowCount(head, e.Identifier(), e.Compartment(), e.Row());
}

bool TakeTableCommand(ElementHead& head, const Element& e) {
    const std::optional<std::uint8_t> table = TableOfCommand(e.Identifier());
    if (!table) return false;
    if (ClearsTable(e.Identifier())) {
        SetRowCount(head, *table, e.Compartment(), 0);
    } else {
        // The product list lives in compartment 0, so a sort of it from any compartment sorts the
        // system table.
        SortTable(head, *table, *table == id::kProductList ? 0 : e.Compartment());
    }
    return true;
}

}  // namespace tvx
