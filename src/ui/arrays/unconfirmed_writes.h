#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace tvx::ui {

// The table cells the user changed and applied, until the controller has taken them: when the
// write fails, they go back into the grid after every refill and stay marked, so that nothing
// typed is lost without a word. Kept per table and compartment.
class UnconfirmedWrites {
  public:
    // (row, column) in the table's numbering, and the text the user gave.
    using Cells = std::map<std::pair<int, int>, std::string>;

    // An apply queued its write: replaces what was kept for the table.
    void Started(std::uint8_t table, std::uint8_t compartment, Cells cells);
    // A write failed: every apply still running is unconfirmed.
    void Failed();
    // Every queued task has ended and no write failed: the running applies are confirmed.
    void Settled();
    // The table was cleared on the controller: its changes are no longer wanted.
    void Forget(std::uint8_t table, std::uint8_t compartment);
    // The failed changes of a table; null when there are none.
    const Cells* FailedCells(std::uint8_t table, std::uint8_t compartment) const;

  private:
    struct Entry {
        Cells cells;
        bool failed = false;
    };
    std::map<std::pair<std::uint8_t, std::uint8_t>, Entry> entries_;
};

}  // namespace tvx::ui
