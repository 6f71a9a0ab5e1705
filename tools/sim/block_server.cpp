/*
 * Serves the simulated controller's block requests. Serve drops unknown blocks and compartments
 * that do not fit, then hands queries to Query and sets to Set; the reset, erase and sort blocks
 * go to Command. memory_ holds the records and rows, and live_ refreshes live readings before each
 * answer. Set replies with the stored block as it stands after the write. An empty frame list
 * means the request gets no answer.
 */
#include "sim/block_server.h"

#include <algorithm>
#include <cstring>

#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx::sim {

namespace {

// The PC adds this to every compartment height it receives and writes back what it shows; the
// controller reports heights this much below what it was given, so a read, a write of the shown
// value and a read again show the same height.
constexpr float kHeightReceiveOffsetMm = 15.0f;

// The single payload byte of a sort command picks the table it sorts.
constexpr std::uint8_t kSortLevelTable = 'V';
constexpr std::uint8_t kSortThermalDrift = 'T';
constexpr std::uint8_t kSortProductList = 'P';

bool IsCompartmentCode(std::uint8_t c) { return c >= '1' && c <= '9'; }

// Blocks that travel with compartment code 0 although the table has them per compartment.
bool TravelsAsSystem(int b) {
    return b == block::kProductList || b == block::kSealingMargins || b == block::kSort;
}

// The first byte of each row holds its 1-based number, rewritten after a sort so the numbers
// follow the new order.
void Renumber(std::vector<std::vector<std::uint8_t>>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i][0] = static_cast<std::uint8_t>(i + 1);
}

// The key is the real number stored from byte 2 of each row; the sort is stable, so equal keys
// keep their earlier order.
void SortByReal(std::vector<std::vector<std::uint8_t>>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return ReadReal(a.data() + 2) < ReadReal(b.data() + 2);
    });
    Renumber(rows);
}

// Products by name, unnamed rows last.
void SortByName(std::vector<std::vector<std::uint8_t>>& rows) {
    auto name = [](const std::vector<std::uint8_t>& r) {
        // The name is bytes 2 to 8. A name of only spaces becomes "\x7F", which sorts after every
        // printable ASCII name and puts unnamed rows last.
        std::string n(r.begin() + 2, r.begin() + 9);
        return n.find_first_not_of(' ') == std::string::npos ? std::string(1, '\x7F') : n;
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const auto& a, const auto& b) { return name(a) < name(b); });
    Renumber(rows);
}

}  // namespace

// These blocks have no stored record: a query gets an empty answer, and a set runs Command.
bool IsCommandBlock(int b) {
    return b == block::kResetThermalDrift || b == block::kResetLevelTable || b == block::kSort ||
           b == block::kEraseHistory;
}

bool BlockServer::AnsweredOutsideMode(int b) {
    return b == block::kVolume || b == block::kWetleg || b == block::kCorrectedLevel;
}

// Out-of-range numbers and the mode block are never served here. A block is known when the table
// gives it a payload length or it is a command block.
bool BlockServer::Knows(int b) const {
    if (b < 0 || b >= TCommandList::kBlockCount || b == block::kMode) return false;
    return memory_.Table().PayloadLength(b) > 0 || IsCommandBlock(b);
}

// A block without a compartment flag fits only code 0. A per-compartment block fits '1' to '9',
// and also 0 for those that travel as system blocks.
bool BlockServer::CompartmentFits(int b, std::uint8_t c) const {
    if (memory_.Table().CompartmentFlag(b) == 0) return c == 0;
    return IsCompartmentCode(c) || (c == 0 && TravelsAsSystem(b));
}

// True when the catalogue has no elements for the block, or when at least one of them is present;
// live readings are refreshed only then.
bool BlockServer::Carries(int b, std::uint8_t c) const {
    const auto& elements = memory_.Catalogue().InRecord(static_cast<std::uint8_t>(b),
                                                        SimMemory::StorageCompartment(b, c), 0);
    if (elements.empty()) return true;
    return std::any_of(elements.begin(), elements.end(),
                       [](const Element* e) { return e->Present(); });
}

