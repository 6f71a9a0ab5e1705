/*
 * Keeps a compartment flag and an answer payload length for each block number 0 to 68, in a fixed
 * array filled from a constant row table. Set ignores numbers outside the array, and the getters
 * read them as 0.
 */
#include "data/block_table.h"

namespace tvx {

bool TCommandList::InTable(int block) {
    // The signed-byte round trip and the bounds check both reject out-of-range numbers: -1 fails
    // block >= 0, and 200 fails block < 69.
    const auto asSigned = static_cast<std::int8_t>(static_cast<std::uint8_t>(block));
    return block >= 0 && block < kBlockCount && asSigned == block;
}

void TCommandList::Set(int block, std::uint8_t compartmentFlag, std::int32_t payloadLength) {
    if (!InTable(block)) return;
    entries_[block] = Entry{compartmentFlag, payloadLength};
}

std::uint8_t TCommandList::CompartmentFlag(int block) const {
    return InTable(block) ? entries_[block].compartmentFlag : 0;
}

std::int32_t TCommandList::PayloadLength(int block) const {
    return InTable(block) ? entries_[block].payloadLength : 0;
}

void FillBlockTable(TCommandList& t) {
    struct Row {
        int block;
        std::uint8_t perCompartment;
        std::int32_t length;
    };
    // clang-format off
    static constexpr Row kRows[] = {
        {0, 1, 6},   {1, 0, 12},  {2, 0, 13},  {3, 0, 23},  {4, 0, 3},   {5, 0, 2},
        {6, 1, 13},  {7, 1, 10},  {8, 1, 4},   {9, 1, 7},   {10, 1, 8},  {11, 1, 10},
        {12, 1, 8},  {13, 1, 24}, {14, 1, 5},  {15, 0, 9},  {16, 1, 0},  {17, 1, 0},
        {18, 1, 0},  {19, 1, 15}, {20, 1, 1},  {21, 1, 5},  {22, 1, 5},  {23, 1, 5},
        {24, 1, 11}, {26, 1, 24}, {28, 1, 10}, {29, 0, 9},  {30, 0, 0},  {31, 0, 34},
        {35, 0, 4},  {37, 0, 1},  {38, 0, 6},  {40, 1, 8},
        // Mode commands: no ordinary answer can match; their answers have a rule of their own.
        {67, 1, -1},
    };
    // clang-format on
    for (const Row& r : kRows) t.Set(r.block, r.perCompartment, r.length);
}

}  // namespace tvx
