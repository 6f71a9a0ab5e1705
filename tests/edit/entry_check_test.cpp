// The one check of a value the user gives: page fields, grid cells and the command line.
#include "edit/entry_check.h"

#include <gtest/gtest.h>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "test_catalogue.h"

namespace tvx {
namespace {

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
