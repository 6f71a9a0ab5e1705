// Calibration files between tarnovexa-cli and tarnovexa-sim on a pseudo-terminal: read into a
// file, compare, load, read again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "cli_sim_fixture.h"

namespace tvx::e2e {
namespace {

class CalibrationCliTest : public CliSimTest {
  protected:
    std::string In(const std::string& name) const { return folder_.Path() + "/" + name; }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The value of the first line with the key after `section`, replaced.
    static std::string WithValue(std::string file, const std::string& section,
                                 const std::string& key, const std::string& value) {
        const std::size_t line = file.find("\r\n" + key, file.find(section));
        EXPECT_NE(line, std::string::npos) << key;
        const std::size_t tab = file.find('\t', line);
        return file.replace(tab + 1, file.find("\r\n", tab) - tab - 1, value);
    }
};

const std::string kCompartment1 = "-------- START OF DATA COMPARTMENT - 1 -----";

TEST_F(CalibrationCliTest, ChangedFileLoadedAndReadBackIsTheChangedFile) {
    StartSim({"--compartments", "2", "--no-pacing", "--seed", "5"});
    const ProgramResult read = Cli({"read", "--port", link_, "-o", In("a.tvx")});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_TRUE(read.out.empty());
    const std::string original = Contents(In("a.tvx"));
    ASSERT_EQ(original.rfind("-------- TARNOVEXA ", 0), 0u);

    std::string changed = WithValue(original, "", "CO. NAME", "NEW OWNER 7    ");
    changed = WithValue(changed, kCompartment1, "L3 [L]", "4321");
    Write(In("changed.tvx"), changed);

    const ProgramResult before = Cli({"diff", "--port", link_, In("changed.tvx")});
    EXPECT_EQ(before.exitCode, 1) << before.err;
    const std::vector<std::string> lines = Lines(before.out);
    ASSERT_EQ(lines.size(), 2u) << before.out;
    EXPECT_EQ(lines[0].substr(0, 11), "0\tCO. NAME\t");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 11), "NEW OWNER 7");
    EXPECT_EQ(lines[1].substr(0, 9), "1\tL3 [L]\t");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 5), "\t4321");

    // L3 = 4321 stands below SFL: the load is asked to go on all the same.
    const ProgramResult load = Cli({"load", "--port", link_, "--force", In("changed.tvx")});
    ASSERT_EQ(load.exitCode, 0) << load.err;

    const ProgramResult after = Cli({"diff", "--port", link_, In("changed.tvx")});
    EXPECT_EQ(after.exitCode, 0) << after.out << after.err;
    EXPECT_TRUE(after.out.empty());

    // Read into the first file again: the changed values come back, the old file is the backup.
    const ProgramResult again = Cli({"read", "--port", link_, "-o", In("a.tvx")});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(Contents(In("a.tvx")), changed);
    EXPECT_EQ(Contents(In("a.BAK")), original);
}

