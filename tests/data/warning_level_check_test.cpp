#include "data/warning_level_check.h"

#include <gtest/gtest.h>

#include "data/activation.h"
#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {
namespace {

using Kind = WarningLevelBreach::Kind;

// L2 (MAX+), L3, SFL, L4, L5, L6 (MIN-) with the texts given, top down.
std::vector<WarningLevelValue> Levels(const std::vector<std::string>& texts) {
    static const char* const kNames[] = {"L2", "L3", "SFL", "L4", "L5", "L6"};
    std::vector<WarningLevelValue> levels;
    for (std::size_t i = 0; i < texts.size(); ++i)
        levels.push_back(
            {static_cast<std::uint8_t>(id::kWarningLevelFirst + i), kNames[i], texts[i]});
    return levels;
}

struct LevelCase {
    const char* name;
    std::vector<std::string> texts;
    std::optional<double> capacity;
    // (kind, level's index, the higher level's index or -1)
    std::vector<std::tuple<Kind, int, int>> breaches;
};

class WarningLevelCases : public ::testing::TestWithParam<LevelCase> {};

TEST_P(WarningLevelCases, FindsEachBreachOnce) {
    const LevelCase& c = GetParam();
    std::optional<CompartmentCapacity> capacity;
    if (c.capacity) capacity = CompartmentCapacity{*c.capacity, "cap"};
    std::vector<WarningLevelBreach> expected;
    for (const auto& [kind, level, higher] : c.breaches) {
        WarningLevelBreach b;
        b.compartment = '2';
        b.kind = kind;
        b.level.identifier = static_cast<std::uint8_t>(id::kWarningLevelFirst + level);
        if (higher >= 0)
            b.higher.identifier = static_cast<std::uint8_t>(id::kWarningLevelFirst + higher);
        expected.push_back(b);
    }
    EXPECT_EQ(CheckWarningLevelValues('2', Levels(c.texts), capacity), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, WarningLevelCases,
    ::testing::Values(
        LevelCase{"InOrder", {"2548", "2474", "2396", "1302", "521", "78"}, 2604.6, {}},
        LevelCase{"EqualNeighboursPass", {"2000", "2000", "2000", "0", "0", "0"}, 2000, {}},
        // The compartment: L3 and SFL typed with digits too many.
        LevelCase{"TooLargeLevelsBreakOrderAndCapacity",
                  {"2548", "99999", "123456", "1302", "521", "78"},
                  2604.6,
                  {{Kind::kAboveHigherLevel, 1, 0},
                   {Kind::kAboveCapacity, 1, -1},
                   {Kind::kAboveHigherLevel, 2, 1},
                   {Kind::kAboveCapacity, 2, -1}}},
        LevelCase{"LowLevelAboveItsNeighbour",
                  {"2548", "2474", "2396", "521", "1302", "78"},
                  std::nullopt,
                  {{Kind::kAboveHigherLevel, 4, 3}}},
        // A level that is no number is skipped: the next is compared with the one above it.
        LevelCase{"TextSkipped",
                  {"2548", "", "2600", "1302", "521", "78"},
                  std::nullopt,
                  {{Kind::kAboveHigherLevel, 2, 0}}},
        LevelCase{"OnlyTheTopAboveCapacity",
                  {"2700", "2474", "2396", "1302", "521", "78"},
                  2604.6,
                  {{Kind::kAboveCapacity, 0, -1}}}),
    [](const auto& info) { return std::string(info.param.name); });

class WarningLevelCatalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        head_ = BuildActivatedCatalogue("13.01.02");
        StoreText(*head_->Find(id::kUnits, 0), "L");
        const double levels[] = {2548, 2474, 2396, 1302, 521, 78};
        for (int i = 0; i < 6; ++i) StoreReal(*Level(i), levels[i]);
        // Three rows: the last one holds 2604.6 L at 1850 mm.
        StoreUnsigned(*head_->Find(id::kLevelTable, c_, 0, 0), 3);
        const double rows[][2] = {{0, 0}, {900, 1200}, {1850, 2604.6}};
        for (int row = 1; row <= 3; ++row) {
            StoreReal(*head_->Find(id::kLevelTable, c_, 1, row), rows[row - 1][0]);
            StoreReal(*head_->Find(id::kLevelTable, c_, 2, row), rows[row - 1][1]);
        }
    }
    Element* Level(int i) {
        return head_->Find(static_cast<std::uint8_t>(id::kWarningLevelFirst + i), c_);
    }
    std::unique_ptr<ElementHead> head_;
    const std::uint8_t c_ = '2';
};

