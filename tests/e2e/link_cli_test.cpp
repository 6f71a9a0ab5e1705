// tarnovexa-cli against tarnovexa-sim on a pseudo-terminal, as a technician's script runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "cli_sim_fixture.h"

namespace tvx::e2e {
namespace {

using CliAgainstSimTest = CliSimTest;

// The simulator is told its software version and compartment count, and detect must print exactly
// three tab-separated lines, with the port echoed as given.
TEST_F(CliAgainstSimTest, DetectPrintsPortSoftwareAndCompartments) {
    StartSim({"--compartments", "3", "--version", "11.02.07"});
    const ProgramResult r = Cli({"detect", "--port", link_});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"port\t" + link_, "software\t11.02.07",
                                                      "compartments\t3"}));
}

// Each line of read's output must split into five tab-separated fields; the first is the
// compartment number, with 0 holding values for the whole controller such as the company name and
// the compartment count.
TEST_F(CliAgainstSimTest, ReadPrintsTheValuesOfTheCompartmentsInUse) {
    StartSim({"--compartments", "2"});
    const ProgramResult r = Cli({"read", "--port", link_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    bool company = false, compartmentTwo = false;
    for (const std::string& line : Lines(r.out)) {
        const std::vector<std::string> f = Fields(line);
        ASSERT_EQ(f.size(), 5u) << "a tab inside a field is escaped: " << line;
        // Compared as text, which orders the single-digit compartment numbers of this
        // two-compartment controller as numbers.
        EXPECT_LE(f[0], "2") << "compartments above the controller's count are not read";
        if (f[0] == "0" && f[1] == "No OF COMP") {
            EXPECT_EQ(f[4], "2");
        }
        company = company || (f[0] == "0" && f[1] == "CO. NAME" && !f[4].empty());
        compartmentTwo = compartmentTwo || f[0] == "2";
    }
    EXPECT_TRUE(company);
    EXPECT_TRUE(compartmentTwo);
    // Progress goes to standard error, which leaves standard output to the value lines parsed
    // above.
    EXPECT_NE(r.err.find("progress: 100%"), std::string::npos) << "plain progress lines";
}

TEST_F(CliAgainstSimTest, HistoryGoesToAFileWithCrLfLinesOrFailsWithExitCode3) {
    StartSim({});
    const std::string path = folder_.Path() + "/log.his";
    const ProgramResult written = Cli({"history", "--port", link_, "-o", path});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());
    // The file's last line must end in CR LF, not a bare LF.
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
    const ProgramResult printed = Cli({"history", "--port", link_});
    ASSERT_EQ(printed.exitCode, 0);
    // Lines splits at LF only and the file's lines keep their CR, so only the line counts are
    // compared.
    EXPECT_EQ(Lines(printed.out).size(), Lines(file).size());

    // The folder does not exist, so the write fails; exit code 3 and a message naming the path are
    // expected.
    const ProgramResult failed =
        Cli({"history", "--port", link_, "-o", folder_.Path() + "/missing/log.his"});
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_NE(failed.err.find("Cannot write"), std::string::npos);
    EXPECT_NE(failed.err.find("missing/log.his"), std::string::npos);
}

TEST_F(CliAgainstSimTest, ClockIsSetAndReadBack) {
    StartSim({});
    const ProgramResult set = Cli({"clock", "--port", link_, "--set", "01/02/25 03:04"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    ASSERT_EQ(Lines(set.out).size(), 1u);
    // The printed clock may have more after the first 14 characters, so only those are compared.
    EXPECT_EQ(Lines(set.out)[0].substr(0, 14), "01/02/25 03:04");
    // 31/04 is no calendar date whichever of day and month comes first, so the setting is refused
    // with exit code 1.
    EXPECT_EQ(Cli({"clock", "--port", link_, "--set", "31/04/25 03:04"}).exitCode, 1);
    // The date format shares the clock's record: it is written back as the controller had it.
    const ProgramResult read = Cli({"read", "--port", link_});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    std::string format;
    for (const std::string& line : Lines(read.out)) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() == 5 && f[0] == "0" && f[1] == "DATE FORM") format = f[4];
    }
    EXPECT_EQ(format, "Undefined(0x30)");
}

// A path with nothing behind it gives exit code 2, while a missing --port is a usage error with
// exit code 1.
TEST_F(CliAgainstSimTest, MissingDeviceOrSilentControllerExitsWith2) {
    const ProgramResult missing = Cli({"detect", "--port", folder_.Path() + "/nothing"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("no controller found"), std::string::npos) << missing.err;
    EXPECT_EQ(Cli({"read"}).exitCode, 1) << "--port is required";
}

}  // namespace
}  // namespace tvx::e2e
