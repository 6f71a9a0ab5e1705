// A load queued before anything was read, as the window allows as soon as the link is up: a
// record is written whole, so the controller must be read first, or every value the file leaves
// out of a record, or gives a value its rule refuses, would reach the controller as blanks.
#include <gtest/gtest.h>

#include <string>

#include "data/element_ids.h"
#include "sim_load_fixture.h"

namespace tvx {
namespace {

const std::string kCompartment1 = "-------- START OF DATA COMPARTMENT - 1";

class UnreadCatalogueLoadTest : public test::SimLoadTest {};

TEST_F(UnreadCatalogueLoadTest, ReadsTheControllerFirstAndWritesNoByteNobodyGave) {
    // Compartment 1's height is refused by its range rule (at least 500 mm), so its record
    // carries the controller's own height; the company name does change.
    std::string file = test::WithLastField(saved_, kCompartment1, "C/HEIGHT", "400");
    file = test::WithLastField(file, "", "CO. NAME", "FRESH START");
    ASSERT_NE(file, saved_);
    Reconnect();
    ASSERT_FALSE(WithCatalogue(
        [](ElementHead& h) { return h.Find(id::kCompartmentHeight, '1')->Received(); }));

    const test::Told told = Load(WriteFile("unread.tvx", file), file);
    EXPECT_FALSE(told.done);
    EXPECT_NE(told.why.find("values not taken: C/HEIGHT"), std::string::npos) << told.why;
    EXPECT_EQ(told.why.find("CO. NAME"), std::string::npos) << told.why;

    // At the controller, byte for byte: only the company name changed.
    test::ControllerSettings expected = original_;
    const auto name = std::make_tuple(int{id::kCompanyName}, 0, 0, 0);
    ASSERT_EQ(expected.count(name), 1u);
    expected[name] = controller_->ElementBytes(id::kCompanyName, 0);
    EXPECT_EQ(controller_->ElementText(id::kCompanyName, 0).substr(0, 11), "FRESH START");
    EXPECT_EQ(test::SettingsOf(*controller_), expected);
}

}  // namespace
}  // namespace tvx