TEST_F(WarningLevelCatalogue, ABreachNamesBothValues) {
    EXPECT_TRUE(CheckWarningLevels(*head_, c_).empty());
    StoreReal(*Level(1), 99999);
    StoreReal(*Level(2), 123456);
    const std::vector<WarningLevelBreach> found = CheckWarningLevels(*head_, c_);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(BreachLine(found[0]), "Compartment 2: L3 (L) 99999 is above L2 (MAX+) (L) 2548");
    EXPECT_EQ(BreachText(found[1]), "L3 (L) 99999 is above the compartment's capacity, 2604.6 L");
    EXPECT_EQ(BreachText(found[2]), "SFL (L) 123456 is above L3 (L) 99999");
    const std::string question = WarningLevelQuestion(found);
    EXPECT_EQ(question.rfind("Compartment 2: L3 (L) 99999 is above L2 (MAX+) (L) 2548.\n", 0), 0u);
    EXPECT_TRUE(question.ends_with("Apply anyway?"));
}

// What a page shows before it is applied is checked in place of the element's value.
TEST_F(WarningLevelCatalogue, TypedTextsReplaceTheElements) {
    const auto found = CheckWarningLevels(*head_, c_, {{id::kWarningLevelLast, "3000"}});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(BreachText(found[0]), "L6 (MIN-) (L) 3000 is above L5 521");
    EXPECT_EQ(found[1].kind, Kind::kAboveCapacity);
    EXPECT_TRUE(CheckAllWarningLevels(*head_).empty());
    EXPECT_TRUE(CheckAllWarningLevels(*head_, {'1'}).empty());
}

// A page asks about what its changes break, and about a broken level it changes again, but not
// about a breach the controller already held among levels nobody touched.
TEST_F(WarningLevelCatalogue, APageAsksOnlyAboutWhatItsChangesTouch) {
    StoreReal(*Level(5), 600);  // L6 above L5: the controller's own breach
    ASSERT_EQ(CheckWarningLevels(*head_, c_).size(), 1u);
    EXPECT_TRUE(ChangedWarningLevelBreaches(*head_, c_, {}).empty());
    EXPECT_TRUE(
        ChangedWarningLevelBreaches(*head_, c_, {{id::kWarningLevelFirst, "2550"}}).empty());

    const auto brought =
        ChangedWarningLevelBreaches(*head_, c_, {{id::kWarningLevelFirst + 1, "99999"}});
    ASSERT_EQ(brought.size(), 2u);
    EXPECT_EQ(BreachText(brought[0]), "L3 (L) 99999 is above L2 (MAX+) (L) 2548");
    EXPECT_EQ(brought[1].kind, Kind::kAboveCapacity);

    const auto again = ChangedWarningLevelBreaches(*head_, c_, {{id::kWarningLevelLast, "700"}});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(BreachText(again[0]), "L6 (MIN-) (L) 700 is above L5 521");
}

// In millimetres the levels are compared with the table's highest level.
TEST_F(WarningLevelCatalogue, MillimetreLevelsMeetTheTablesTopLevel) {
    StoreText(*head_->Find(id::kUnits, 0), "M");
    RelabelByUnits(*head_);
    const double levels[] = {1900, 1800, 1700, 900, 300, 50};
    for (int i = 0; i < 6; ++i) StoreReal(*Level(i), levels[i]);
    const auto found = CheckWarningLevels(*head_, c_);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(BreachText(found[0]),
              "L2(MAX+) [mm] 1900 is above the compartment's capacity, 1850 mm");
}

// Levels of a compartment never read are not compared (their bytes are zeros).
TEST(WarningLevelCatalogueUnread, NothingReadNothingFound) {
    auto head = BuildActivatedCatalogue("13.01.02");
    StoreReal(*head->Find(id::kWarningLevelLast, '3'), 500);
    EXPECT_EQ(WarningLevelsOf(*head, '3').size(), 1u);
    EXPECT_TRUE(CheckAllWarningLevels(*head).empty());
}

}  // namespace
}  // namespace tvx
