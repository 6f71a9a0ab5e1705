/*
 * Checks the whole catalogue BuildCatalogue returns against the block table FillBlockTable fills.
 * It covers the element count and order, where array rows sit beside their headers, every field of
 * sample rows, and that each value fits its block's answer. It also checks how StoreBlock,
 * PackWritePayload and BuildDependencies work on the catalogue. The fixture rebuilds both before
 * every test, so values stored by one test never show in another.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "data/block_table.h"
#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {
namespace {

class Catalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        head_ = BuildCatalogue();
        FillBlockTable(blocks_);
    }
    // Gives an element's position in the catalogue's insertion order by comparing pointers, or -1
    // when the element is not there.
    int IndexOf(const Element* e) const {
        const auto& all = head_->Elements();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] == e) return static_cast<int>(i);
        }
        return -1;
    }
    std::unique_ptr<ElementHead> head_;
    TCommandList blocks_;
};

TEST_F(Catalogue, HasItsElementsInThreeStretches) {
    // The catalogue has three stretches: 22 elements at 0 to 21, then nine compartments of 682
    // elements each starting at 22, then the rest from 22 + 682 * 9 = 6160 up to history row 2006,
    // which leaves 8268 - 6160 = 2108 in the last stretch.
    EXPECT_EQ(head_->Count(), 8268);
    const auto& all = head_->Elements();
    EXPECT_EQ(all[0]->Identifier(), 2);
    EXPECT_EQ(all[21]->Identifier(), 95);
    for (int c = 0; c < 9; ++c) {
        const Element* first = all[22 + 682 * c];
        const Element* last = all[22 + 682 * c + 681];
        EXPECT_EQ(first->Identifier(), 64);
        EXPECT_EQ(first->Compartment(), '1' + c);
        EXPECT_EQ(last->Identifier(), 76);
        EXPECT_EQ(last->Compartment(), '1' + c);
    }
    EXPECT_EQ(all[22 + 682 * 9]->Identifier(), 46);
    EXPECT_EQ(all.back(), head_->Find(id::kHistory, 0, 1, 2006));

    int history = 0, levelCells = 0;
    for (const Element* e : all) {
        // Only cells with a row above zero count, so headers are left out: 2006 history cells, and
        // 5400 level cells, which is nine compartments of 200 rows in three columns.
        history += e->Identifier() == id::kHistory && e->Row() > 0;
        levelCells += e->Identifier() == id::kLevelTable && e->Row() > 0;
        // A freshly built catalogue has no element present, received or held.
        EXPECT_FALSE(e->Present() || e->Received() || e->Held());
    }
    EXPECT_EQ(history, 2006);
    EXPECT_EQ(levelCells, 5400);
    EXPECT_EQ(head_->HighestOrderNumber(), 34);
}

TEST_F(Catalogue, ArraysSitBetweenTheirHeaderAndTheNextElement) {
    for (std::uint8_t c = '1'; c <= '9'; ++c) {
        // Each compartment's arrays follow its level-table header directly: 12 drift rows of three
        // columns (36 elements, +1 to +36), then 200 level rows of three columns (600, +37 to
        // +636), then the sort element at +637.
        const int header = IndexOf(head_->Find(id::kLevelTable, c));
        EXPECT_EQ(IndexOf(head_->Find(id::kThermalDrift, c, 0, 1)), header + 1);
        EXPECT_EQ(IndexOf(head_->Find(id::kThermalDrift, c, 2, 12)), header + 36);
        EXPECT_EQ(IndexOf(head_->Find(id::kLevelTable, c, 0, 1)), header + 37);
        EXPECT_EQ(IndexOf(head_->Find(id::kLevelTable, c, 2, 200)), header + 636);
        EXPECT_EQ(IndexOf(head_->Find(id::kSortLevelTable, c)), header + 637);
    }
    // The product list's 20 rows of four columns take the 80 places after its header, with the
    // sort element next; history row 1 follows the erase-history element.
    const int products = IndexOf(head_->Find(id::kProductList, 0));
    EXPECT_EQ(IndexOf(head_->Find(id::kProductList, 0, 3, 20)), products + 80);
    EXPECT_EQ(IndexOf(head_->Find(id::kSortProductList, 0)), products + 81);
    EXPECT_EQ(IndexOf(head_->Find(id::kHistory, 0, 1, 1)),
              IndexOf(head_->Find(id::kEraseHistory, 0)) + 1);
}

struct RowCase {
    std::uint8_t id;
    std::uint8_t comp;
    int column, row;
    int block, offset, length, type, cls, order, readOnly, mask;
    const char* label;
    const char* fileKey;
};

TEST_F(Catalogue, SampleRowsCarryEveryField) {
    const RowCase cases[] = {
        {2, 0, 0, 0, 1, 0, 8, 5, 0, 5, 1, 255, "CPU Software Version", "SOFTWARE"},
        {14, 0, 0, 0, 4, 1, 1, 5, 0, 9, 0, 15, "Number of Copies", "PRINT COPIES"},
        {95, 0, 0, 0, 37, 0, 1, 5, 0, 18, 0, 255, "T4 Connection", "T4 CONNECT"},
        {18, '3', 0, 0, 6, 0, 4, 0, 4, 10, 0, 255, "Compartment Height (mm)", "C/HEIGHT [mm]"},
        {99, '9', 0, 0, 40, 4, 2, 11, 4, 17, 0, 255, "Scale Offset", "E-SCALE OFFSET"},
        {33, '1', 0, 0, 10, 4, 4, 1, 5, 0, 0, 255,
         "Sensor Temperature (\xB0"
         "C)",
         "SENS. TEMP."},
        {23, '2', 0, 0, 7, 1, 1, 4, 4, 30, 1, 255, "Temperature Drift Data",
         "TEMP. DATA -->\tTEMP[\xB0"
         "C]\tERROR[\xB1"
         "mm]"},
        {23, '2', 2, 12, 7, 6, 4, 1, 4, 0, 0, 255, "Temperature Element 12", "12"},
        {35, '1', 2, 200, 11, 6, 4, 1, 4, 0, 0, 255, "Level Element 200", "200"},
        {35, '5', 0, 17, 11, 0, 1, 4, 4, 0, 0, 255, "Level Element 17", "17"},
        {59, '4', 0, 0, 17, 0, 0, 5, 7, 0, 2, 255, "Reseting Level Data", ""},
        {55, 0, 2, 20, 19, 9, 5, 10, 0, 0, 0, 255, "Density (kg/L)", "20"},
        {55, 0, 0, 3, 19, 0, 1, 4, 0, 0, 0, 255, "Product  ", "3"},
        {85, 0, 0, 0, 29, 8, 1, 5, 0, 0, 0, 255, "Compartment 9", "PRODUCT9"},
        {87, 0, 0, 0, 31, 2, 2, 4, 3, 0, 1, 255, "History", "HISTORY -->\tEVENT"},
        {87, 0, 1, 2006, 31, 4, 30, 5, 3, 0, 0, 255, "Name", "2006"},
    };
    // Every row found must carry each field; a mask other than 255 limits a value to part of its
    // byte, as 15 does for the number of copies.
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.label);
        const Element* e = head_->Find(c.id, c.comp, c.column, c.row);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Block(), c.block);
        EXPECT_EQ(e->Offset(), c.offset);
        EXPECT_EQ(e->Length(), c.length);
        EXPECT_EQ(e->ValueType(), c.type);
        EXPECT_EQ(e->Class(), c.cls);
        EXPECT_EQ(e->OrderNumber(), c.order);
        EXPECT_EQ(e->ReadOnly(), c.readOnly);
        EXPECT_EQ(e->Mask(), c.mask);
        EXPECT_EQ(e->Label(), c.label);
        EXPECT_EQ(e->FileKey(), c.fileKey);
    }
    // Keys one past the last row of an array give nullptr: level row 201, drift row 13 and history
    // row 2007.
    EXPECT_EQ(head_->Find(id::kLevelTable, '1', 2, 201), nullptr);
    EXPECT_EQ(head_->Find(id::kThermalDrift, '1', 1, 13), nullptr);
    EXPECT_EQ(head_->Find(id::kHistory, 0, 1, 2007), nullptr);

    const Element* height = head_->Find(id::kCompartmentHeight, '3');
    // The compartment height rule is a range of 500 to 99999, with 1600 as its extra value and 15
    // as the offset added on receipt.
    ASSERT_TRUE(height->Rule() && height->Rule()->IsRange());
    EXPECT_EQ(height->Rule()->Upper(), 99999);
    EXPECT_EQ(height->Rule()->Lower(), 500);
    EXPECT_EQ(height->Rule()->Extra(), 1600);
    EXPECT_EQ(height->Rule()->ReceiveOffset(), 15);
    // Number of copies names printer baud as the element whose byte it shares.
    EXPECT_EQ(head_->Find(id::kNumberOfCopies, 0)->BufferPartner(),
              head_->Find(id::kPrinterBaud, 0));
}

TEST_F(Catalogue, EveryCompartmentHasItsOwnChoicesAndRules) {
    // Each compartment gets its own choice list and rule objects, so hiding a choice or changing a
    // rule in one compartment leaves the others alone.
    const Element* a = head_->Find(id::kDielectricConstant, '1');
    const Element* b = head_->Find(id::kDielectricConstant, '2');
    EXPECT_NE(a->Choices(), b->Choices());
    EXPECT_NE(head_->Find(id::kCompartmentHeight, '1')->Rule(),
              head_->Find(id::kCompartmentHeight, '2')->Rule());
}

TEST_F(Catalogue, EveryValueLiesInsideItsBlocksAnswer) {
    for (const Element* e : head_->Elements()) {
        // Commands are left out of both checks. Every other value must end within its block's
        // payload length, and only blocks flagged per compartment may hold compartment elements.
        if (e->Class() == cls::kCommand) continue;
        SCOPED_TRACE(e->Label());
        EXPECT_LE(e->Offset() + e->Length(), blocks_.PayloadLength(e->Block()));
        // The product list is system data in a block the table marks per compartment.
        if (e->Block() == block::kProductList) continue;
        EXPECT_EQ(blocks_.CompartmentFlag(e->Block()) == 0, e->Compartment() == 0);
    }
}

// Builds an answer frame: three 0xFF, 'R', block, compartment, payload length, payload, then a
// check byte that XORs every byte from the 'R' onward. The length byte keeps only the low eight
// bits of the payload size.
std::vector<std::uint8_t> Answer(std::uint8_t block, std::uint8_t comp,
                                 std::vector<std::uint8_t> payload) {
    std::vector<std::uint8_t> f = {
        0xFF, 0xFF, 0xFF, 0x52, block, comp, static_cast<std::uint8_t>(payload.size())};
    f.insert(f.end(), payload.begin(), payload.end());
    std::uint8_t check = 0;
    for (std::size_t i = 3; i < f.size(); ++i) check ^= f[i];
    f.push_back(check);
    return f;
}

TEST_F(Catalogue, AnAnswerOfBlock6FillsOnlyThatCompartmentsHeightRecord) {
    // Thirteen bytes is block 6's payload length. The height at offset 0 holds 1600 and shows 1615
    // because the rule's receive offset of 15 is added on receipt. StoreBlock returns the number
    // of elements it filled, four here, none of them outside compartment '2'.
    auto f = Answer(6, '2', {0x44, 0xC8, 0, 0, 0x45, 0, 0, 0, 0, 0, 0, 0, 2});
    EXPECT_EQ(head_->StoreBlock(6, '2', 0, 0, f.data(), static_cast<int>(f.size())), 4);
    EXPECT_EQ(DisplayText(*head_->Find(id::kCompartmentHeight, '2')), "1615");
    EXPECT_EQ(DisplayText(*head_->Find(id::kDielectricConstant, '2')), "10-100");
    EXPECT_FALSE(head_->Find(id::kCompartmentHeight, '1')->Received());
    int received = 0;
    for (const Element* e : head_->Elements()) received += e->Received();
    EXPECT_EQ(received, 4);
}

TEST_F(Catalogue, ArrayAndHistoryRecordsFillTheirRow) {
    std::vector<std::uint8_t> product = {5,   7,   'D', 'I', 'E', 'S', 'E', 'L',
                                         ' ', '0', '.', '8', '4', '0', 'Y'};
    auto f = Answer(19, 0, product);
    const int n = static_cast<int>(f.size());
    // The same frame is stored at the header key and then at row 5 of each column. Each call fills
    // one element, since StoreBlock fills only elements of the given column and row: 1 + 4 = 5.
    int filled = head_->StoreBlock(19, 0, 0, 0, f.data(), n);
    for (int column = 0; column <= 3; ++column)
        filled += head_->StoreBlock(19, 0, column, 5, f.data(), n);
    EXPECT_EQ(filled, 5);
    // The row count comes from the payload's second byte, 7, not from the row number 5 in the
    // first.
    EXPECT_EQ(head_->RowCount(id::kProductList, 0), 7);
    EXPECT_EQ(DisplayText(*head_->Find(id::kProductList, 0, 1, 5)), "DIESEL ");
    EXPECT_EQ(DisplayText(*head_->Find(id::kProductList, 0, 3, 5)), "YES");

    std::vector<std::uint8_t> entry = {0x01, 0x00, 0x01, 0x10};
    const std::string text = "POWER FAIL 01/02/26            ";
    entry.insert(entry.end(), text.begin(), text.begin() + 30);
    // A history answer carries 34 bytes: a two-byte field at offset 2, here 0x0110 = 272, and a
    // 30-character name at offset 4.
    auto h = Answer(31, 0, entry);
    EXPECT_EQ(head_->StoreBlock(31, 0, 0, 0, h.data(), static_cast<int>(h.size())), 1);
    EXPECT_EQ(head_->StoreBlock(31, 0, 1, 256, h.data(), static_cast<int>(h.size())), 1);
    EXPECT_EQ(DisplayText(*head_->Find(id::kHistory, 0)), "272");
    EXPECT_EQ(head_->Find(id::kHistory, 0, 1, 256)->RawText(), text.substr(0, 30));
}

struct PayloadCase {
    std::uint8_t id;
    std::uint8_t comp;
    int column, row;
    std::vector<std::uint8_t> expected;
};

TEST_F(Catalogue, WritePayloadsLeaveOutReadOnlyValuesAndSendSharedBytesOnce) {
    // Sets an element from text. ASSERT_NE inside the lambda returns only from the lambda, so a
    // missing element skips the set and the test goes on.
    auto set = [&](std::uint8_t id, std::uint8_t comp, int col, int row, const char* text) {
        Element* e = head_->Find(id, comp, col, row);
        ASSERT_NE(e, nullptr);
        SetFromText(*e, text);
    };
    set(12, 0, 0, 0, "TM-295");
    set(13, 0, 0, 0, "9600");
    set(14, 0, 0, 0, "3");
    set(15, 0, 0, 0, "NO");
    set(18, '2', 0, 0, "1600");
    set(20, '2', 0, 0, "0");
    set(21, '2', 0, 0, "Varies");
    set(23, '4', 0, 3, "3");
    set(23, '4', 1, 3, "20.5");
    set(23, '4', 2, 3, "-1.5");
    set(55, 0, 0, 2, "2");
    set(55, 0, 1, 2, "PETROL");
    set(55, 0, 2, 2, "0.75");
    set(55, 0, 3, 2, "YES");
    set(1, '1', 0, 0, "Ready");

    // Block 4's three bytes carry the byte shared by printer baud and number of copies once.
    // Height's payload is nine bytes where block 6 answers with thirteen. The drift and product
    // rows begin with their row number, and the product row leaves out the count byte its answer
    // carries. The read-only software version packs nothing.
    const PayloadCase cases[] = {
        {13, 0, 0, 0, {'2', 0x02, 'N'}},
        {18, '2', 0, 0, {0x44, 0xC8, 0, 0, 0, 0, 0, 0, 3}},
        {23, '4', 1, 3, {3, 0x41, 0xA4, 0, 0, 0xBF, 0xC0, 0, 0}},
        {55, 0, 2, 2, {2, 'P', 'E', 'T', 'R', 'O', 'L', ' ', '0', '.', '7', '5', '0', 'Y'}},
        {1, '1', 0, 0, {0}},
        {2, 0, 0, 0, {}},
    };
    for (const PayloadCase& c : cases) {
        SCOPED_TRACE(int(c.id));
        const Element* e = head_->Find(c.id, c.comp, c.column, c.row);
        std::uint8_t buffer[64] = {};
        const int n = PackWritePayload(*head_, *e, buffer, blocks_.PayloadLength(e->Block()));
        // A negative result is clamped to zero so the comparison sees an empty payload.
        EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + std::max(n, 0)), c.expected);
    }
    std::uint8_t small[4];
    // Height's payload does not fit four bytes, so PackWritePayload returns -1.
    EXPECT_EQ(PackWritePayload(*head_, *head_->Find(18, '2'), small, 4), -1);
}

TEST_F(Catalogue, DependenciesReadBackTheConversionFactorAndTheFirstProduct) {
    // Looking up a compartment height gives only that compartment's conversion factor, and any
    // column of product row 1 gives only the product of compartment 1; product row 2 and the
    // dielectric constant give nothing.
    const DependancyList links = BuildDependencies(*head_);
    for (std::uint8_t c = '1'; c <= '9'; ++c) {
        const auto deps = links.Lookup(head_->Find(id::kCompartmentHeight, c));
        ASSERT_EQ(deps.size(), 1u);
        EXPECT_EQ(deps[0], head_->Find(id::kConversionFactor, c));
    }
    for (int column = 0; column <= 3; ++column) {
        const auto deps = links.Lookup(head_->Find(id::kProductList, 0, column, 1));
        ASSERT_EQ(deps.size(), 1u);
        EXPECT_EQ(deps[0], head_->Find(id::kProductOfCompartment1, 0));
    }
    EXPECT_TRUE(links.Lookup(head_->Find(id::kProductList, 0, 1, 2)).empty());
    EXPECT_TRUE(links.Lookup(head_->Find(id::kDielectricConstant, '1')).empty());
}

}  // namespace
}  // namespace tvx
