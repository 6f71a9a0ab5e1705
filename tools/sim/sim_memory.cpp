/*
 * Keeps the simulated controller's memory in three stores: zero-filled records for plain blocks
 * and lists of row records for array blocks, both keyed by block and storage compartment, and one
 * list of texts for the history block, which ignores the compartment. Payload builds an answer's
 * bytes from these stores and fills in row numbers and counts on the way out. ElementBytes cuts an
 * element's slice from that payload, or answers a row-0 header with the count. SetElementBytes
 * writes the other way: it creates records and blank rows on demand and lets a row-0 header grow
 * or shrink an array or the history.
 */
#include "sim/sim_memory.h"

#include <algorithm>

namespace tvx::sim {

namespace {

constexpr int kMaxHistoryEntries = 2006;

bool IsHistory(int b) { return b == block::kHistory; }

}  // namespace

SimMemory::SimMemory(const TCommandList& table, const ElementHead& catalogue)
    : table_(table), catalogue_(catalogue) {}

std::uint8_t SimMemory::StorageCompartment(int b, std::uint8_t compartment) {
    // Both blocks are folded onto compartment 0, so requests with any compartment code reach the
    // same record or rows.
    if (b == block::kProductList || b == block::kSealingMargins) return 0;
    return compartment;
}

int SimMemory::MaxRows(int b) {
    switch (b) {
        case block::kThermalDrift:
            return 12;
        case block::kLevelTable:
            return 200;
        case block::kProductList:
            return 20;
        case block::kHistory:
            return kMaxHistoryEntries;
        default:
            // Blocks that are not arrays get 0, which SetElementBytes uses to refuse any row of
            // them.
            return 0;
    }
}

SimMemory::Key SimMemory::KeyOf(int b, std::uint8_t compartment) {
    return {b, StorageCompartment(b, compartment)};
}

std::vector<std::uint8_t>& SimMemory::Record(int b, std::uint8_t compartment) {
    // try_emplace creates the record only on first use, so later calls return the same bytes with
    // earlier writes kept; a negative payload length gives an empty record.
    auto [it, added] = records_.try_emplace(KeyOf(b, compartment));
    if (added) it->second.assign(static_cast<std::size_t>(std::max(0, table_.PayloadLength(b))), 0);
    return it->second;
}

std::vector<std::vector<std::uint8_t>>& SimMemory::Rows(int b, std::uint8_t compartment) {
    return rows_[KeyOf(b, compartment)];
}

const std::vector<std::vector<std::uint8_t>>* SimMemory::FindRows(int b,
                                                                  std::uint8_t compartment) const {
    auto it = rows_.find(KeyOf(b, compartment));
    return it == rows_.end() ? nullptr : &it->second;
}

std::vector<std::uint8_t> SimMemory::BlankRow(int b, int row) const {
    // At least two bytes, so that byte 0 (row number) and byte 1 (row count, set by Payload)
    // always exist.
    std::vector<std::uint8_t> r(static_cast<std::size_t>(std::max(2, table_.PayloadLength(b))), 0);
    r[0] = static_cast<std::uint8_t>(row);
    return r;
}

std::vector<std::uint8_t>& SimMemory::Row(int b, std::uint8_t compartment, int row) {
    auto& rows = Rows(b, compartment);
    // Rows are numbered from 1, and row must be at least 1. With 2 rows held, Row(..., 5) appends
    // blank rows 3, 4 and 5, each carrying its own number in byte 0.
    while (static_cast<int>(rows.size()) < row) {
        rows.push_back(BlankRow(b, static_cast<int>(rows.size()) + 1));
    }
    return rows[static_cast<std::size_t>(row - 1)];
}

int SimMemory::RowsInUse(int b, std::uint8_t compartment) const {
    // The history has a single list for every compartment code, so the compartment is not looked
    // at here.
    if (IsHistory(b)) return static_cast<int>(history_.size());
    auto it = rows_.find(KeyOf(b, compartment));
    return it == rows_.end() ? 0 : static_cast<int>(it->second.size());
}

std::vector<std::uint8_t> SimMemory::Payload(int b, std::uint8_t compartment, int row) const {
    if (IsHistory(b)) {
        const int count = static_cast<int>(history_.size());
        if (row < 1 || row > count) return {};
        // Row number and entry count go out as two bytes each, high byte first. Row 3 of 300
        // entries gives 0, 3, 1, 44, followed by the text.
        std::vector<std::uint8_t> p{
            static_cast<std::uint8_t>(row >> 8), static_cast<std::uint8_t>(row & 0xFF),
            static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count & 0xFF)};
        std::string text = history_[static_cast<std::size_t>(row - 1)];
        // Shorter texts are padded with spaces and longer ones cut, so each entry's payload is 4 +
        // 30 bytes.
        text.resize(kHistoryTextLength, ' ');
        p.insert(p.end(), text.begin(), text.end());
        return p;
    }
    if (IsArrayBlock(b)) {
        auto it = rows_.find(KeyOf(b, compartment));
        if (it == rows_.end() || row < 1 || row > static_cast<int>(it->second.size())) return {};
        std::vector<std::uint8_t> p = it->second[static_cast<std::size_t>(row - 1)];
        // The stored row is a copy, so these two bytes are filled in fresh for each answer and
        // reflect the current count.
        p[0] = static_cast<std::uint8_t>(row);
        p[1] = static_cast<std::uint8_t>(it->second.size());
        return p;
    }
    auto it = records_.find(KeyOf(b, compartment));
    if (it != records_.end()) return it->second;
    // A plain block never written answers with zeros at the table's length, without creating a
    // record.
    return std::vector<std::uint8_t>(static_cast<std::size_t>(std::max(0, table_.PayloadLength(b))),
                                     0);
}

