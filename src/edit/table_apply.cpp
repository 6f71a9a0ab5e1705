/*
 * Builds the task sequences behind the table editors' apply, reset and sort buttons. An apply
 * first finds how many leading rows are to be written, refuses stray text after them and runs the
 * shared entry check on every cell; only after all that passes are elements set, so a refusal
 * leaves the catalogue untouched. Setting rewrites each cell to what its element now shows, and
 * one element per row is queued for writing, followed by read and command tasks built from the
 * same ElementHead.
 */
#include "edit/table_apply.h"

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "edit/entry_check.h"

namespace tvx {
namespace {

bool Blank(const std::string& text) { return Trim(text).empty(); }

bool AnyText(const GridRow& row) {
    for (const std::string& cell : row) {
        if (!Blank(cell)) return true;
    }
    return false;
}

bool AllText(const GridRow& row) {
    for (const std::string& cell : row) {
        if (Blank(cell)) return false;
    }
    // A row with no cells counts as incomplete.
    return !row.empty();
}

// Whether the text can be set into the element: the entry check every editor shares.
std::optional<ApplyProblem> Check(const Element& e, const std::string& text, int row, int column) {
    const EntryVerdict verdict = CheckEntry(e, text);
    if (verdict.Accepted()) return std::nullopt;
    // Only a text that is not a number sets the conversion flag; any other refusal keeps the
    // verdict's message with the flag false.
    return ApplyProblem{row, column, verdict.message,
                        verdict.outcome == EntryVerdict::Outcome::kNotANumber};
}

// Checks every cell of rows [first, last] that has an element.
std::optional<ApplyProblem> CheckRows(const ElementHead& head, std::uint8_t table,
                                      std::uint8_t compartment, const std::vector<GridRow>& rows,
                                      int last) {
    // Expects last to be at most rows.size(); cells whose element the catalogue lacks are not
    // checked.
    for (int row = 1; row <= last; ++row) {
        const GridRow& cells = rows[static_cast<std::size_t>(row - 1)];
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const int column = static_cast<int>(c) + 1;
            const Element* e = head.Find(table, compartment, column, row);
            if (e == nullptr) continue;
            if (auto problem = Check(*e, cells[c], row, column)) return problem;
        }
    }
    return std::nullopt;
}

// The first row after `last` that holds any text, or 0.
int TextAfter(const std::vector<GridRow>& rows, int last) {
    for (int row = last + 1; row <= static_cast<int>(rows.size()); ++row) {
        if (AnyText(rows[static_cast<std::size_t>(row - 1)])) return row;
    }
    return 0;
}

Task ReadOf(Element* e) {
    Task t(TaskKind::kRead);
    if (e != nullptr) t.AddElement(e);
    return t;
}

// Sets the element from the cell and puts what the element now shows back into the cell.
Element* SetCell(ElementHead& head, std::uint8_t table, std::uint8_t compartment, int row,
                 int column, std::string& cell) {
    Element* e = head.Find(table, compartment, column, row);
    if (e != nullptr && e->Present()) cell = SetFromText(*e, cell);
    // Absent elements are neither set nor returned, so callers queue only present ones.
    return e != nullptr && e->Present() ? e : nullptr;
}

void SetRowNumber(ElementHead& head, std::uint8_t table, std::uint8_t compartment, int row) {
    // Column 0 of a row holds its number, set from the 1-based row index.
    Element* number = head.Find(table, compartment, 0, row);
    if (number != nullptr && number->Present()) SetFromText(*number, std::to_string(row));
}

}  // namespace

std::string IncompleteRowMessage(int row) {
    return "Row " + std::to_string(row) +
           " has an empty cell, so it and the rows after it would not be written. Fill it in, "
           "or clear the rows from there on, then apply again.";
}

