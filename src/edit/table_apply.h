#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/element_head.h"
#include "link/task_list.h"

// The tasks behind the array editors' buttons, built from the grid's cell texts (the
// controller's 8-bit text). Call them with the catalogue lock held; queue the tasks of one call
// together, in the order given.
namespace tvx {

// One row of a grid: the texts of its columns 1, 2, ... (the row number is not a cell).
using GridRow = std::vector<std::string>;

// Why an apply set nothing and queued nothing: the cell to look at and what to tell the user.
struct ApplyProblem {
    int row = 0;
    int column = 0;
    std::string message;
    bool conversion = false;  // a text that is not a number: an error, not a warning
};

struct ApplyOutcome {
    std::vector<Task> tasks;              // empty when there is a problem
    std::optional<ApplyProblem> problem;  // nothing was set when there is one
};

// Apply of a compartment table (thermal drift or level to volume): the rows up to the first row
// with an empty cell are set and written (one element per row; the thread sends the whole
// record), then the compartment's volume is read, the table sorted and read back (with the
// warning levels for the level table). Every cell is checked before any is set, and text in a
// row after that first incomplete row stops the apply: it would not be written. The cells take
// the texts the elements now show.
ApplyOutcome CompartmentTableApply(ElementHead& head, std::uint8_t table, std::uint8_t compartment,
                                   std::vector<GridRow>& rows);

// Apply of the product list: the rows the controller holds, and after them the rows the user
// filled in (complete, without a gap), are set and written; then the list is read back. Rows
// left empty beyond the products in use are not written.
ApplyOutcome ProductListApply(ElementHead& head, int count, std::vector<GridRow>& rows);

// Reset of a compartment table: the volume query and the clear command, then the table's read.
std::vector<Task> CompartmentTableResetTasks(ElementHead& head, std::uint8_t table,
                                             std::uint8_t compartment);

// Sort of the product list: the compartment's volume (none on the product list page), the sort
// command, then the list's read.
std::vector<Task> ProductSortTasks(ElementHead& head, std::uint8_t compartment);

// The message shown when a row stops an apply because one of its cells is empty.
std::string IncompleteRowMessage(int row);

}  // namespace tvx
