// The one check of a value the user gives: page fields, grid cells and the command line.
#include "edit/entry_check.h"

#include <gtest/gtest.h>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "test_catalogue.h"

namespace tvx {
namespace {

struct EntryCase {
    const char* name;
    // The element: (identifier, compartment, column, row).
    int identifier;
    std::uint8_t compartment;
    int column, row;
    const char* text;
    EntryVerdict::Outcome outcome;
    // Refused: the whole message, the rule's own text on the first line. Accepted: the value.
    std::string expected;
};

using Outcome = EntryVerdict::Outcome;

class EntryCheck : public testing::TestWithParam<EntryCase> {
  protected:
    static void SetUpTestSuite() {
        head_ = test::ActivatedCatalogue("13.01.02").release();
        test::FillAsRead(*head_);
    }
    static void TearDownTestSuite() {
        delete head_;
        head_ = nullptr;
    }
    static ElementHead* head_;
};
ElementHead* EntryCheck::head_ = nullptr;

// Every editor (page field, grid cell, the command line's set) says the same: the documented text
// first, then which field it is and what it takes.
TEST_P(EntryCheck, NamesTheFieldAndWhatItTakes) {
    const EntryCase& c = GetParam();
    Element* e =
        head_->Find(static_cast<std::uint8_t>(c.identifier), c.compartment, c.column, c.row);
    ASSERT_NE(e, nullptr);
    const std::vector<std::uint8_t> before(e->Data(), e->Data() + e->Length());
    const EntryVerdict verdict = CheckEntry(*e, c.text);
    EXPECT_EQ(verdict.outcome, c.outcome);
    EXPECT_EQ(verdict.Accepted() ? verdict.value : verdict.message, c.expected);
    EXPECT_EQ(std::vector<std::uint8_t>(e->Data(), e->Data() + e->Length()), before)
        << "the check changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryCheck,
    testing::Values(
        EntryCase{"HeightBelowItsRange", id::kCompartmentHeight, '1', 0, 0, "100",
                  Outcome::kRefused,
                  "100  is out of range.\nCompartment Height (mm): a number from 500 to 99999"},
        EntryCase{"HeightsExtraValue", id::kCompartmentHeight, '1', 0, 0, "1600",
                  Outcome::kAccepted, "1600"},
        // A letter in a ruled number is no number, not a number out of range.
        EntryCase{"LetterInALevelCell", id::kLevelTable, '1', 1, 1, "abc", Outcome::kNotANumber,
                  "'abc' is not a number\nLevel (mm), row 1: a number from 0 to 99999"},
        // The limits are compared in single precision, where 99.9 and 0.6525 miss themselves:
        // the second line must not offer a value the first refuses.
        EntryCase{"DriftLimitSinglePrecisionMisses", id::kThermalDrift, '1', 2, 3, "99.9",
                  Outcome::kRefused,
                  "99.9  is out of range.\nOffset (mm), row 3: a number above -99.9 and below "
                  "99.9"},
        EntryCase{"DensityAboveItsRange", id::kProductList, 0, 2, 1, "5", Outcome::kRefused,
                  "5  is out of range.\nDensity (kg/L), row 1: a number above 0.6525 and up to "
                  "0.9995, or 0"},
        EntryCase{"FlagThatIsNoChoice", id::kProductList, 0, 3, 2, "MAYBE", Outcome::kRefused,
                  "'MAYBE' is not one of: YES, NO\nPreselection Flag, row 2: one of YES, NO"},
        EntryCase{"MarginBelowItsLitres", id::kSealingMarginFirst, 0, 0, 0, "4", Outcome::kRefused,
                  "'4' is out of range.\nSealing Margin 1 [L]: a whole number of at least 5"},
        EntryCase{"MarginGetsItsZeros", id::kSealingMarginFirst, 0, 0, 0, "7", Outcome::kAccepted,
                  "007"},
        // A one-byte field keeps only its byte: 300 would reach the controller as 44.
        EntryCase{"WholeNumberBeyondItsByte", 27, '1', 0, 0, "300", Outcome::kRefused,
                  "300  is out of range.\nWindow: a whole number from 0 to 255"},
        EntryCase{"NegativeInAnUnsignedByte", 27, '1', 0, 0, "-1", Outcome::kRefused,
                  "-1  is out of range.\nWindow: a whole number from 0 to 255"},
        EntryCase{"FullByte", 27, '1', 0, 0, "255", Outcome::kAccepted, "255"},
        EntryCase{"FractionInAWholeNumber", 27, '1', 0, 0, "2.5", Outcome::kNotANumber,
                  "'2.5' is not a number\nWindow: a whole number from 0 to 255"},
        EntryCase{"BeyondSixteenSignedBits", 99, '2', 0, 0, "40000", Outcome::kRefused,
                  "40000  is out of range.\nScale Offset: a whole number from -32768 to 32767"}),
    [](const testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

// A character rule's refusal keeps its own lines, which list the characters, and gains the
// field's with its length; a text too long is told the characters as well.
TEST(CheckEntry, ACharacterRefusalNamesTheFieldAndItsLength) {
    const auto head = test::ActivatedCatalogue("13.01.02");
    const Element& name = *head->Find(id::kProductList, 0, 1, 4);
    const std::string allowed = name.Rule()->AllowedCharacters();
    const std::string length = std::to_string(name.Length());
    const EntryVerdict wrong = CheckEntry(name, "prod");
    EXPECT_EQ(wrong.outcome, Outcome::kRefused);
    EXPECT_EQ(wrong.message, InvalidCharactersMessage("prod", allowed) + "\nName, row 4: at most " +
                                 length + " characters");
    const std::string tooLong(static_cast<std::size_t>(name.Length()) + 1, 'A');
    const EntryVerdict longer = CheckEntry(name, tooLong);
    EXPECT_EQ(longer.outcome, Outcome::kRefused);
    EXPECT_EQ(longer.message, "'" + tooLong + "' is longer than " + length +
                                  " characters\nName, row 4: at most " + length +
                                  " characters from '" + allowed + "'");
}

TEST(CheckEntry, SealingMarginsByTheirUnit) {
    for (const char* version : {"13.01.02", "11.02.05"}) {
        const auto head = test::ActivatedCatalogue(version);
        const Element& margin = *head->Find(id::kSealingMarginFirst, 0);
        const bool litres = std::string(version) == "13.01.02";
        const std::pair<const char*, bool> cases[] = {
            {"4", !litres}, {"5", true},     {"0", false},   {"7", true},
            {"199", true},  {"200", litres}, {"abc", false}, {"", false}};
        for (const auto& [text, accepted] : cases) {
            EXPECT_EQ(CheckEntry(margin, text).Accepted(), accepted) << version << " " << text;
        }
    }
    EXPECT_EQ(SealingMarginText("7"), "007");
    EXPECT_EQ(SealingMarginText("1234"), "1234");
}

}  // namespace
}  // namespace tvx