std::vector<std::uint8_t> SimMemory::ElementBytes(const Element& e) const {
    const int b = e.Block();
    const auto off = static_cast<std::size_t>(e.Offset());
    const auto len = static_cast<std::size_t>(e.Length());
    if (len == 0) return {};
    if (IsHistory(b) || IsArrayBlock(b)) {
        if (e.Row() == 0) {
            // The header: the number of rows (one byte) or entries (two bytes, high byte first).
            const int count = RowsInUse(b, e.Compartment());
            // A one-byte header gets the count truncated to 8 bits. A two-byte header for 300
            // history entries gives 1, 44.
            if (len == 1) return {static_cast<std::uint8_t>(count)};
            return {static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count & 0xFF)};
        }
    }
    const std::vector<std::uint8_t> p = Payload(b, e.Compartment(), e.Row());
    // Both a row not in use (empty payload) and a slice reaching past the payload give an empty
    // result.
    if (p.size() < off + len) return {};
    return {p.begin() + static_cast<long>(off), p.begin() + static_cast<long>(off + len)};
}

bool SimMemory::SetElementBytes(const Element& e, const std::vector<std::uint8_t>& bytes) {
    const int b = e.Block();
    const auto off = static_cast<std::size_t>(e.Offset());
    if (e.Length() == 0 || bytes.size() != static_cast<std::size_t>(e.Length())) return false;
    if (IsHistory(b)) {
        if (e.Row() == 0) {
            // The count is the first two bytes, high byte first, capped at 2006. Bytes 0x01, 0x2C
            // set 300 entries; growing pads with blank 30-space texts and shrinking drops the last
            // entries.
            const int count = std::min(kMaxHistoryEntries, bytes[0] * 256 + bytes[1]);
            history_.resize(static_cast<std::size_t>(count), std::string(kHistoryTextLength, ' '));
            return true;
        }
        if (e.Row() > kMaxHistoryEntries) return false;
        if (static_cast<int>(history_.size()) < e.Row()) {
            history_.resize(static_cast<std::size_t>(e.Row()),
                            std::string(kHistoryTextLength, ' '));
        }
        // The entry's whole text becomes these bytes, whatever the element's offset. Payload pads
        // or cuts it to 30 characters when it is sent.
        history_[static_cast<std::size_t>(e.Row() - 1)].assign(bytes.begin(), bytes.end());
        return true;
    }
    if (IsArrayBlock(b)) {
        if (e.Row() == 0) {
            // The header byte is capped at the block's row limit. A byte of 15 on the thermal
            // drift block (limit 12) leaves 12 rows. Extra rows are cut off, and Row then appends
            // blank rows up to the count.
            const int count = std::min<int>(MaxRows(b), bytes[0]);
            auto& rows = Rows(b, e.Compartment());
            if (static_cast<int>(rows.size()) > count) rows.resize(static_cast<std::size_t>(count));
            if (count > 0) Row(b, e.Compartment(), count);
            return true;
        }
        if (e.Row() > MaxRows(b)) return false;
        auto& row = Row(b, e.Compartment(), e.Row());
        // The row is created (with any rows before it) before this length check, so a refused
        // write can still leave new blank rows behind.
        if (row.size() < off + bytes.size()) return false;
        std::copy(bytes.begin(), bytes.end(), row.begin() + static_cast<long>(off));
        return true;
    }
    auto& rec = Record(b, e.Compartment());
    // Plain records have a fixed length from the table; a slice past its end is refused and
    // nothing is copied.
    if (rec.size() < off + bytes.size()) return false;
    std::copy(bytes.begin(), bytes.end(), rec.begin() + static_cast<long>(off));
    return true;
}

}  // namespace tvx::sim
