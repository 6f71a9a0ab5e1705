/*
 * Tests the optional filling model. It covers a compartment shape made of a cylinder with rounded
 * ends, the shape's volume and inverse level functions, and a simulated surface that settles to
 * the shape's level with bounded noise. It also covers the text lines that add or empty litres, a
 * control file read line by line, and the command-line options that switch the model on. The model
 * attaches to one compartment through SimConfig::filling, and its effect shows in the raw level
 * readings of block 10. Compartments and controllers without the model must read exactly as
 * before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "pc_end.h"
#include "sim/fill_control.h"
#include "sim/filling_model.h"
#include "sim/sim_options.h"
#include "support/temp_folder.h"

namespace tvx::sim::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRawLevelBlock = 10;

TEST(FillingShape, VolumeFollowsTheCylinderAndItsEnds) {
    const FillingShape s;  // 1600 mm across, 2000 mm long, ends 300 mm deep
    const double r = 800.0;
    // Cylinder πr²L plus two ends that together form an ellipsoid, 4/3·π·r²·d, divided by 1e6 to
    // turn mm³ into litres. For r = 800, L = 2000 and d = 300, that is about 4021.2 + 804.2 ≈
    // 4825.5 L.
    const double full = (kPi * r * r * 2000.0 + 4.0 / 3.0 * kPi * r * r * 300.0) / 1e6;
    EXPECT_NEAR(ShapeCapacityLitres(s), full, 1e-6);
    // Half the height, 800 mm, holds half the volume by symmetry.
    EXPECT_NEAR(ShapeVolumeLitres(s, 800.0), full / 2.0, 1e-6);
    EXPECT_EQ(ShapeVolumeLitres(s, 0.0), 0.0);
    // A level above the 1600 mm height clamps to capacity.
    EXPECT_EQ(ShapeVolumeLitres(s, 5000.0), ShapeCapacityLitres(s));
    // The bend a table must follow: the bottom tenth of the height holds far less than a tenth.
    EXPECT_LT(ShapeVolumeLitres(s, 160.0), 0.06 * full);
    for (double litres : {1.0, 250.0, 2412.0, 4800.0}) {
        // ShapeLevelMm inverts ShapeVolumeLitres to within 1e-6 L, even close to capacity.
        EXPECT_NEAR(ShapeVolumeLitres(s, ShapeLevelMm(s, litres)), litres, 1e-6) << litres;
    }
}

SimConfig FillingConfigFor(std::uint8_t compartment) {
    SimConfig c;
    c.paced = false;
    // Engaging the optional is what switches the model on for the chosen compartment.
    c.filling = FillingConfig{};
    c.filling->compartment = compartment;
    return c;
}

double RawLevel(PcEnd& pc, std::uint8_t compartment) {
    const auto frames = pc.Exchange(QueryFrame(kRawLevelBlock, compartment));
    EXPECT_EQ(frames.size(), 1u);
    // Returns -1 when no frame came back, after the EXPECT above has already failed.
    return frames.empty() ? -1.0 : RealAt(PayloadOf(frames.front()), 0);
}

TEST(FillingModel, LevelSettlesOnTheShapesCurveWithNoiseOnly) {
    SimController sim(FillingConfigFor('2'));
    PcEnd pc(sim);
    pc.EnterMode();
    // An empty compartment reads near 0, within the noise plus a margin.
    EXPECT_NEAR(RawLevel(pc, '2'), 0.0, 0.35);

    const FillingShape shape;
    ASSERT_TRUE(sim.AddFilling(1000.0, pc.Now()));
    pc.Advance(300);
    const double early = RawLevel(pc, '2');
    pc.Advance(30000);
    const double settled = RawLevel(pc, '2');
    const double truth = ShapeLevelMm(shape, 1000.0);
    // 300 ms after adding 1000 L, the reading is still more than 20 mm below the true level; after
    // a further 30 s it sits within 0.35 mm.
    EXPECT_LT(early, truth - 20.0) << "the surface needs time to rise";
    EXPECT_NEAR(settled, truth, 0.3 + 0.05);

    // Readings of a settled surface spread by the noise, never more.
    double lo = settled, hi = settled;
    for (int i = 0; i < 40; ++i) {
        pc.Advance(250);
        const double r = RawLevel(pc, '2');
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_GT(hi - lo, 0.05);
    // Both bounds fit noise within ±0.3 mm: the spread must be positive, and may reach 0.6 mm plus
    // 0.1 of slack.
    EXPECT_LE(hi - lo, 0.6 + 0.1);

    ASSERT_TRUE(sim.AddFilling(1e9, pc.Now()));
    // An absurd amount stops at capacity rather than overflowing.
    EXPECT_DOUBLE_EQ(*sim.FilledLitres(), ShapeCapacityLitres(shape)) << "no overflow";
    ASSERT_TRUE(sim.EmptyFilling(pc.Now()));
    pc.Advance(60000);
    // After emptying, 60 s are enough for the surface to fall back to zero.
    EXPECT_NEAR(RawLevel(pc, '2'), 0.0, 0.35);
}

TEST(FillingModel, OtherCompartmentsAndControllersWithoutItMoveAsBefore) {
    SimConfig plain;
    plain.paced = false;
    SimController without(plain);
    SimController with(FillingConfigFor('2'));
    // Without a filling config, AddFilling fails and FilledLitres gives an empty optional.
    EXPECT_FALSE(without.AddFilling(100.0, 0));
    EXPECT_FALSE(without.FilledLitres());
    PcEnd a(without), b(with);
    a.EnterMode();
    b.EnterMode();
    for (int step = 0; step < 5; ++step) {
        a.Advance(7000);
        b.Advance(7000);
        // Over five 7 s steps, compartments '1' and '3' must read the same frames byte for byte,
        // whether or not the model runs on '2'.
        for (std::uint8_t c : {'1', '3'}) {
            EXPECT_EQ(a.Exchange(QueryFrame(kRawLevelBlock, c)),
                      b.Exchange(QueryFrame(kRawLevelBlock, c)));
        }
    }
}

TEST(FillControl, LinesAreCommandsOrNamedAsWrong) {
    struct Case {
        const char* line;
        bool command;
        bool error;
        FillCommand::Kind kind;
        double litres;
    };
    // Accepted: a decimal comma, leading spaces, a trailing carriage return and negative litres.
    // Blank and '#' lines are neither command nor error. Rejected: a missing number, trailing
    // words, nan and an unknown verb.
    const Case cases[] = {
        {"add 100", true, false, FillCommand::Kind::kAdd, 100.0},
        {"  add 12,5\r", true, false, FillCommand::Kind::kAdd, 12.5},
        {"add -40.25", true, false, FillCommand::Kind::kAdd, -40.25},
        {"empty", true, false, FillCommand::Kind::kEmpty, 0.0},
        {"", false, false, FillCommand::Kind::kAdd, 0},
        {"# a comment", false, false, FillCommand::Kind::kAdd, 0},
        {"add", false, true, FillCommand::Kind::kAdd, 0},
        {"add 10 litres", false, true, FillCommand::Kind::kAdd, 0},
        {"add nan", false, true, FillCommand::Kind::kAdd, 0},
        {"fill 100", false, true, FillCommand::Kind::kAdd, 0},
    };
    for (const Case& c : cases) {
        const ParsedFillLine p = ParseFillLine(c.line);
        EXPECT_EQ(p.command.has_value(), c.command) << c.line;
        EXPECT_EQ(!p.error.empty(), c.error) << c.line;
        if (p.command) {
            EXPECT_EQ(p.command->kind, c.kind) << c.line;
            EXPECT_EQ(p.command->litres, c.litres) << c.line;
        }
    }
}

TEST(FillControl, OnlyCompleteLinesWrittenAfterTheStartAreRead) {
    tvx::test::TempFolder folder;
    const std::string path = (folder / "fill").string();
    // A line written before Open is never returned, so reading starts after the file's existing
    // content.
    std::ofstream(path) << "add 999\n";
    FillControlFile control;
    std::string error;
    ASSERT_TRUE(control.Open(path, error)) << error;
    std::ofstream out(path, std::ios::app);
    // The incomplete "add 2" is held back until a later newline completes it as "add 20".
    out << "add 100\nadd 2" << std::flush;
    EXPECT_EQ(control.Poll(), std::vector<std::string>{"add 100"});
    out << "0\nempty\n" << std::flush;
    EXPECT_EQ(control.Poll(), (std::vector<std::string>{"add 20", "empty"}));
    // With nothing new in the file, Poll returns an empty list.
    EXPECT_TRUE(control.Poll().empty());
}

TEST(FillingOptions, AnyFillOptionSwitchesTheModelOn) {
    const ParsedOptions p =
        ParseSimOptions({"--link", "/tmp/x", "--compartments", "3", "--fill-compartment", "3",
                         "--fill-shape", "2000,3500.5,0", "--fill-control=/tmp/ctl"});
    ASSERT_TRUE(p.options) << p.error;
    ASSERT_TRUE(p.options->config.filling);
    EXPECT_EQ(p.options->config.filling->compartment, '3');
    EXPECT_EQ(p.options->config.filling->shape, (FillingShape{2000.0, 3500.5, 0.0}));
    EXPECT_EQ(p.options->fillControlPath, "/tmp/ctl");
    // Without any fill option, the filling config stays disengaged.
    EXPECT_FALSE(ParseSimOptions({"--link", "/tmp/x"}).options->config.filling);
    // Each of these fails as a whole: compartment 5 here, a shape with two numbers, a shape with
    // 50 as its first number, an empty shape field, and an empty control path.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--link", "/tmp/x", "--fill-compartment", "5"},
          std::vector<std::string>{"--link", "/tmp/x", "--fill-shape", "1600,2000"},
          std::vector<std::string>{"--link", "/tmp/x", "--fill-shape", "50,2000,300"},
          std::vector<std::string>{"--link", "/tmp/x", "--fill-shape", "1600,,300"},
          std::vector<std::string>{"--link", "/tmp/x", "--fill-control", ""}}) {
        EXPECT_FALSE(ParseSimOptions(bad).options) << bad[2] << " " << bad[3];
    }
}

}  // namespace
}  // namespace tvx::sim::test
