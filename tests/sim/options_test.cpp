/*
 * Checks ParseSimOptions and SimUsage. A bare --link must give the default values. Every option
 * must be read, whether its value is separate or joined with "=". Each malformed argument vector
 * must yield no options and a non-empty error. --help must parse without a link, and every option
 * name must appear in the usage text.
 */
#include <gtest/gtest.h>

#include "sim/sim_options.h"

namespace tvx::sim {
namespace {

// Only --link is given, so every other field keeps its default; both fault counters default to a
// negative value.
TEST(SimOptions, DefaultsAreVersion13WithFourCompartmentsPacedAndNoFaults) {
    const ParsedOptions p = ParseSimOptions({"--link", "/tmp/tvx-com1"});
    ASSERT_TRUE(p.options) << p.error;
    const SimOptions& o = *p.options;
    EXPECT_EQ(o.linkPath, "/tmp/tvx-com1");
    EXPECT_EQ(o.config.version, "13.01.02");
    EXPECT_EQ(o.config.compartments, 4);
    EXPECT_TRUE(o.config.paced);
    EXPECT_EQ(o.config.faults.dropShare, 0.0);
    EXPECT_LT(o.config.faults.silentAfter, 0);
    EXPECT_LT(o.config.faults.resetAfter, 0);
}

// Mixes both spellings, such as --link=/tmp/x and --corrupt=0.5 beside separate values, and
// accepts the largest 32-bit seed and a silent-after of 0.
TEST(SimOptions, EveryOptionIsTaken) {
    const ParsedOptions p =
        ParseSimOptions({"--link=/tmp/x", "--version", "01.00.12", "--compartments", "9", "--seed",
                         "4294967295", "--no-pacing", "--drop", "0.25", "--corrupt=0.5", "--noise",
                         "1", "--delay", "30", "--silent-after", "0", "--reset-after", "12"});
    ASSERT_TRUE(p.options) << p.error;
    const SimConfig& c = p.options->config;
    EXPECT_EQ(p.options->linkPath, "/tmp/x");
    EXPECT_EQ(c.version, "01.00.12");
    EXPECT_EQ(c.compartments, 9);
    EXPECT_EQ(c.seed, 4294967295u);
    EXPECT_FALSE(c.paced);
    EXPECT_EQ(c.faults.dropShare, 0.25);
    EXPECT_EQ(c.faults.corruptShare, 0.5);
    EXPECT_EQ(c.faults.noiseShare, 1.0);
    EXPECT_EQ(c.faults.delayMs, 30);
    EXPECT_EQ(c.faults.silentAfter, 0);
    EXPECT_EQ(c.faults.resetAfter, 12);
}

class BadArguments : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadArguments, AreRejectedWithAReason) {
    const ParsedOptions p = ParseSimOptions(GetParam());
    EXPECT_FALSE(p.options);
    EXPECT_FALSE(p.error.empty());
}

// Each vector fails on its own: no arguments, a --link with no path, an unknown option, a bare
// path, 0 or 10 compartments (9 passes above), a number with trailing letters, a negative seed or
// delay, a share above 1 or not a number, a reset-after of 0 (silent-after 0 is accepted), a
// nine-character version, and a value attached to the --no-pacing flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArguments,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--link"},
                      std::vector<std::string>{"--link", "/tmp/x", "--frobnicate"},
                      std::vector<std::string>{"/tmp/x"},
                      std::vector<std::string>{"--link", "/tmp/x", "--compartments", "0"},
                      std::vector<std::string>{"--link", "/tmp/x", "--compartments", "10"},
                      std::vector<std::string>{"--link", "/tmp/x", "--compartments", "4x"},
                      std::vector<std::string>{"--link", "/tmp/x", "--seed", "-1"},
                      std::vector<std::string>{"--link", "/tmp/x", "--drop", "1.5"},
                      std::vector<std::string>{"--link", "/tmp/x", "--noise", "nan"},
                      std::vector<std::string>{"--link", "/tmp/x", "--delay", "-5"},
                      std::vector<std::string>{"--link", "/tmp/x", "--reset-after", "0"},
                      std::vector<std::string>{"--link", "/tmp/x", "--version", "123456789"},
                      std::vector<std::string>{"--link", "/tmp/x", "--no-pacing=yes"}));

TEST(SimOptions, HelpNeedsNoLinkAndDocumentsEveryOption) {
    const ParsedOptions p = ParseSimOptions({"--help"});
    ASSERT_TRUE(p.options);
    EXPECT_TRUE(p.options->help);
    const std::string usage = SimUsage();
    for (const char* option :
         {"--link", "--version", "--compartments", "--seed", "--no-pacing", "--drop", "--corrupt",
          "--noise", "--delay", "--silent-after", "--reset-after", "--help"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace tvx::sim
