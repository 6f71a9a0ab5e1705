// tarnovexa-cli on a calibration file without a controller: show, set and the diff of two files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli_sim_fixture.h"

namespace tvx::e2e {
namespace {

const std::string kCompartment1 = "-------- START OF DATA COMPARTMENT - 1 -----";

// The file a read of a one-compartment controller gives, written once by the fixture.
class FileCliTest : public CliSimTest {
  protected:
    void SetUp() override {
        CliSimTest::SetUp();
        StartSim({"--compartments", "1", "--no-pacing", "--seed", "3"});
        const ProgramResult read = Cli({"read", "--port", link_, "-o", In("read.tvx")});
        ASSERT_EQ(read.exitCode, 0) << read.err;
        good_ = Contents(In("read.tvx"));
        sim_.reset();  // nothing below needs a controller
    }
    std::string In(const std::string& name) const { return folder_.Path() + "/" + name; }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(In(name), std::ios::binary) << bytes;
        return In(name);
    }
    // The file with the value of the first line with the key after `section` replaced.
    std::string WithValue(const std::string& section, const std::string& key,
                          const std::string& value) const {
        std::string file = good_;
        const std::size_t line = file.find("\r\n" + key, file.find(section));
        EXPECT_NE(line, std::string::npos) << key;
        const std::size_t tab = file.find('\t', line);
        return file.replace(tab + 1, file.find("\r\n", tab) - tab - 1, value);
    }
    std::string good_;
};

TEST_F(FileCliTest, SetValuesAreWhatShowPrintsAfterwards) {
    const std::string path = Write("truck.tvx", good_);
    // L3 = 4321 may stand below SFL: written all the same.
    const ProgramResult set = Cli({"set", path, "--force", "CO. NAME=NEW OWNER", "--compartment",
                                   "1", "L3 [L]=4321", "LEVEL. DATA --> 3=500\t1500"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(Contents(In("truck.BAK")), good_);
    // Row 3 now lies above row 4: written as asked, and said.
    EXPECT_NE(set.err.find("warning: compartment 1, Level Volume Array: Row 4's level"),
              std::string::npos)
        << set.err;

    const ProgramResult show = Cli({"show", path, "CO. NAME", "L3 [L]", "LEVEL. DATA --> 3"});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    const std::vector<std::string> expected = {"0\tCO. NAME\t0\t0\tNEW OWNER      ",
                                               "1\tL3 [L]\t0\t0\t4321", "1\t3\t0\t3\t3",
                                               "1\t3\t1\t3\t500.0", "1\t3\t2\t3\t1500.0"};
    EXPECT_EQ(Lines(show.out), expected);
    // Only the values set changed.
    const ProgramResult diff = Cli({"diff", In("truck.BAK"), path});
    EXPECT_EQ(Lines(diff.out).size(), 3u) << diff.out;

    // Without keys, every value of the file, as read lists a controller's.
    const std::vector<std::string> all = Lines(Cli({"show", path}).out);
    EXPECT_EQ(all.front(), "0\tSOFTWARE\t0\t0\t13.01.02");
    EXPECT_EQ(Cli({"show", path, "NO SUCH KEY"}).exitCode, 1);
}

TEST_F(FileCliTest, ARefusedValueChangesNothing) {
    const std::string path = Write("truck.tvx", good_);
    const struct {
        const char* compartment;
        const char* item;
    } refused[] = {{"1", "C/HEIGHT [mm]=400"},
                   {"1", "LEVEL. DATA --> 3=900\t-5"},
                   {"0", "UNITS=Millimetres [mm]"},
                   {"0", "NO SUCH KEY=1"}};
    for (const auto& r : refused) {
        // The good value before the refused one is not written either.
        const ProgramResult set =
            Cli({"set", path, "CO. NAME=OTHER", "--compartment", r.compartment, r.item});
        EXPECT_EQ(set.exitCode, 1) << r.item;
        EXPECT_NE(set.err.find(r.item), std::string::npos) << set.err;
        EXPECT_EQ(Contents(path), good_);
        EXPECT_FALSE(std::filesystem::exists(In("truck.BAK")));
    }
}

// A warning level above the one over it, or above what the compartment holds, is named with
// both values and stops the set; --force writes it as asked.
TEST_F(FileCliTest, WarningLevelsOutOfOrderStopTheSetUnlessForced) {
    const std::string path = Write("truck.tvx", good_);
    const ProgramResult set = Cli({"set", path, "--compartment", "1", "L3 [L]=99999"});
    EXPECT_EQ(set.exitCode, 6) << set.err;
    EXPECT_NE(set.err.find("warning: Compartment 1: L3 (L) 99999 is above L2 (MAX+) (L) "),
              std::string::npos)
        << set.err;
    EXPECT_NE(set.err.find("warning: Compartment 1: L3 (L) 99999 is above the compartment's "
                           "capacity, "),
              std::string::npos)
        << set.err;
    EXPECT_NE(set.err.find("nothing written"), std::string::npos) << set.err;
    EXPECT_EQ(Contents(path), good_);

    const ProgramResult forced =
        Cli({"set", path, "--force", "--compartment", "1", "L3 [L]=99999"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_NE(forced.err.find("warning: Compartment 1: L3 (L) 99999"), std::string::npos);
    EXPECT_EQ(Lines(Cli({"show", path, "L3 [L]"}).out),
              std::vector<std::string>{"1\tL3 [L]\t0\t0\t99999"});
}

TEST_F(FileCliTest, AFileWithARefusedValueIsNotRewrittenAroundIt) {
    const std::string low = WithValue(kCompartment1, "C/HEIGHT [mm]", "400");
    const std::string path = Write("low.tvx", low);
    const ProgramResult show = Cli({"show", path});
    EXPECT_EQ(show.exitCode, 0);
    EXPECT_NE(show.err.find(": 1 C/HEIGHT [mm] refused: 400"), std::string::npos) << show.err;

    // Written back, the height would lose the file's value.
    EXPECT_EQ(Cli({"set", path, "CO. NAME=OTHER"}).exitCode, 3);
    EXPECT_EQ(Contents(path), low);
    // Setting the refused value itself mends the file.
    const ProgramResult mended = Cli({"set", path, "--compartment", "1", "C/HEIGHT [mm]=2500"});
    EXPECT_EQ(mended.exitCode, 0) << mended.err;
}

TEST_F(FileCliTest, AFileWithoutSoftwareNeedsItsFamily) {
    std::string old = good_;
    const std::size_t software = old.find("SOFTWARE");
    old.erase(software, old.find("\r\n", software) + 2 - software);
    const std::string path = Write("old.tvx", old);
    const ProgramResult refused = Cli({"show", path});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.err.find("--family"), std::string::npos) << refused.err;
    EXPECT_EQ(Cli({"show", path, "--family", "13"}).exitCode, 0);
    EXPECT_EQ(Cli({"show", path, "--family", "7"}).exitCode, 1);
}

TEST_F(FileCliTest, DiffOfTwoFiles) {
    const std::string a = Write("a.tvx", good_);
    const std::string b = Write("b.tvx", WithValue(kCompartment1, "C/HEIGHT [mm]", "2500"));
    const ProgramResult differ = Cli({"diff", a, b});
    EXPECT_EQ(differ.exitCode, 1) << differ.err;
    const std::vector<std::string> lines = Lines(differ.out);
    ASSERT_EQ(lines.size(), 1u) << differ.out;
    EXPECT_EQ(lines[0].substr(0, 16), "1\tC/HEIGHT [mm]\t");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 5), "\t2500");
    EXPECT_EQ(Cli({"diff", a, a}).exitCode, 0);
    EXPECT_EQ(Cli({"diff", a, In("missing.tvx")}).exitCode, 3);
}

}  // namespace
}  // namespace tvx::e2e