ApplyOutcome CompartmentTableApply(ElementHead& head, std::uint8_t table, std::uint8_t compartment,
                                   std::vector<GridRow>& rows) {
    int last = 0;
    // last becomes the count of leading rows with every cell filled: complete, complete, partial
    // gives 2.
    while (last < static_cast<int>(rows.size()) && AllText(rows[static_cast<std::size_t>(last)])) {
        ++last;
    }
    if (const int stray = TextAfter(rows, last)) {
        return {{},
                ApplyProblem{last + 1, stray == last + 1 ? 1 : 0, IncompleteRowMessage(last + 1),
                             false}};
    }
    if (auto problem = CheckRows(head, table, compartment, rows, last)) return {{}, problem};

    Task write(TaskKind::kWrite);
    for (int row = 1; row <= last; ++row) {
        GridRow& cells = rows[static_cast<std::size_t>(row - 1)];
        SetRowNumber(head, table, compartment, row);
        // Only column 1's element is queued; column 2 is set in the catalogue but not added to the
        // write task.
        if (Element* first = SetCell(head, table, compartment, row, 1, cells[0])) {
            write.AddElement(first);
        }
        SetCell(head, table, compartment, row, 2, cells[1]);
    }

    // Element (0, 0) is the table's header; a missing header gives an empty read task.
    Task reread = ReadOf(head.Find(table, compartment, 0, 0));
    // The warning levels share block 13, which the controller recomputes from the level table.
    if (table == id::kLevelTable) {
        if (Element* l2 = head.Find(id::kWarningLevelFirst, compartment)) reread.AddElement(l2);
    }
    Task volume = ReadOf(head.Find(id::kVolume, compartment));
    Task sort(TaskKind::kCommandList);
    const bool thermal = table == id::kThermalDrift;
    if (Element* e =
            head.Find(thermal ? id::kSortThermalDrift : id::kSortLevelTable, compartment)) {
        // The sort element's text selects the sort: "T" for the thermal drift table, "V"
        // otherwise.
        SetFromText(*e, thermal ? "T" : "V");
        sort.AddElement(e);
    }

    ApplyOutcome out;
    out.tasks.push_back(std::move(write));
    out.tasks.push_back(std::move(volume));
    out.tasks.push_back(std::move(sort));
    out.tasks.push_back(std::move(reread));
    return out;
}

ApplyOutcome ProductListApply(ElementHead& head, int count, std::vector<GridRow>& rows) {
    const int total = static_cast<int>(rows.size());
    // Rows up to the controller's count are not checked for completeness; the count is clamped to
    // 0..rows.size().
    int last = std::min(std::max(count, 0), total);
    // Products added below the ones in use follow on without a gap, each filled in whole.
    while (last < total && AnyText(rows[static_cast<std::size_t>(last)])) {
        if (!AllText(rows[static_cast<std::size_t>(last)])) {
            return {{}, ApplyProblem{last + 1, 1, IncompleteRowMessage(last + 1), false}};
        }
        ++last;
    }
    if (const int stray = TextAfter(rows, last)) {
        // The problem points at the stray row while the message names the first row after the
        // written ones: count 3, complete row 4, empty row 5 and text in row 6 give row 6 and "Row
        // 5".
        return {{}, ApplyProblem{stray, 1, IncompleteRowMessage(last + 1), false}};
    }
    if (auto problem = CheckRows(head, id::kProductList, 0, rows, last)) return {{}, problem};

    Task write(TaskKind::kWrite);
    for (int row = 1; row <= last; ++row) {
        GridRow& cells = rows[static_cast<std::size_t>(row - 1)];
        // A product beyond those in use gets its number; the numbers of the others stay as the
        // controller gave them.
        if (row > count) SetRowNumber(head, id::kProductList, 0, row);
        Element* lastFound = nullptr;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const int column = static_cast<int>(c) + 1;
            if (Element* e = SetCell(head, id::kProductList, 0, row, column, cells[c])) {
                lastFound = e;
            }
        }
        // One element per row, its last present column, is queued.
        if (lastFound != nullptr) write.AddElement(lastFound);
    }
    ApplyOutcome out;
    out.tasks.push_back(std::move(write));
    out.tasks.push_back(ReadOf(head.Find(id::kProductList, 0, 0, 0)));
    return out;
}

std::vector<Task> CompartmentTableResetTasks(ElementHead& head, std::uint8_t table,
                                             std::uint8_t compartment) {
    Task clear(TaskKind::kCommandList);
    // The volume element goes into the command list ahead of the reset command, not into a read
    // task.
    if (Element* volume = head.Find(id::kVolume, compartment)) clear.AddElement(volume);
    const bool thermal = table == id::kThermalDrift;
    if (Element* reset =
            head.Find(thermal ? id::kResetThermalDrift : id::kResetLevelTable, compartment)) {
        clear.AddElement(reset);
    }
    std::vector<Task> tasks;
    tasks.push_back(std::move(clear));
    tasks.push_back(ReadOf(head.Find(table, compartment, 0, 0)));
    return tasks;
}

std::vector<Task> ProductSortTasks(ElementHead& head, std::uint8_t compartment) {
    std::vector<Task> tasks;
    // With no volume element for the compartment, ReadOf yields an empty read task that is still
    // queued first.
    tasks.push_back(ReadOf(head.Find(id::kVolume, compartment)));
    Task sort(TaskKind::kCommandList);
    if (Element* e = head.Find(id::kSortProductList, 0)) {
        SetFromText(*e, "P");
        sort.AddElement(e);
    }
    tasks.push_back(std::move(sort));
    tasks.push_back(ReadOf(head.Find(id::kProductList, 0, 0, 0)));
    return tasks;
}

}  // namespace tvx
