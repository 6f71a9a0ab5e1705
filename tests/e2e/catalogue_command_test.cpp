/*
 * Runs tarnovexa-cli's catalogue command on its own, with no simulator, and checks the
 * tab-separated table it prints. The table has a header line, then one 17-field row per element,
 * with one row pinned down in full. With --version, the row count and the marked fields change for
 * that controller. Unknown options, a --version without its value, an unknown command and an empty
 * command line all end with a usage message and exit code 1.
 */
#include <gtest/gtest.h>

#include "programs.h"

namespace tvx::e2e {
namespace {

const std::string kCli = TARNOVEXA_CLI_PATH;

TEST(CatalogueCommand, PrintsEveryElementAsBuiltWithAHeaderLine) {
    const ProgramResult r = RunProgram(kCli, {"catalogue"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    // 8269 lines means one header plus 8268 element rows.
    ASSERT_EQ(lines.size(), 8269u);
    const auto header = Fields(lines[0]);
    ASSERT_EQ(header.size(), 17u);
    EXPECT_EQ(header[0], "identifier");
    EXPECT_EQ(header[16], "rule");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        ASSERT_EQ(Fields(lines[i]).size(), 17u) << lines[i];
        // Every row's field 12 reads "0" when no version is given.
        EXPECT_EQ(Fields(lines[i])[12], "0");  // nothing present before activation
    }
    // Compartment height of compartment 1, with its range rule.
    EXPECT_EQ(lines[27],
              "18\t6\t1\t0\t4\t0\t0\t4\t0\t10\t0\t255\t0\tCompartment Height (mm)\tC/HEIGHT "
              "[mm]\t\trange:99999.00000/500.00000/1600.00000/15.00000");
    // The thermal drift header: a TAB in a file key is written as \t, the degree sign in UTF-8.
    EXPECT_NE(r.out.find("TEMP. DATA -->\\tTEMP[\xC2\xB0"
                         "C]\\tERROR[\xC2\xB1"
                         "mm]"),
              std::string::npos);
}

TEST(CatalogueCommand, WithAVersionShowsWhatThatControllerCarries) {
    const ProgramResult r = RunProgram(kCli, {"catalogue", "--version", "13.01.02"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    // For version 13.01.02 there are eight more lines than without a version.
    ASSERT_EQ(lines.size(), 8277u);
    int margins = 0;
    for (const std::string& line : lines) {
        const auto f = Fields(line);
        // The row whose identifier is "10" lists its choices in field 15, with entries separated
        // by ';'.
        if (f[0] == "10") {
            EXPECT_EQ(f[15], "Litres [L]=76;-Millimetres [mm]=77");
        }
        // Field 14 starting with "SEALING MARGIN " picks out eight rows; each must be marked "1"
        // in field 12 and allow only the digits 0 to 9.
        if (f[14].rfind("SEALING MARGIN ", 0) == 0) {
            ++margins;
            EXPECT_EQ(f[12], "1");
            EXPECT_EQ(f[16], "characters:0123456789");
        }
        if (f[0] == "85") {
            EXPECT_EQ(f[12], "0");  // the ninth product exists nowhere
        }
    }
    EXPECT_EQ(margins, 8);
}

TEST(CatalogueCommand, RejectsBadArgumentsWithUsage) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"catalogue", "--bogus"}, {"catalogue", "--version"}, {"no-such-command"}, {}}) {
        const ProgramResult r = RunProgram(kCli, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
}  // namespace tvx::e2e
