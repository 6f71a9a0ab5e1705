#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/block_table.h"
#include "data/element_head.h"

namespace tvx::sim {

// What the controller holds, kept as the payloads it answers with (the reply layout): one record
// per plain block and compartment, one record per row in use of each array, one text per history
// entry. Elements of the catalogue are views into it.
class SimMemory {
  public:
    static constexpr int kHistoryTextLength = 30;

    SimMemory(const TCommandList& table, const ElementHead& catalogue);

    // The product list and the sealing margins exist once, whatever compartment code a request
    // carries; every other block is kept per compartment code as addressed.
    static std::uint8_t StorageCompartment(int block, std::uint8_t compartment);
    // Rows an array block can hold: 12, 200, 20; entries of the history: 2006.
    static int MaxRows(int block);

    // A plain block's record, created blank (zeros) at the table's payload length.
    std::vector<std::uint8_t>& Record(int block, std::uint8_t compartment);
    // The rows in use of an array block, each in reply layout (byte 0 its row number; byte 1,
    // the number of rows in use, is filled in when the row is sent).
    std::vector<std::vector<std::uint8_t>>& Rows(int block, std::uint8_t compartment);
    // The rows in use, or nothing when the array has never held a row.
    const std::vector<std::vector<std::uint8_t>>* FindRows(int block,
                                                           std::uint8_t compartment) const;
    // A row record, appending blank rows up to it.
    std::vector<std::uint8_t>& Row(int block, std::uint8_t compartment, int row);
    std::vector<std::string>& History() { return history_; }
    const std::vector<std::string>& History() const { return history_; }

    // The payload of one answer frame: a plain record (row 0), an array row or a history entry
    // (row from 1). Empty when the controller holds no such row.
    std::vector<std::uint8_t> Payload(int block, std::uint8_t compartment, int row) const;
    int RowsInUse(int block, std::uint8_t compartment) const;

    // An element's bytes as held; empty when the element lies in no row in use.
    std::vector<std::uint8_t> ElementBytes(const Element& element) const;
    // Stores an element's bytes; an array cell beyond the rows in use adds rows up to it, and the
    // header of an array or of the history sets the number of rows or entries. False when
    // `bytes` does not have the element's length or there is nowhere to keep it.
    bool SetElementBytes(const Element& element, const std::vector<std::uint8_t>& bytes);

    const TCommandList& Table() const { return table_; }
    const ElementHead& Catalogue() const { return catalogue_; }

  private:
    using Key = std::pair<int, std::uint8_t>;
    static Key KeyOf(int block, std::uint8_t compartment);
    std::vector<std::uint8_t> BlankRow(int block, int row) const;

    const TCommandList& table_;
    const ElementHead& catalogue_;
    std::map<Key, std::vector<std::uint8_t>> records_;
    std::map<Key, std::vector<std::vector<std::uint8_t>>> rows_;
    std::vector<std::string> history_;
};

}  // namespace tvx::sim