// A file whose warning levels are out of order is not loaded: the controller keeps its values,
// and the reason names both levels. --force loads it.
TEST_F(CalibrationCliTest, WarningLevelsOutOfOrderStopTheLoadUnlessForced) {
    StartSim({"--compartments", "2", "--no-pacing", "--seed", "5"});
    ASSERT_EQ(Cli({"read", "--port", link_, "-o", In("a.tvx")}).exitCode, 0);
    Write(In("wrong.tvx"), WithValue(Contents(In("a.tvx")), kCompartment1, "SFL [L]", "123456"));
    const std::string breach = "warning: Compartment 1: SFL (L) 123456 is above L3 (L) ";

    const ProgramResult diff = Cli({"diff", "--port", link_, In("wrong.tvx")});
    EXPECT_EQ(diff.exitCode, 1);
    EXPECT_NE(diff.err.find(breach), std::string::npos) << diff.err;

    const ProgramResult load = Cli({"load", "--port", link_, In("wrong.tvx")});
    EXPECT_EQ(load.exitCode, 6) << load.err;
    EXPECT_NE(load.err.find(breach), std::string::npos) << load.err;
    EXPECT_NE(load.err.find("nothing was loaded"), std::string::npos) << load.err;
    EXPECT_EQ(Cli({"diff", "--port", link_, In("a.tvx")}).exitCode, 0);

    const ProgramResult forced = Cli({"load", "--port", link_, "--force", In("wrong.tvx")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(Cli({"diff", "--port", link_, In("wrong.tvx")}).exitCode, 0);
}

// A noisy line: answers lost, damaged and preceded by noise. Read, change, load and read back all
// finish, and what comes back is the changed file. Unpaced and without the pause after each
// exchange, so that the run costs seconds; what a lost answer costs in waiting stays real.
TEST_F(CalibrationCliTest, OnANoisyLineTheChangedFileLoadsAndReadsBackEqual) {
    StartSim({"--compartments", "2", "--no-pacing", "--seed", "11", "--drop", "0.02", "--corrupt",
              "0.01", "--noise", "0.01"});
    const auto cli = [this](std::vector<std::string> args) {
        args.insert(args.end(), {"--port", link_, "--exchange-pause", "0"});
        return Cli(args);
    };
    const ProgramResult read = cli({"read", "-o", In("a.tvx")});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    std::string changed = WithValue(Contents(In("a.tvx")), "", "CO. NAME", "NOISY LINE 11  ");
    changed = WithValue(changed, kCompartment1, "L3 [L]", "4321");
    Write(In("changed.tvx"), changed);

    const ProgramResult load = cli({"load", "--force", In("changed.tvx")});
    ASSERT_EQ(load.exitCode, 0) << load.err;
    const ProgramResult back = cli({"read", "-o", In("back.tvx")});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(Contents(In("back.tvx")), changed);
}

// A two-compartment truck's file into a controller set up for one compartment, whose second
// compartment reports no sensor. Before anything is written the comparison says what happens;
// the load, whole or of the changed records, then ends with the controller holding the file.
TEST_F(CalibrationCliTest, AFileWithMoreCompartmentsSaysSoAndLoads) {
    const std::string twoLink = folder_.Path() + "/two";
    {
        // Its second compartment has a sensor of the newer generation.
        SimProcess two(twoLink, {"--compartments", "2", "--no-pacing", "--seed", "5"});
        ASSERT_TRUE(two.Ready());
        ASSERT_EQ(Cli({"read", "--port", twoLink, "-o", In("two.tvx")}).exitCode, 0);
    }
    for (const bool changedOnly : {false, true}) {
        SCOPED_TRACE(changedOnly ? "changed records" : "whole file");
        StartSim({"--compartments", "1", "--no-pacing", "--seed", "5"});
        const ProgramResult diff = Cli({"diff", "--port", link_, In("two.tvx")});
        EXPECT_EQ(diff.exitCode, 1) << diff.err;
        EXPECT_NE(diff.err.find("The file sets 2 compartments, the controller has 1: the number of "
                                "compartments is written first, then the values of compartment "
                                "2.\n"),
                  std::string::npos)
            << diff.err;
        EXPECT_NE(diff.err.find("The controller reports no sensor on compartment 2: its values are "
                                "written and checked for the file's sensor (serial number "),
                  std::string::npos)
            << diff.err;

        std::vector<std::string> load = {"load", "--port", link_, "--no-backup", In("two.tvx")};
        if (changedOnly) load.insert(load.begin() + 1, "--changed-only");
        const ProgramResult loaded = Cli(load);
        EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
        const ProgramResult after = Cli({"diff", "--port", link_, In("two.tvx")});
        EXPECT_EQ(after.exitCode, 0) << after.out << after.err;
        sim_.reset();
    }
}

TEST_F(CalibrationCliTest, AValueTheControllerDidNotTakeFailsTheLoad) {
    StartSim({"--compartments", "1", "--no-pacing"});
    ASSERT_EQ(Cli({"read", "--port", link_, "-o", In("a.tvx")}).exitCode, 0);
    // Below the height's range: the reader keeps the controller's height and writes that.
    Write(In("low.tvx"), WithValue(Contents(In("a.tvx")), kCompartment1, "C/HEIGHT", "400"));
    const ProgramResult load = Cli({"load", "--port", link_, In("low.tvx")});
    EXPECT_EQ(load.exitCode, 4) << load.err;
    // In words: where, what, the controller's value and the file's.
    EXPECT_NE(load.err.find("compartment 1, Compartment Height (mm): the controller holds "),
              std::string::npos)
        << load.err;
    EXPECT_NE(load.err.find("; the file gives 400 (the controller keeps its own: "),
              std::string::npos)
        << load.err;
}

// Each host writes numbers with its regional decimal separator, or the one chosen for the run;
// a file from a host with the other setting compares and loads as it is.
TEST_F(CalibrationCliTest, FilesWithEitherDecimalSeparatorLoadOnAHostWithEither) {
    StartSim({"--compartments", "1", "--no-pacing"});
    auto on = [this](const char* locale, std::vector<std::string> args) {
        std::vector<std::string> environment = Environment();
        environment.push_back(std::string("LC_ALL=") + locale);
        return RunProgram(TARNOVEXA_CLI_PATH, args, environment);
    };
    const char* commaHost = "de_DE.UTF-8";
    const char* pointHost = "C";
    ASSERT_EQ(on(commaHost, {"read", "--port", link_, "-o", In("comma.tvx")}).exitCode, 0);
    ASSERT_EQ(
        on(pointHost, {"read", "--port", link_, "-o", In("chosen.tvx"), "--decimal-separator", ","})
            .exitCode,
        0);
    ASSERT_EQ(
        on(commaHost, {"--decimal-separator", ".", "read", "--port", link_, "-o", In("point.tvx")})
            .exitCode,
        0);
    const std::string comma = Contents(In("comma.tvx"));
    EXPECT_NE(comma.find("\t-0,110000\r\n"), std::string::npos);
    EXPECT_NE(Contents(In("point.tvx")).find("\t-0.110000\r\n"), std::string::npos);
    EXPECT_EQ(Contents(In("chosen.tvx")), comma);

    for (const auto& [host, file] : {std::pair{pointHost, "comma.tvx"}, {commaHost, "point.tvx"}}) {
        SCOPED_TRACE(std::string(file) + " on " + host);
        const ProgramResult diff = on(host, {"diff", "--port", link_, In(file)});
        EXPECT_EQ(diff.exitCode, 0) << diff.out << diff.err;
    }
    const ProgramResult load = on(pointHost, {"load", "--port", link_, In("comma.tvx")});
    EXPECT_EQ(load.exitCode, 0) << load.err;
    EXPECT_EQ(on(pointHost, {"read", "--port", link_, "--decimal-separator", ";"}).exitCode, 1);
}

TEST_F(CalibrationCliTest, AFileTheReaderRefusesNeverReachesTheController) {
    // No controller at all: the file is refused before any port is opened.
    const std::string good = "-------- TARNOVEXA 1.00 Calibration File --\r\n\r\n" + kCompartment1 +
                             "\r\n\r\nCONV. FACTOR          \t12\r\n\r\n"
                             "-------- TARNOVEXA 1.00 Calibration File --";
    Write(In("bad.tvx"), WithValue(good, kCompartment1, "CONV. FACTOR", "twelve"));
    Write(In("cut.tvx"), good.substr(0, good.size() - 10));
    struct Case {
        std::string file;
        int exitCode;
        std::string says;
    } cases[] = {
        {In("bad.tvx"), 3, "line 5: 'twelve' is not a number (CONV. FACTOR)"},
        {In("cut.tvx"), 3, "incomplete"},
        {In("missing.tvx"), 3, "cannot open"},
    };
    for (const Case& c : cases) {
        for (const char* command : {"load", "diff"}) {
            SCOPED_TRACE(c.file + " " + command);
            const ProgramResult r = Cli({command, "--port", link_, c.file});
            EXPECT_EQ(r.exitCode, c.exitCode);
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("looking for the controller"), std::string::npos);
        }
    }
    EXPECT_EQ(Cli({"load", "--port", link_}).exitCode, 1);
}

}  // namespace
}  // namespace tvx::e2e

