/*
 * Checks the block table that FillBlockTable writes into a TCommandList. Each listed block must
 * have its expected per-compartment flag and payload length. Every other block number below
 * kBlockCount must read zero for both, and numbers outside the table must ignore Set and read
 * zero.
 */
#include "data/block_table.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

struct BlockRow {
    int block;
    int perCompartment;
    int length;
};

TEST(BlockTable, HoldsTheControllersBlocksAndNothingElse) {
    // Block numbers missing here, such as 25, 27 and 32 to 34, are the ones the second loop
    // requires to read zero.
    const BlockRow known[] = {
        {0, 1, 6},  {1, 0, 12},  {2, 0, 13}, {3, 0, 23},  {4, 0, 3},   {5, 0, 2},   {6, 1, 13},
        {7, 1, 10}, {8, 1, 4},   {9, 1, 7},  {10, 1, 8},  {11, 1, 10}, {12, 1, 8},  {13, 1, 24},
        {14, 1, 5}, {15, 0, 9},  {16, 1, 0}, {17, 1, 0},  {18, 1, 0},  {19, 1, 15}, {20, 1, 1},
        {21, 1, 5}, {22, 1, 5},  {23, 1, 5}, {24, 1, 11}, {26, 1, 24}, {28, 1, 10}, {29, 0, 9},
        {30, 0, 0}, {31, 0, 34}, {35, 0, 4}, {37, 0, 1},  {38, 0, 6},  {40, 1, 8},  {67, 1, -1},
    };
    TCommandList table;
    FillBlockTable(table);
    bool isKnown[TCommandList::kBlockCount] = {};
    for (const BlockRow& r : known) {
        SCOPED_TRACE(r.block);
        EXPECT_EQ(table.CompartmentFlag(r.block), r.perCompartment);
        EXPECT_EQ(table.PayloadLength(r.block), r.length);
        isKnown[r.block] = true;
    }
    for (int b = 0; b < TCommandList::kBlockCount; ++b) {
        if (isKnown[b]) continue;
        SCOPED_TRACE(b);
        EXPECT_EQ(table.CompartmentFlag(b), 0);
        EXPECT_EQ(table.PayloadLength(b), 0);
    }
}

TEST(BlockTable, NumbersOutsideTheTableReadAsZeroAndCannotBeSet) {
    TCommandList table;
    for (int b : {69, 127, 128, 200, 255, -1}) {
        // Set comes before the reads, so a zero proves the write was dropped rather than that the
        // slot merely started empty; -1 covers the low side.
        table.Set(b, 1, 40);
        SCOPED_TRACE(b);
        EXPECT_EQ(table.CompartmentFlag(b), 0);
        EXPECT_EQ(table.PayloadLength(b), 0);
    }
}

}  // namespace
}  // namespace tvx
