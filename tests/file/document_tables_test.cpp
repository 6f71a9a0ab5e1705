// A catalogue standing in for a controller (an open calibration file) does to its tables what the
// controller does: rows written end the table, a clear empties it, a sort orders it.
#include "file/document_tables.h"

#include <gtest/gtest.h>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "test_catalogue.h"

namespace tvx {
namespace {

// Each test starts from the 13.01.02 catalogue filled as after a read, where compartment 2's level
// table has 22 rows and compartment 3's has 23.
class DocumentTables : public testing::Test {
  protected:
    DocumentTables() : head_(test::ActivatedCatalogue("13.01.02")) { test::FillAsRead(*head_); }
    // Puts the identifier into the failure message when the catalogue lacks the element.
    Element& At(std::uint8_t identifier, std::uint8_t compartment, int column = 0, int row = 0) {
        Element* e = head_->Find(identifier, compartment, column, row);
        EXPECT_NE(e, nullptr) << int(identifier);
        return *e;
    }
    // Reads the trimmed name column (1) of every row up to the product list's row count.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int r = 1; r <= head_->RowCount(id::kProductList, 0); ++r)
            names.push_back(Trim(DisplayText(At(id::kProductList, 0, 1, r))));
        return names;
    }
    std::unique_ptr<ElementHead> head_;
};

// The written row's number becomes the row count, whether that shrinks the table (22 to 5) or
// grows it (5 to 23).
TEST_F(DocumentTables, TheLastRowWrittenEndsTheTable) {
    ASSERT_EQ(head_->RowCount(id::kLevelTable, '2'), 22);
    TakeWrittenRow(*head_, At(id::kLevelTable, '2', 1, 5));
    EXPECT_EQ(head_->RowCount(id::kLevelTable, '2'), 5);
    TakeWrittenRow(*head_, At(id::kLevelTable, '2', 1, 23));
    EXPECT_EQ(head_->RowCount(id::kLevelTable, '2'), 23);
    // A value outside a table leaves every table as it is.
    TakeWrittenRow(*head_, At(id::kCompanyName, 0));
    EXPECT_EQ(head_->RowCount(id::kLevelTable, '2'), 23);
}

TEST_F(DocumentTables, ClearEmptiesOnlyItsCompartmentsTable) {
    // The reset for compartment 3 empties only that compartment's thermal drift table. Compartment
    // 4's drift table and compartment 3's level table keep their rows, and an element that is no
    // table command returns false.
    EXPECT_TRUE(TakeTableCommand(*head_, At(id::kResetThermalDrift, '3')));
    EXPECT_EQ(head_->RowCount(id::kThermalDrift, '3'), 0);
    EXPECT_EQ(head_->RowCount(id::kThermalDrift, '4'), 4);
    EXPECT_EQ(head_->RowCount(id::kLevelTable, '3'), 23);
    EXPECT_FALSE(TakeTableCommand(*head_, At(id::kCompanyName, 0)));
}

// The empty name sorts after every named row; PROD4 to PROD6 are the names the filled catalogue
// already holds.
TEST_F(DocumentTables, SortOrdersTheProductListByNameWithUnnamedRowsLast) {
    StoreText(At(id::kProductList, 0, 1, 1), "ZETA");
    StoreText(At(id::kProductList, 0, 1, 2), "");
    StoreText(At(id::kProductList, 0, 1, 3), "ALPHA");
    const std::string alphaDensity = DisplayText(At(id::kProductList, 0, 2, 3));
    EXPECT_TRUE(TakeTableCommand(*head_, At(id::kSortProductList, 0)));
    EXPECT_EQ(Names(), (std::vector<std::string>{"ALPHA", "PROD4", "PROD5", "PROD6", "ZETA", ""}));
    // A row moves whole.
    EXPECT_EQ(DisplayText(At(id::kProductList, 0, 2, 1)), alphaDensity);
}

// Row 1's level, set to 5000, ends in the last row and carries its volume with it; the loop then
// checks that levels never fall from one row to the next.
TEST_F(DocumentTables, SortOrdersALevelTableByItsLevels) {
    StoreReal(At(id::kLevelTable, '1', 1, 1), 5000);
    const std::string volume = DisplayText(At(id::kLevelTable, '1', 2, 1));
    EXPECT_TRUE(TakeTableCommand(*head_, At(id::kSortLevelTable, '1')));
    const int rows = head_->RowCount(id::kLevelTable, '1');
    EXPECT_EQ(DisplayText(At(id::kLevelTable, '1', 1, rows)), "5000.0");
    EXPECT_EQ(DisplayText(At(id::kLevelTable, '1', 2, rows)), volume);
    for (int r = 2; r <= rows; ++r) {
        EXPECT_LE(*ParseReal(DisplayText(At(id::kLevelTable, '1', 1, r - 1))),
                  *ParseReal(DisplayText(At(id::kLevelTable, '1', 1, r))));
    }
}

}  // namespace
}  // namespace tvx
