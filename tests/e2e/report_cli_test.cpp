// The report command against the simulated controller: the change a load made, before and after,
// from the latest as-found copy, from a named one, and the values as found when there is none.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "cli_sim_fixture.h"

namespace tvx::e2e {
namespace {

class ReportCliTest : public CliSimTest {
  protected:
    std::string In(const std::string& name) const { return folder_.Path() + "/" + name; }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The value of `key` in a calibration file, and the file with that value replaced.
    static std::string Value(const std::string& file, const std::string& key) {
        const std::size_t tab = file.find('\t', file.find("\r\n" + key));
        return file.substr(tab + 1, file.find("\r\n", tab) - tab - 1);
    }
    static std::string WithValue(std::string file, const std::string& key,
                                 const std::string& value) {
        const std::size_t tab = file.find('\t', file.find("\r\n" + key));
        return file.replace(tab + 1, file.find("\r\n", tab) - tab - 1, value);
    }
};

TEST_F(ReportCliTest, ShowsTheChangeSinceTheAsFoundCopyAsTextAndPdf) {
    StartSim({"--compartments", "1", "--no-pacing", "--seed", "4"});
    const ProgramResult none = Cli({"report", "--port", link_, "-o", In("none.txt")});
    ASSERT_EQ(none.exitCode, 0) << none.err;
    EXPECT_NE(Contents(In("none.txt")).find("Values changed: not known without an as-found copy"),
              std::string::npos);

    ASSERT_EQ(Cli({"read", "--port", link_, "-o", In("before.tvx")}).exitCode, 0);
    const std::string before = Contents(In("before.tvx"));
    std::ofstream(In("changed.tvx"), std::ios::binary)
        << WithValue(before, "CO. NAME", "SOMEONE ELSE");
    const ProgramResult load = Cli({"load", "--port", link_, In("changed.tvx")});
    ASSERT_EQ(load.exitCode, 0) << load.err;

    std::string company = Value(before, "CO. NAME");
    company.erase(company.find_last_not_of(' ') + 1);  // the file keeps the field's blanks
    const std::string change =
        "Values changed: 1\r\nPage\tField\tBefore\tAfter\r\n"
        "System Data\tCompany Name\t" +
        company + "\tSOMEONE ELSE\r\n";
    const ProgramResult text =
        Cli({"report", "--port", link_, "--technician", "Jo Smith", "-o", In("report.txt")});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::string report = Contents(In("report.txt"));
    EXPECT_NE(report.find(change), std::string::npos) << report;
    EXPECT_NE(report.find("Technician:\tJo Smith\r\n"), std::string::npos) << report;
    // The report names the visit the load before it began (the same controller, minutes later).
    const std::size_t visit = load.err.find("visit ");
    ASSERT_NE(visit, std::string::npos) << load.err;
    EXPECT_NE(report.find("Vehicle record:\t" +
                          load.err.substr(visit, load.err.find(' ', visit + 6) - visit) + "\r\n"),
              std::string::npos)
        << report;

    // A named copy is used instead of the latest; the PDF needs no display.
    const ProgramResult pdf =
        Cli({"report", "--port", link_, "--as-found", In("changed.tvx"), "-o", In("report.pdf")});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
    EXPECT_NE(pdf.err.find("0 values changed"), std::string::npos) << pdf.err;
    EXPECT_EQ(Contents(In("report.pdf")).substr(0, 5), "%PDF-");

    const ProgramResult missing =
        Cli({"report", "--port", link_, "--as-found", In("no-such.tvx"), "-o", In("x.pdf")});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_TRUE(Contents(In("x.pdf")).empty());
}

}  // namespace
}  // namespace tvx::e2e
