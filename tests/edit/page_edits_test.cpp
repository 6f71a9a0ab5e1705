#include "edit/page_edits.h"

#include <gtest/gtest.h>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "test_catalogue.h"

namespace tvx::test {
namespace {

using Outcome = ExitCheck::Outcome;

// A refusal's documented text, before the line that names the field and its limits.
std::string FirstLine(const std::string& message) { return message.substr(0, message.find('\n')); }

class FieldEdits : public ::testing::Test {
  protected:
    FieldEdits() : head_(ActivatedCatalogue("13.01.02")) { FillAsRead(*head_); }
    Element& At(std::uint8_t identifier, std::uint8_t compartment = 0) {
        Element* e = head_->Find(identifier, compartment);
        EXPECT_NE(e, nullptr) << int(identifier);
        return *e;
    }
    static FieldState Edit(std::uint8_t identifier, std::string text) {
        return {identifier, FieldKind::kEdit, true, std::move(text), {}, -1};
    }
    static FieldState List(std::uint8_t identifier, std::vector<std::string> items, int selected) {
        const std::string text = selected >= 0 ? items[static_cast<std::size_t>(selected)] : "";
        return {identifier, FieldKind::kList, true, text, std::move(items), selected};
    }
    std::unique_ptr<ElementHead> head_;
};

struct MarginCase {
    const char* unit;
    const char* typed;
    Outcome outcome;
    const char* shown;
    const char* message;
};

class SealingMarginExit : public FieldEdits, public ::testing::WithParamInterface<MarginCase> {};

// The unit in the label sets the range; an accepted margin shows three digits, a refused one
// gets the element's value back.
TEST_P(SealingMarginExit, FollowsTheUnitInItsLabel) {
    const MarginCase& c = GetParam();
    Element& margin = At(id::kSealingMarginFirst);
    margin.SetLabel(std::string("Sealing Margin 1 ") + c.unit);
    StoreText(margin, "010");
    const ExitCheck check = CheckEditExit(margin, c.typed);
    EXPECT_EQ(check.outcome, c.outcome);
    EXPECT_EQ(check.text, c.shown);
    EXPECT_EQ(FirstLine(check.message), c.message);
    EXPECT_EQ(DisplayText(margin), "010");  // the check changes nothing
}

INSTANTIATE_TEST_SUITE_P(
    , SealingMarginExit,
    ::testing::Values(MarginCase{"[mm]", "7", Outcome::kAccepted, "007", ""},
                      MarginCase{"[mm]", "199", Outcome::kAccepted, "199", ""},
                      MarginCase{"[mm]", "0", Outcome::kRejected, "010", "'0' is out of range."},
                      MarginCase{"[mm]", "200", Outcome::kRejected, "010",
                                 "'200' is out of range."},
                      MarginCase{"[L]", "4", Outcome::kRejected, "010", "'4' is out of range."},
                      MarginCase{"[L]", "5", Outcome::kAccepted, "005", ""},
                      MarginCase{"[L]", "010", Outcome::kEqual, "010", ""}));

TEST_F(FieldEdits, LettersInAMarginAreRefusedByItsCharacterRuleFirst) {
    Element& margin = At(id::kSealingMarginFirst);
    const ExitCheck check = CheckEditExit(margin, "abc");
    EXPECT_EQ(check.outcome, Outcome::kRejected);
    EXPECT_EQ(FirstLine(check.message), InvalidCharactersMessage("abc", "0123456789"));
}

TEST_F(FieldEdits, AValueOutsideItsRangeIsRefusedWithTheRuleMessage) {
    Element& height = At(id::kCompartmentHeight, '1');
    const std::string before = Trim(DisplayText(height));
    const ExitCheck check = CheckEditExit(height, "300");
    EXPECT_EQ(check.outcome, Outcome::kRejected);
    EXPECT_EQ(FirstLine(check.message), "300  is out of range.");
    EXPECT_EQ(check.text, before);
}

// A number field without a rule would take letters at the check and drop them at apply; they
// are refused at once, and the element is left exactly as it was.
TEST_F(FieldEdits, TextThatIsNoNumberIsRefusedWithoutTouchingTheElement) {
    const std::uint8_t window = 27;
    Element& e = At(window, '1');
    const ElementValue before = ValueOf(e);
    const ExitCheck check = CheckEditExit(e, "abc");
    EXPECT_EQ(check.outcome, Outcome::kRejected);
    EXPECT_EQ(FirstLine(check.message), "'abc' is not a number");
    EXPECT_EQ(ValueOf(e).bytes, before.bytes);
    EXPECT_EQ(e.Received(), before.received);
}

TEST_F(FieldEdits, BlanksAloneMarkAFieldButAreNoChangeToApply) {
    Element& company = At(id::kCompanyName);
    StoreText(company, "ACME");
    const std::string padded = " ACME ";
    EXPECT_EQ(CheckEditExit(company, padded).outcome, Outcome::kAccepted);
    const std::vector<FieldState> onlyBlanks{Edit(id::kCompanyName, padded)};
    EXPECT_FALSE(FirstChange(*head_, 0, onlyBlanks));

    // With a real change beside it, the padded text goes into its element as typed.
    const std::vector<FieldState> withChange{Edit(id::kCompanyName, padded),
                                             Edit(id::kVehicleId, "TRK9")};
    EXPECT_EQ(FirstChange(*head_, 0, withChange), id::kVehicleId);
    const PageWrite write = BuildPageWrite(*head_, 0, withChange);
    ASSERT_EQ(write.tasks.size(), 1u);
    EXPECT_EQ(company.RawText().substr(0, 6), padded);
    EXPECT_EQ(Trim(DisplayText(At(id::kVehicleId))), "TRK9");
}

TEST_F(FieldEdits, AListWithoutTheElementsValueCountsAsEqualUntilAnItemIsPicked) {
    Element& units = At(id::kUnits);
    const std::vector<std::string> items{"Other A", "Other B"};
    EXPECT_FALSE(ListDiffers(units, items, -1));
    EXPECT_TRUE(ListDiffers(units, items, 0));
    const std::vector<std::string> withValue{"Other A", Trim(DisplayText(units))};
    EXPECT_FALSE(ListDiffers(units, withValue, 1));
    EXPECT_TRUE(ListDiffers(units, withValue, 0));
}

// Company name, vehicle identification and the number of compartments share one block record:
// one element carries them all.
// A new number of compartments brings the full read behind the write.
TEST_F(FieldEdits, OneElementPerRecordAndAFullReadAfterANewCompartmentCount) {
    Element& count = At(id::kNumberOfCompartments);
    std::vector<std::string> counts;
    for (const Choice& c : count.Choices()->Choices())
        if (c.offered) counts.push_back(Trim(c.text));
    const std::string current = Trim(DisplayText(count));
    const auto other = std::find_if(counts.begin(), counts.end(),
                                    [&](const std::string& c) { return c != current; });
    ASSERT_NE(other, counts.end());
    const std::vector<FieldState> fields{
        Edit(id::kCompanyName, "NEWCO"), Edit(id::kVehicleId, "V42"),
        List(id::kNumberOfCompartments, counts, static_cast<int>(other - counts.begin())),
        Edit(id::kSamples, "7")};

    const PageWrite write = BuildPageWrite(*head_, 0, fields);
    ASSERT_EQ(write.tasks.size(), 2u);
    EXPECT_EQ(write.tasks[0].kind, TaskKind::kWrite);
    EXPECT_EQ(Refs(*write.tasks[0].elements),
              (std::vector<Ref>{{id::kCompanyName, 0, 0}, {id::kSamples, 0, 0}}));
    EXPECT_EQ(write.tasks[1].kind, TaskKind::kRead);
    EXPECT_GT(write.tasks[1].elements->Size(), 10u);
    EXPECT_TRUE(write.compartmentsChanged);
    EXPECT_EQ(Trim(DisplayText(count)), *other);
    EXPECT_EQ(write.before.size(), 4u);

    // The values as they were come back when the write fails.
    for (const ElementValue& v : write.before) Restore(v);
    EXPECT_EQ(Trim(DisplayText(count)), current);
}

TEST_F(FieldEdits, ARefusedValueStopsTheApplyBeforeAnythingIsSet) {
    const std::string company = DisplayText(At(id::kCompanyName));
    const std::vector<FieldState> fields{Edit(id::kCompanyName, "NEWCO"), Edit(id::kSamples, "x")};
    const PageWrite write = BuildPageWrite(*head_, 0, fields);
    EXPECT_TRUE(write.tasks.empty());
    EXPECT_EQ(write.refusedIdentifier, id::kSamples);
    EXPECT_EQ(FirstLine(write.refusal), InvalidCharactersMessage("x", "0123456789"));
    EXPECT_EQ(DisplayText(At(id::kCompanyName)), company);
}

TEST_F(FieldEdits, DisabledFieldsAndAbsentElementsHoldNoChange) {
    FieldState disabled = Edit(id::kCompanyName, "NEWCO");
    disabled.enabled = false;
    const std::vector<FieldState> fields{disabled, Edit(id::kCompartmentHeight, "900")};
    // Height has no element on the System Data page.
    EXPECT_FALSE(FirstChange(*head_, 0, fields));
    // Applying for another change still takes a disabled field's text, as every field is set.
    const std::vector<FieldState> withChange{disabled, Edit(id::kVehicleId, "V42")};
    const PageWrite write = BuildPageWrite(*head_, 0, withChange);
    ASSERT_EQ(write.tasks.size(), 1u);
    EXPECT_EQ(Trim(DisplayText(At(id::kCompanyName))), "NEWCO");
}

}  // namespace
}  // namespace tvx::test