void BlockServer::Refresh(int b, std::uint8_t c, double nowMs) {
    if (LiveReadings::IsLive(b) && Carries(b, c)) live_.Refresh(memory_, b, c, nowMs);
}

std::vector<Frame> BlockServer::Serve(const Request& rq, double nowMs) {
    if (!Knows(rq.block) || !CompartmentFits(rq.block, rq.compartment)) return {};
    if (rq.command == kQuery) return Query(rq, nowMs);
    if (rq.command == kSet) return Set(rq, nowMs);
    return {};
}

std::vector<Frame> BlockServer::Query(const Request& rq, double nowMs) {
    const int b = rq.block;
    const std::uint8_t c = rq.compartment;
    // Command blocks answer a query with an empty payload.
    if (IsCommandBlock(b)) return {AnswerFrame(b, c, {})};
    Refresh(b, c, nowMs);

    // Arrays and the history answer with one frame per row in use; an empty array answers with one
    // frame with no payload.
    if (IsArrayBlock(b) || b == block::kHistory) {
        const int rows = memory_.RowsInUse(b, c);
        std::vector<Frame> frames;
        for (int r = 1; r <= rows; ++r)
            frames.push_back(AnswerFrame(b, c, memory_.Payload(b, c, r)));
        if (!frames.empty()) return frames;
        if (IsArrayBlock(b)) return {AnswerFrame(b, c, {})};
        // An empty log still answers with its full length: entry 0 of 0 ends the read at once.
        std::vector<std::uint8_t> none(static_cast<std::size_t>(memory_.Table().PayloadLength(b)),
                                       ' ');
        // The first four bytes are zeroed; the rest stay spaces.
        std::fill(none.begin(), none.begin() + 4, 0);
        return {AnswerFrame(b, c, none)};
    }
    return {AnswerFrame(b, c, memory_.Payload(b, c, 0))};
}

// Copies a set payload into record. The payload holds the writable elements back to back, and each
// piece lands at its element's offset. Example: writable elements at offsets 0 (length 4) and 4
// (length 2), a read-only one at 6, and a writable one at 8 (length 4) need a 10-byte payload,
// whose bytes 6 to 9 go to offsets 8 to 11. An element starting before the running position moves
// the position back to its offset. Returns false, with record unchanged, on a wrong payload length
// or a piece past the record's end.
bool BlockServer::Unpack(int b, std::uint8_t c, int row, const std::vector<std::uint8_t>& payload,
                         std::vector<std::uint8_t>& record) const {
    const auto& elements = memory_.Catalogue().InRecord(static_cast<std::uint8_t>(b),
                                                        SimMemory::StorageCompartment(b, c), row);
    if (elements.empty()) {
        // A block without elements is written in its reply layout.
        if (payload.size() != record.size()) return false;
        record = payload;
        return true;
    }
    struct Piece {
        std::size_t from, to, length;
    };
    std::vector<Piece> pieces;
    std::size_t position = 0;
    for (const Element* e : elements) {
        if (e->ReadOnly() == readonly::kReadOnly) continue;
        const auto offset = static_cast<std::size_t>(e->Offset());
        const auto length = static_cast<std::size_t>(e->Length());
        if (offset < position) position = offset;
        pieces.push_back({position, offset, length});
        position += length;
    }
    // Every size and bound is checked before any byte is copied, so a rejected payload changes
    // nothing.
    if (payload.size() != position) return false;
    for (const Piece& p : pieces) {
        if (p.to + p.length > record.size()) return false;
    }
    for (const Piece& p : pieces) {
        std::copy_n(payload.begin() + static_cast<long>(p.from), p.length,
                    record.begin() + static_cast<long>(p.to));
    }
    return true;
}