namespace tvx::e2e {
namespace {

// A file read from the controller is in order; a volume typed too low in it is found without
// a controller.
TEST_F(CalibrationCliTest, CheckFindsAFallingVolumeInAChangedFile) {
    StartSim({"--compartments", "2", "--no-pacing", "--seed", "5"});
    ASSERT_EQ(Cli({"read", "--port", link_, "-o", In("a.tvx")}).exitCode, 0);
    const std::string original = Contents(In("a.tvx"));
    const ProgramResult clean = Cli({"check", In("a.tvx")});
    EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
    EXPECT_TRUE(clean.out.empty());

    // Row 3 of compartment 2's level table gets the volume 0, below row 2's.
    const std::size_t table =
        original.find("LEVEL. DATA", original.find("START OF DATA COMPARTMENT - 2"));
    ASSERT_NE(table, std::string::npos);
    std::size_t row3 = table;
    for (int i = 0; i < 3; ++i) row3 = original.find("\r\n", row3) + 2;
    const std::size_t volume = original.rfind('\t', original.find("\r\n", row3)) + 1;
    std::string changed = original;
    changed.replace(volume, original.find("\r\n", row3) - volume, "0");
    Write(In("changed.tvx"), changed);

    const ProgramResult check = Cli({"check", In("changed.tvx")});
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_EQ(check.out, "2\tLevel Volume Array\tRow 3's volume is below row 2's\n");
    EXPECT_NE(check.err.find("1 row out of order"), std::string::npos) << check.err;

    Write(In("cut.tvx"), original.substr(0, original.size() / 2));
    EXPECT_EQ(Cli({"check", In("cut.tvx")}).exitCode, 3);
    EXPECT_EQ(Cli({"check"}).exitCode, 1);
}

}  // namespace
}  // namespace tvx::e2e
