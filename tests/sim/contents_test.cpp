/*
 * Checks what a freshly built simulated controller holds for a given software version, compartment
 * count and seed, and that its live readings change as simulated time passes. A parameterised
 * suite pairs each version string with the features that family should carry, and checks table
 * rows and element texts against them. A second parameterised test activates the program's own
 * catalogue for that version and queries every present, non-command block. Further tests cover
 * fitted sensors per compartment, the ordering of warning levels, determinism by seed, and clock,
 * level, wetleg and gantry readings after time is advanced.
 */
#include <gtest/gtest.h>

#include <set>

#include "data/activation.h"
#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "pc_end.h"

namespace tvx::sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every controller built here is unpaced; the compartment count and seed default to 4 and 1.
SimController Make(const std::string& version, int compartments = 4, std::uint32_t seed = 1) {
    SimConfig c;
    c.paced = false;
    c.version = version;
    c.compartments = compartments;
    c.seed = seed;
    return SimController(c);
}

// Also true for an empty string, because find_first_not_of then returns npos.
bool AllSpaces(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// What each software family carries, as the program's activation sees it.
struct Family {
    const char* version;
    // True when the product list (block 19) has rows.
    bool products;
    // True when the history (block 31) has entries.
    bool history;
    bool sealingMargins;
    bool wetlegs;
    // The one-character text expected in the units element.
    char units;
};

class FamilyContents : public ::testing::TestWithParam<Family> {};

TEST_P(FamilyContents, MatchWhatTheFamilyCarries) {
    const Family f = GetParam();
    SimController sim = Make(f.version);
    EXPECT_EQ(sim.RowsInUse(19, 0) > 0, f.products);
    EXPECT_EQ(sim.RowsInUse(31, 0) > 0, f.history);
    EXPECT_EQ(!AllSpaces(sim.ElementText(id::kProductOfCompartment1, 0)), f.products);
    const std::string margin = sim.ElementText(id::kSealingMarginFirst, 0);
    // An empty margin text counts as absent, just like an all-space one.
    EXPECT_EQ(!margin.empty() && !AllSpaces(margin), f.sealingMargins);
    // Non-blank text in element 46 is what this test takes as wetleg presence.
    EXPECT_EQ(!AllSpaces(sim.ElementText(46, 0)), f.wetlegs);
    EXPECT_EQ(sim.ElementText(id::kUnits, 0), std::string(1, f.units));
    // The product of compartment 9 exists in no family.
    EXPECT_TRUE(AllSpaces(sim.ElementText(85, 0)));
}

// Whatever the program's activation marks present for a version, the controller of that version
// answers: a read of every block the program knows never waits for a time-out.
TEST_P(FamilyContents, EveryBlockThePcReadsIsAnswered) {
    SimController sim = Make(GetParam().version);
    PcEnd pc(sim);
    pc.EnterMode();
    auto head = BuildCatalogue();
    std::string version = GetParam().version;
    // The version is padded (or cut) to the 8 bytes of the element before activation, so
    // activation decides presence from this version.
    version.resize(8, ' ');
    head->Find(id::kSoftwareVersion, 0)
        ->CopyRawBytes(reinterpret_cast<const std::uint8_t*>(version.data()), 8);
    ActivateCatalogue(*head);
    std::set<std::pair<int, std::uint8_t>> asked;
    for (const Element* e : head->Elements()) {
        // Absent elements and commands are never read.
        if (!e->Present() || e->Class() == cls::kCommand) continue;
        // Many elements share a block, and insert().second is false on a repeat, so each
        // block/compartment pair is queried once.
        if (!asked.insert({e->Block(), e->Compartment()}).second) continue;
        const auto frames = pc.Exchange(QueryFrame(e->Block(), e->Compartment()));
        ASSERT_FALSE(frames.empty())
            << "block " << int(e->Block()) << " compartment " << int(e->Compartment());
        // The first answer frame must carry the block and compartment that were asked for.
        EXPECT_EQ(frames[0][4], e->Block());
        EXPECT_EQ(frames[0][5], e->Compartment());
    }
    // Guards that the loop really covered the catalogue, with more than 100 distinct pairs.
    EXPECT_GT(asked.size(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Versions, FamilyContents,
                         ::testing::Values(Family{"01.00.12", false, false, false, false, 'L'},
                                           Family{"02.00.00", false, false, false, false, 'M'},
                                           Family{"02.03.00", false, false, false, false, 'L'},
                                           Family{"11.02.05", false, false, true, true, 'L'},
                                           Family{"11.02.04", false, false, false, true, 'L'},
                                           Family{"13.01.00", true, false, true, true, 'L'},
                                           Family{"13.01.02", true, true, true, true, 'L'},
                                           Family{"XX.00.00", true, true, true, true, 'L'}));

TEST(Contents, SensorsOfBothGenerationsAreFittedToTheCompartmentsInUse) {
    SimController sim = Make("13.01.02", 5);
    int oldGen = 0, newGen = 0;
    for (std::uint8_t c = '1'; c <= '5'; ++c) {
        const std::string serial = sim.ElementText(id::kSerialNumber, c);
        ASSERT_EQ(serial.size(), 9u);
        (serial[0] < 'D' ? oldGen : newGen) += 1;
        EXPECT_GT(sim.RowsInUse(11, c), 0);
        EXPECT_GT(sim.RowsInUse(7, c), 0);
    }
    EXPECT_GT(oldGen, 0);
    EXPECT_GT(newGen, 0);
    // Compartments 6 to 9 lie beyond the five in use, so they have a blank serial and no
    // level-table rows.
    for (std::uint8_t c = '6'; c <= '9'; ++c) {
        EXPECT_TRUE(AllSpaces(sim.ElementText(id::kSerialNumber, c))) << "no sensor in " << c;
        EXPECT_EQ(sim.RowsInUse(11, c), 0);
    }
    EXPECT_EQ(sim.ElementText(id::kNumberOfCompartments, 0), "5");
}

TEST(Contents, WarningLevelsFallFromL2ToL6) {
    SimController sim = Make("13.01.02");
    // Each warning level of compartment '1' must exceed the next id's, so L2 > L3 > … > L6.
    for (int id = id::kWarningLevelFirst; id < id::kWarningLevelLast; ++id) {
        EXPECT_GT(*sim.ElementReal(static_cast<std::uint8_t>(id), '1'),
                  *sim.ElementReal(static_cast<std::uint8_t>(id + 1), '1'));
    }
}

TEST(Contents, TheSeedDecides) {
    SimController a = Make("13.01.02", 9, 42), b = Make("13.01.02", 9, 42),
                  c = Make("13.01.02", 9, 43);
    // Collects payloads of a fixed set of blocks for compartments 0, '1' and '7', plus every
    // block-11 row of compartment '3'.
    auto everything = [](const SimController& s) {
        Bytes all;
        for (int blk : {3, 4, 6, 9, 13, 28}) {
            for (std::uint8_t comp : {std::uint8_t{0}, std::uint8_t{'1'}, std::uint8_t{'7'}}) {
                const Bytes p = s.Payload(blk, comp);
                all.insert(all.end(), p.begin(), p.end());
            }
        }
        for (int r = 1; r <= s.RowsInUse(11, '3'); ++r) {
            const Bytes p = s.Payload(11, '3', r);
            all.insert(all.end(), p.begin(), p.end());
        }
        return all;
    };
    EXPECT_EQ(everything(a), everything(b));
    // Seed 43 must change at least one collected byte.
    EXPECT_NE(everything(a), everything(c));
}

TEST(LiveReadings, LevelsMoveAndTheClockRuns) {
    SimController sim = Make("13.01.02");
    PcEnd pc(sim);
    pc.EnterMode();
    const Bytes volume = PayloadOf(pc.Exchange(QueryFrame(0, '1')).at(0));
    const Bytes raw = PayloadOf(pc.Exchange(QueryFrame(10, '1')).at(0));
    const Bytes clock = PayloadOf(pc.Exchange(QueryFrame(2, 0)).at(0));
    // Advancing 90'000 ms moves the clock by 90 s: 08:00:01 becomes 08:01:31.
    pc.Advance(90'000);
    EXPECT_NE(PayloadOf(pc.Exchange(QueryFrame(0, '1')).at(0)), volume);
    EXPECT_NE(RealAt(PayloadOf(pc.Exchange(QueryFrame(10, '1')).at(0)), 0), RealAt(raw, 0));
    const Bytes later = PayloadOf(pc.Exchange(QueryFrame(2, 0)).at(0));
    // The first seven characters are checked only before the advance; the last six hold the time.
    EXPECT_EQ(std::string(clock.begin(), clock.begin() + 7), "1403260");
    EXPECT_EQ(std::string(clock.begin() + 7, clock.end()), "080001");
    EXPECT_EQ(std::string(later.begin() + 7, later.end()), "080131");
}

TEST(LiveReadings, WetlegAndGantryStatesChangeNowAndThen) {
    SimController sim = Make("13.01.02");
    PcEnd pc(sim);
    std::set<Bytes> seen;
    // Sixty reads 20 s apart cover 20 simulated minutes, and at least two distinct states must
    // show up.
    for (int i = 0; i < 60; ++i) {
        seen.insert(PayloadOf(pc.Exchange(QueryFrame(15, 0)).at(0)));
        pc.Advance(20'000);
    }
    EXPECT_GT(seen.size(), 1u);
    for (const Bytes& s : seen) {
        for (int leg = 0; leg < 8; ++leg)
            EXPECT_NE(std::string("Dw?").find(s[leg]), std::string::npos);
        EXPECT_LE(s[8], 2);
    }
}

}  // namespace
}  // namespace tvx::sim::test
