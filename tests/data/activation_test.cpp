/*
 * Checks how a version text is parsed and how activating the built catalogue with that version
 * decides which elements are present and which choices are offered. It also checks how labels
 * follow the units setting and how the sensor generation follows a serial number. Activated builds
 * a fresh catalogue, writes the version into its software-version element and activates it, so
 * each call works on its own catalogue. Offered and Present read the outcome back by identifier
 * and component.
 */
#include "data/activation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/sensor_generation.h"
#include "data/value_codec.h"

namespace tvx {
namespace {

std::unique_ptr<ElementHead> Activated(const std::string& version) {
    auto head = BuildCatalogue();
    // Activation reads the version back from this element, so it must be written first.
    StoreText(*head->Find(id::kSoftwareVersion, 0), version);
    const ActivationResult r = ActivateCatalogue(*head);
    EXPECT_TRUE(r.versionFound);
    EXPECT_EQ(r.softwareVersionText, version);
    return head;
}

std::vector<std::string> Offered(const ElementHead& head, std::uint8_t identifier) {
    std::vector<std::string> out;
    // Only choices flagged offered count; the rest stay in the list.
    for (const Choice& c : head.Find(identifier, 0)->Choices()->Choices()) {
        if (c.offered) out.push_back(c.text);
    }
    return out;
}

bool Present(const ElementHead& head, std::uint8_t identifier, std::uint8_t comp = 0) {
    const Element* e = head.Find(identifier, comp);
    // A missing element counts as absent rather than failing.
    return e != nullptr && e->Present();
}

TEST(SoftwareVersion, ReadsFamilyReleaseAndRevision) {
    struct Case {
        const char* text;
        int family, release, revision;
    } cases[] = {
        {"13.01.02", 13, 1, 2}, {"01.00.12", 1, 0, 12},  {"11.02.05", 11, 2, 5},
        {"02.xx.00", 2, -1, 0}, {"AB.01.02", -1, 1, 10}, {"07.03.01", -1, 3, 10},
        {"", -1, -1, 10},       {"13.01", 13, 1, -1},
    };
    // "AB" and "07" both give family -1, and in both cases revision reads 10 whatever the text;
    // the empty text also gives 10, while "13.01" gives -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SoftwareVersion v = ParseSoftwareVersion(c.text);
        EXPECT_EQ(v.family, c.family);
        EXPECT_EQ(v.release, c.release);
        EXPECT_EQ(v.revision, c.revision);
    }
}

TEST(Activation, Family1OffersLitresAndTheSmallPrinters) {
    auto head = Activated("01.00.12");
    EXPECT_EQ(Offered(*head, id::kUnits), std::vector<std::string>{"Litres [L]"});
    EXPECT_EQ(Offered(*head, id::kPrinterType), (std::vector<std::string>{"NONE", "TM-295"}));
    EXPECT_TRUE(Present(*head, id::kRecoveries, '4'));
    EXPECT_TRUE(Present(*head, id::kLevelTable, '9'));
    EXPECT_TRUE(head->Find(id::kLevelTable, '9', 2, 200)->Present());
    EXPECT_FALSE(Present(*head, id::kProductList));
    EXPECT_FALSE(Present(*head, id::kHistory));
    EXPECT_FALSE(Present(*head, id::kNumberOfCopies));
    EXPECT_FALSE(Present(*head, 46));
    // The element count after activation; 11.02.05 gives 8276 and 11.02.04 gives the same 8268 as
    // here.
    EXPECT_EQ(head->Count(), 8268);

    // At revision 11 of family 1, component '1' of recoveries is absent.
    EXPECT_FALSE(Present(*Activated("01.00.11"), id::kRecoveries, '1'));
}

TEST(Activation, Family2LacksLitresOnlyInRelease0) {
    EXPECT_EQ(Offered(*Activated("02.00.00"), id::kUnits),
              std::vector<std::string>{"Millimetres [mm]"});
    // Family 2 release 3 offers both units, while release 0 offers millimetres alone.
    EXPECT_EQ(Offered(*Activated("02.03.00"), id::kUnits),
              (std::vector<std::string>{"Litres [L]", "Millimetres [mm]"}));
}

TEST(Activation, Family11AddsMillimetreSealingMarginsThatAreNotSaved) {
    auto head = Activated("11.02.05");
    EXPECT_TRUE(Present(*head, 46));
    EXPECT_TRUE(Present(*head, 54));
    const auto counts = Offered(*head, id::kNumberOfCompartments);
    EXPECT_EQ(counts.size(), 8u);
    EXPECT_EQ(counts.back(), "8");
    EXPECT_EQ(head->Count(), 8276);
    for (int i = 0; i < 8; ++i) {
        const Element* m = head->Find(static_cast<std::uint8_t>(id::kSealingMarginFirst + i), 0);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->Present());
        EXPECT_EQ(m->Label(), "Sealing Margin " + std::to_string(i + 1) + " [mm]");
        EXPECT_EQ(m->OrderNumber(), 0);
        // The offsets run 0, 3, … 21, three apart, and order number 0 is what this test takes as
        // not saved.
        EXPECT_EQ(m->Offset(), 3 * i);
    }
    EXPECT_EQ(Activated("11.02.04")->Count(), 8268);
}

