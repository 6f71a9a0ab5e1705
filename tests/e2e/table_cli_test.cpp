// tarnovexa-cli table export and import: a table as CSV, from a controller or a calibration file,
// and back into a file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "cli_sim_fixture.h"

namespace tvx::e2e {
namespace {

// SetUp starts a two-compartment simulator with a fixed seed and reads it into truck.tvx, so each
// test begins with a controller and a calibration file holding the same tables.
class TableCliTest : public CliSimTest {
  protected:
    void SetUp() override {
        CliSimTest::SetUp();
        StartSim({"--compartments", "2", "--no-pacing", "--seed", "5"});
        const ProgramResult read = Cli({"read", "--port", link_, "-o", In("truck.tvx")});
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(read.exitCode, 0) << read.err;
    }
    std::string In(const std::string& name) const { return folder_.Path() + "/" + name; }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Returns the full path so it can go straight into a command's arguments; an existing file of
    // that name is replaced.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(In(name), std::ios::binary) << text;
        return In(name);
    }
};

TEST_F(TableCliTest, ExportedTablesImportBackAndBadCellsChangeNothing) {
    const ProgramResult fromController = Cli({"table", "export", "--port", link_, "--compartment",
                                              "2", "--table", "level", "-o", In("live.csv")});
    ASSERT_EQ(fromController.exitCode, 0) << fromController.err;
    const ProgramResult fromFile = Cli(
        {"table", "export", In("truck.tvx"), "--compartment", "2", "--table", "level", "-o", "-"});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(Contents(In("live.csv")), fromFile.out);
    const std::vector<std::string> lines = Lines(fromFile.out);
    ASSERT_GE(lines.size(), 3u);
    // Lines keeps the CR, so the title line is compared with it.
    EXPECT_EQ(lines[0], "Level (mm),Volume (L)\r");

    // Three rows of the user's own, with a title row and a spreadsheet's blank line at the end.
    const std::string mine = "Level (mm),Volume (L)\r\n10,5\r\n200.5,800\r\n900,4000\r\n\r\n";
    const std::string tvx = In("truck.tvx");
    ASSERT_EQ(Cli({"table", "import", tvx, "--compartment", "2", "--table", "level",
                   Write("mine.csv", mine)})
                  .exitCode,
              0);
    const ProgramResult back =
        Cli({"table", "export", tvx, "--compartment", "2", "--table", "level", "-o", "-"});
    // The title row and the blank last line are not taken as rows, and each number comes back with
    // one decimal place, "10" as "10.0".
    EXPECT_EQ(back.out, "Level (mm),Volume (L)\r\n10.0,5.0\r\n200.5,800.0\r\n900.0,4000.0\r\n");
    // The other compartment's table is untouched.
    EXPECT_EQ(
        Lines(
            Cli({"table", "export", tvx, "--compartment", "1", "--table", "level", "-o", "-"}).out)
            .size(),
        Lines(Cli({"table", "export", "--port", link_, "--compartment", "1", "--table", "level",
                   "-o", "-"})
                  .out)
            .size());

    const std::string before = Contents(tvx);
    std::string tooMany = "1,1\n";
    // One row plus 200 more gives 201 rows; the expected message names row 201 as the one that
    // does not fit.
    for (int i = 0; i < 200; ++i) tooMany += "2,2\n";
    const struct {
        const char* csv;
        const char* said;
    } refused[] = {{"10,5\n20,x\n", "row 2, column 2: 'x' is not a number"},
                   {"10,5\n20\n", "row 2, column 2: empty"},
                   {"10,5,7\n", "row 1, column 3: the table has 2 columns"},
                   {tooMany.c_str(), "row 201, column 1: 201 rows do not fit"}};
    // Rows and columns in the messages count from 1; each bad file is written over the last one.
    for (const auto& r : refused) {
        const ProgramResult bad = Cli({"table", "import", tvx, "--compartment", "2", "--table",
                                       "level", Write("bad.csv", r.csv)});
        EXPECT_EQ(bad.exitCode, 1) << r.csv;
        EXPECT_NE(bad.err.find(r.said), std::string::npos) << bad.err;
        // The file must be byte for byte as it was after each refusal, so an import applied in
        // part would show here.
        EXPECT_EQ(Contents(tvx), before) << "nothing of a refused import is written";
    }
}

TEST_F(TableCliTest, ImportIntoTheControllerKeepsAnAsFoundCopyAndWritesExactlyTheRows) {
    // Exports a table from the controller to standard output; the compartment is left out for the
    // products table.
    auto live = [&](const char* table, const char* compartment) {
        std::vector<std::string> args{"table",   "export", "--port", link_,
                                      "--table", table,    "-o",     "-"};
        if (compartment != nullptr) args.insert(args.end(), {"--compartment", compartment});
        const ProgramResult r = Cli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    const std::string otherBefore = live("level", "1");
    const std::string productsBefore = live("products", nullptr);
    // The old table has more than four lines, the title and the three rows the new one brings, so
    // an old row left after the import would show in the comparison below.
    ASSERT_GT(Lines(live("level", "2")).size(), 4u) << "the old table is longer than the new";

    // Rows out of order: the controller sorts them; none of the old rows may survive.
    const ProgramResult imported =
        Cli({"table", "import", "--port", link_, "--compartment", "2", "--table", "level",
             Write("new.csv", "900,4000\n10,5\n200.5,800\n")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The rows were sent out of order and come back sorted by level.
    EXPECT_EQ(live("level", "2"),
              "Level (mm),Volume (L)\r\n10.0,5.0\r\n200.5,800.0\r\n900.0,4000.0\r\n");
    EXPECT_EQ(live("level", "1"), otherBefore);
    // The one write made exactly one as-found copy.
    EXPECT_EQ(Lines(Cli({"backups"}).out).size(), 1u) << "one as-found copy before the write";

    // Refused before anything is sent: a bad cell, and a product list shorter than the one held.
    const std::string tableNow = live("level", "2");
    const ProgramResult bad = Cli({"table", "import", "--port", link_, "--compartment", "2",
                                   "--table", "level", Write("bad.csv", "10,5\n20,x\n")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("row 2, column 2"), std::string::npos) << bad.err;
    const ProgramResult shorter = Cli({"table", "import", "--port", link_, "--table", "products",
                                       Write("one.csv", "DIESEL,0.835,YES\n")});
    // A one-product list sent to a controller holding more products is refused with "cannot be
    // shortened".
    EXPECT_EQ(shorter.exitCode, 1);
    EXPECT_NE(shorter.err.find("cannot be shortened"), std::string::npos) << shorter.err;
    EXPECT_EQ(live("level", "2"), tableNow);
    EXPECT_EQ(live("products", nullptr), productsBefore);
    // Both refusals left the tables as they were and added no as-found copy, so each was refused
    // before the copy was taken.
    EXPECT_EQ(Lines(Cli({"backups"}).out).size(), 1u);
}

// With "," as the decimal separator, fields are split at semicolons; the title row is accepted on
// import and written back with CR LF line ends.
TEST_F(TableCliTest, WithTheDecimalCommaFieldsAreSeparatedBySemicolons) {
    const std::string tvx = In("truck.tvx");
    const std::string csv = Write("comma.csv",
                                  "Name;Density (kg/L);Preselection Flag\n"
                                  "DIESEL;0,835;YES\nPETROL;0,745;NO\n");
    const ProgramResult imported =
        Cli({"table", "import", tvx, "--table", "products", csv, "--decimal-separator", ","});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const ProgramResult comma =
        Cli({"table", "export", tvx, "--table", "products", "-o", "-", "--decimal-separator", ","});
    EXPECT_EQ(comma.out,
              "Name;Density (kg/L);Preselection Flag\r\nDIESEL;0,835;YES\r\nPETROL;0,745;NO\r\n");
    // A point where the host writes a comma is no number there.
    const ProgramResult wrong =
        Cli({"table", "import", tvx, "--table", "products",
             Write("point.csv", "DIESEL;0.835;YES\n"), "--decimal-separator", ","});
    // "0.835" is no number when "," is the decimal separator, so the import is refused at row 1,
    // column 2.
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.err.find("row 1, column 2"), std::string::npos) << wrong.err;
}

}  // namespace
}  // namespace tvx::e2e
