/*
 * Checks the rules that shape the editor's pages: which tabs a catalogue shows, which page and
 * compartment code a tab caption maps to, which unit-dependent offsets may be edited, which
 * products a list offers, and which element groups a software version turns on. Each test builds a
 * fresh catalogue with ActivatedCatalogue, sets one or two elements with StoreText, and then asks
 * a single rule function. The parameterised suites keep versions and bytes as case tables, so
 * adding a case means adding one more row.
 */
#include "edit/page_rules.h"

#include <gtest/gtest.h>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "test_catalogue.h"

namespace tvx::test {
namespace {

struct TabCase {
    const char* version;
    std::string countByte;  // the number-of-compartments element's byte
    std::vector<std::string> tabs;
};

class PageTabs : public ::testing::TestWithParam<TabCase> {};

TEST_P(PageTabs, FollowVersionAndCount) {
    const TabCase& c = GetParam();
    auto head = ActivatedCatalogue(c.version);
    // The count is stored after activation, so the tabs follow this byte and not the catalogue's
    // starting value.
    StoreText(*head->Find(id::kNumberOfCompartments, 0), c.countByte);
    EXPECT_EQ(PageTabCaptions(*head), c.tabs);
}

// The empty first argument gives the instantiation no prefix. Version '13.01.02' with '4' yields
// the K.O.R.T. tab plus four compartments, while '02.05.00' and '01.00.12' get no K.O.R.T. tab.
// ':' is the character after '9' and leaves only System Data, whereas '0' still keeps K.O.R.T.
INSTANTIATE_TEST_SUITE_P(
    , PageTabs,
    ::testing::Values(
        TabCase{"13.01.02",
                "4",
                {"System Data", "K.O.R.T.", "Compartment 1", "Compartment 2", "Compartment 3",
                 "Compartment 4"}},
        TabCase{"02.05.00", "2", {"System Data", "Compartment 1", "Compartment 2"}},
        TabCase{"01.00.12", "1", {"System Data", "Compartment 1"}},
        TabCase{"11.01.05", "1", {"System Data", "K.O.R.T.", "Compartment 1"}},
        // A version text that is no number is a family of its own: the product list is there.
        TabCase{"AB.CD.EF", "1", {"System Data", "K.O.R.T.", "Compartment 1"}},
        TabCase{"        ", "1", {"System Data", "Compartment 1"}},
        TabCase{"13.01.02", "0", {"System Data", "K.O.R.T."}},
        TabCase{"13.01.02", ":", {"System Data"}},
        // A byte above 127 is negative as the controller's signed byte: no compartment page.
        TabCase{"13.01.02", "\xB9", {"System Data", "K.O.R.T."}}));

// Tabs are looked up by index. Indexes outside 0..5 give nothing, and so do 'Compartment 10' and
// 'Other'. A compartment page's code is the caption's digit character ('1', '9'), not its number.
TEST(PageOfTab, NamesThePageAndItsCompartmentCode) {
    const std::vector<std::string> tabs{"System Data",   "K.O.R.T.",       "Compartment 1",
                                        "Compartment 9", "Compartment 10", "Other"};
    EXPECT_EQ(PageOfTab(tabs, 0)->kind, PageKind::SystemData);
    EXPECT_EQ(PageOfTab(tabs, 0)->compartment, 0);
    EXPECT_EQ(PageOfTab(tabs, 1)->kind, PageKind::ProductList);
    EXPECT_EQ(PageOfTab(tabs, 1)->compartment, 0);
    EXPECT_EQ(PageOfTab(tabs, 2)->kind, PageKind::Compartment);
    EXPECT_EQ(PageOfTab(tabs, 2)->compartment, '1');
    EXPECT_EQ(PageOfTab(tabs, 3)->compartment, '9');
    EXPECT_FALSE(PageOfTab(tabs, 4));
    EXPECT_FALSE(PageOfTab(tabs, 5));
    EXPECT_FALSE(PageOfTab(tabs, -1));
    EXPECT_FALSE(PageOfTab(tabs, 6));
}

// Under units 'L' only element 37 in compartment '1' is editable, and under 'M' only 36. Elements
// 41, 42 and 19 are refused, 18 is allowed, and a null element is allowed too.
TEST(UnitsRule, OnlyTheOffsetOfTheUnitsInUseIsEditable) {
    auto head = ActivatedCatalogue();
    auto allows = [&](std::uint8_t identifier) {
        return UnitsAllowEdit(*head, head->Find(identifier, '1'));
    };
    StoreText(*head->Find(id::kUnits, 0), "L");
    EXPECT_FALSE(allows(36));
    EXPECT_TRUE(allows(37));
    StoreText(*head->Find(id::kUnits, 0), "M");
    EXPECT_TRUE(allows(36));
    EXPECT_FALSE(allows(37));
    for (std::uint8_t never : {41, 42, 19}) EXPECT_FALSE(allows(never)) << int(never);
    EXPECT_TRUE(allows(18));
    EXPECT_TRUE(UnitsAllowEdit(*head, nullptr));
}

TEST(ProductChoices, CountOnlyEnabledProducts) {
    auto head = ActivatedCatalogue();
    FillAsRead(*head);  // six products, the odd ones marked "YES"
    // Identifier 78 is passed as a raw number. Choice codes run '0', '1', '2' over the enabled
    // products only, so PROD3 gets code '1' and not a code taken from its row.
    auto choices = ProductChoices(*head, head->Find(78, 0), 0);
    ASSERT_NE(choices, nullptr);
    std::vector<std::pair<char, std::string>> got;
    for (const Choice& c : choices->Choices()) got.emplace_back(c.code, c.text);
    EXPECT_EQ(got, (std::vector<std::pair<char, std::string>>{
                       {'0', "PROD1"}, {'1', "PROD3"}, {'2', "PROD5"}}));

    // An element other than 78, or a null element, gets nullptr rather than an empty list.
    EXPECT_EQ(ProductChoices(*head, head->Find(id::kUnits, 0), 0), nullptr);
    EXPECT_EQ(ProductChoices(*head, nullptr, 0), nullptr);
    // A compartment has no product list of its own.
    EXPECT_EQ(ProductChoices(*head, head->Find(78, 0), '1'), nullptr);
    // Setting all six product rows to 'N' leaves no enabled product, and that also gives nullptr
    // rather than an empty choice list.
    for (int row = 1; row <= 6; ++row) StoreText(*head->Find(id::kProductList, 0, 3, row), "N");
    EXPECT_EQ(ProductChoices(*head, head->Find(78, 0), 0), nullptr);
}

struct GateCase {
    const char* version;
    // The three No flags go to GateGroupsByVersion as given; the four bools after them are the
    // gates expected back.
    bool wetlegNo, tempNo, sealedNo;
    bool wetleg, history, products, sealing;
};

class VersionGates : public ::testing::TestWithParam<GateCase> {};

TEST_P(VersionGates, EnableTheGroupsTheSoftwareCarries) {
    const GateCase& c = GetParam();
    const GroupGates g = GateGroupsByVersion(c.version, c.wetlegNo, c.tempNo, c.sealedNo);
    EXPECT_EQ(g.wetlegStatus, c.wetleg);
    EXPECT_EQ(g.history, c.history);
    EXPECT_EQ(g.productList, c.products);
    EXPECT_EQ(g.sealingMargins, c.sealing);
}

// '13.01.02' with all three flags set loses wetleg status, product list and sealing margins but
// keeps history, so the flags narrow a known family. '13.03.00' against '13.01.02', and '11.03.05'
// against '11.01.05', show that the middle part of the version changes the gates too.
INSTANTIATE_TEST_SUITE_P(
    , VersionGates,
    ::testing::Values(GateCase{"13.03.00", false, false, false, false, false, true, false},
                      GateCase{"13.01.02", false, false, false, true, true, true, true},
                      GateCase{"11.01.05", false, false, false, true, true, false, true},
                      GateCase{"11.03.05", false, false, false, false, true, false, true},
                      GateCase{"13.01.02", true, true, true, false, true, false, false},
                      GateCase{"02.03.00", false, false, false, false, true, true, true},
                      // Families we do not know get every group, whatever the lists show.
                      GateCase{"15.03.00", true, true, true, true, true, true, true},
                      GateCase{"xx.03.00", true, true, true, true, true, true, true}));

}  // namespace
}  // namespace tvx::test
