#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/write_receipt.h"

namespace tvx {
class Element;
}

namespace tvx::ui {

// The table cells the user changed and applied, until the controller has taken them: when a
// row's write fails, its cells go back into the grid after every refill and stay marked, so
// that nothing typed is lost without a word. Rows the controller acknowledged are done with,
// whatever befalls the rest. Kept per table and compartment.
class UnconfirmedWrites {
  public:
    struct Cell {
        std::string text;                  // as the user gave it
        const Element* element = nullptr;  // the cell's element, whose record carries it
    };
    // (row, column) in the table's numbering.
    using Cells = std::map<std::pair<int, int>, Cell>;

    // An apply queued its writes: replaces what was kept for the table.
    void Started(std::uint8_t table, std::uint8_t compartment, Cells cells,
                 std::vector<std::shared_ptr<const WriteReceipt>> receipts);
    // An apply whose tasks could not be queued: its cells are failed at once.
    void Refused(std::uint8_t table, std::uint8_t compartment, Cells cells);
    // The applies whose writes have all ended: the cells of rows the controller took, and of
    // rows the apply did not send, are done with; the others are kept as failed.
    void Settle();
    // The table was cleared on the controller: its changes are no longer wanted.
    void Forget(std::uint8_t table, std::uint8_t compartment);
    // The failed changes of a table; null when there are none.
    const Cells* FailedCells(std::uint8_t table, std::uint8_t compartment) const;

  private:
    struct Entry {
        Cells cells;
        std::vector<std::shared_ptr<const WriteReceipt>> receipts;
        bool failed = false;
    };
    std::map<std::pair<std::uint8_t, std::uint8_t>, Entry> entries_;
};

}  // namespace tvx::ui