TEST(Activation, Family13CarriesTheProductListHistoryAndLitreSealingMargins) {
    auto head = Activated("13.01.01");
    EXPECT_TRUE(Present(*head, id::kProductList));
    EXPECT_TRUE(head->Find(id::kProductList, 0, 3, 20)->Present());
    // Elements 77 through 84 are present, and 85 is not.
    for (int p = 77; p <= 84; ++p) EXPECT_TRUE(Present(*head, static_cast<std::uint8_t>(p)));
    EXPECT_FALSE(Present(*head, 85));
    EXPECT_TRUE(Present(*head, id::kHistory));
    EXPECT_TRUE(head->Find(id::kHistory, 0, 1, 2006)->Present());
    EXPECT_TRUE(Present(*head, id::kEraseHistory));
    EXPECT_TRUE(Present(*head, id::kNumberOfCopies));
    EXPECT_FALSE(Present(*head, 88));
    EXPECT_FALSE(Present(*head, 95));
    const Element* m8 = head->Find(id::kSealingMarginLast, 0);
    EXPECT_EQ(m8->Label(), "Sealing Margin 8 [L]");
    EXPECT_EQ(m8->OrderNumber(), 42);
    // The last sealing margin carries the highest order number, 42.
    EXPECT_EQ(head->HighestOrderNumber(), 42);

    // Element 88 appears at revision 2, and history needs revision 1.
    EXPECT_TRUE(Present(*Activated("13.01.02"), 88));
    EXPECT_FALSE(Present(*Activated("13.01.00"), id::kHistory));
}

TEST(Activation, AnUnknownFamilyGetsEverything) {
    auto head = Activated("AB.CD.EF");
    for (int i : {14, 55, 86, 87, 88, 95, 66, 73}) {
        EXPECT_TRUE(Present(*head, static_cast<std::uint8_t>(i))) << i;
    }
}

TEST(Activation, RunsWithoutAVersionElementAndSaysSo) {
    ElementHead empty;
    // An empty head has no version element; activation reports that and adds no elements.
    const ActivationResult r = ActivateCatalogue(empty);
    EXPECT_FALSE(r.versionFound);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(Relabelling, LabelsFollowTheUnits) {
    auto head = BuildCatalogue();
    Element* units = head->Find(id::kUnits, 0);
    // 'X' is not a units code here, yet it gives the same litre labels as 'L'.
    units->Data()[0] = 'X';
    RelabelByUnits(*head);
    EXPECT_EQ(head->Find(0, '1')->Label(), "Volume (L)");
    EXPECT_EQ(head->Find(74, '1')->Label(), "Corrected Level (L)");

    units->Data()[0] = 'M';
    RelabelByUnits(*head);
    EXPECT_EQ(head->Find(0, '3')->Label(), "Level (mm)");
    EXPECT_EQ(head->Find(38, '3')->Label(), "L2(MAX+) [mm]");
    // The string is split after \xB0 so the hex escape ends there; written as \xB0C, the C would
    // join the escape.
    EXPECT_EQ(head->Find(74, '9')->Label(),
              "Corrected Level (mm @ 15\xB0"
              "C)");
    // Only Label follows the units; FileKey keeps the litre text.
    EXPECT_EQ(head->Find(38, '3')->FileKey(), "L2(MAX+) [L]");

    units->Data()[0] = 'L';
    RelabelByUnits(*head);
    EXPECT_EQ(head->Find(0, '3')->Label(), "Volume (L)");
    EXPECT_EQ(head->Find(75, '2')->Label(), "Uncorrected Volume (L)");
    EXPECT_EQ(head->Find(74, '2')->Label(),
              "Corrected Volume (L @ 15\xB0"
              "C)");
}

TEST(SensorGeneration, FollowsTheSerialNumbersFirstCharacter) {
    auto head = BuildCatalogue();
    struct Case {
        std::string serial;
        bool old;
    } cases[] = {{"123456789", true},
                 {"C23456789", true},
                 {"D23456789", false},
                 {"Z23456789", false},
                 {"         ", true},
                 {"\xC4"
                  "2345678",
                  true}};
    for (const Case& c : cases) {
        StoreText(*head->Find(id::kSerialNumber, '2'), c.serial);
        EXPECT_EQ(IsOldSensorGeneration(*head, '2'), c.old) << c.serial;
    }
}

TEST(SensorGeneration, DielectricChoicesFollowTheGeneration) {
    auto head = BuildCatalogue();
    Element* d = head->Find(id::kDielectricConstant, '1');
    d->Data()[0] = 1;
    // With data value 1, old gives "3-10" and new gives "1.7-3"; the call returns 1 for component
    // '1' and -1 for component 0.
    EXPECT_EQ(SetDielectricChoices(*head, true, '1'), 1);
    EXPECT_EQ(DisplayText(*d), "3-10");
    EXPECT_EQ(SetDielectricChoices(*head, false, '1'), 1);
    EXPECT_EQ(DisplayText(*d), "1.7-3");
    EXPECT_EQ(d->Choices()->Choices().size(), 4u);
    EXPECT_EQ(SetDielectricChoices(*head, false, 0), -1);
}

}  // namespace
}  // namespace tvx