std::vector<Frame> BlockServer::Set(const Request& rq, double nowMs) {
    const int b = rq.block;
    const std::uint8_t c = rq.compartment;
    // The history check comes after this one, so erasing the history, a command block, still
    // works.
    if (IsCommandBlock(b)) return Command(rq);

    if (b == block::kHistory) {
        // The log is the controller's own: a set changes nothing and is answered with the log as
        // it stands, as any set is.
        std::vector<Frame> frames = Query(rq, nowMs);
        // Only the first frame of the log is kept, so a set of the history gets a single answer.
        frames.resize(1);
        return frames;
    }
    if (IsArrayBlock(b)) {
        if (rq.payload.empty()) return {};
        // The first payload byte is the row number, from 1 to MaxRows; a row past those in use
        // starts from zeros.
        const int row = rq.payload[0];
        if (row < 1 || row > SimMemory::MaxRows(b)) return {};
        // Unpacked into a copy first, so that a rejected write adds no rows.
        const int rowsBefore = memory_.RowsInUse(b, c);
        std::vector<std::uint8_t> record =
            row <= rowsBefore ? memory_.Row(b, c, row)
                              : std::vector<std::uint8_t>(
                                    static_cast<std::size_t>(memory_.Table().PayloadLength(b)), 0);
        if (!Unpack(b, c, row, rq.payload, record)) return {};
        memory_.Row(b, c, row) = record;
        return {AnswerFrame(b, c, memory_.Payload(b, c, row))};
    }

    std::vector<std::uint8_t> record = memory_.Record(b, c);
    if (!Unpack(b, c, 0, rq.payload, record)) return {};
    if (b == block::kClock) {
        // Of the unpacked clock record only byte 6 is stored, and only when SetClock accepts the
        // record.
        if (live_.SetClock(record, nowMs)) memory_.Record(b, c)[6] = record[6];
        Refresh(b, c, nowMs);
        return {AnswerFrame(b, c, memory_.Payload(b, c, 0))};
    }
    if (b == block::kHeight) {
        // Example: the PC writes 1015.0 mm, so 1000.0 mm is stored and then reported back. The
        // float's bits are written most significant byte first into the first four bytes of the
        // record.
        const float written = ReadReal(record.data());
        const float reported = written - kHeightReceiveOffsetMm;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &reported, sizeof bits);
        for (int i = 0; i < 4; ++i)
            record[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (24 - 8 * i));
    }
    memory_.Record(b, c) = record;
    Refresh(b, c, nowMs);
    return {AnswerFrame(b, c, memory_.Payload(b, c, 0))};
}

std::vector<Frame> BlockServer::Command(const Request& rq) {
    const int b = rq.block;
    const std::uint8_t c = rq.compartment;
    // A sort carries one byte naming the table; the other command blocks carry none.
    const std::size_t expected = b == block::kSort ? 1 : 0;
    if (rq.payload.size() != expected) return {};
    if (b == block::kEraseHistory) {
        memory_.History().clear();
    } else if (b == block::kResetThermalDrift || b == block::kResetLevelTable) {
        // Resets need a compartment code; the matching level or drift rows of that compartment are
        // emptied.
        if (!IsCompartmentCode(c)) return {};
        memory_.Rows(b == block::kResetThermalDrift ? block::kThermalDrift : block::kLevelTable, c)
            .clear();
    } else {
        const std::uint8_t what = rq.payload[0];
        if (what == kSortProductList) {
            SortByName(memory_.Rows(block::kProductList, 0));
        } else if ((what == kSortLevelTable || what == kSortThermalDrift) && IsCompartmentCode(c)) {
            SortByReal(memory_.Rows(
                what == kSortLevelTable ? block::kLevelTable : block::kThermalDrift, c));
        } else {
            // An unknown sort byte, or a table sort without a compartment, gets no answer and
            // changes nothing.
            return {};
        }
    }
    return {AnswerFrame(b, c, {})};
}

}  // namespace tvx::sim
