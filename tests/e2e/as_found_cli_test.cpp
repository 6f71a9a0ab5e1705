// The command line's safety net: load keeps the as-found copy before it writes (or says why it
// cannot and writes nothing), backups lists the copies, diff saves its report, and loading a copy
// gives the controller back its earlier values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli_sim_fixture.h"

namespace tvx::e2e {
namespace {

// Each test gets the fixture's own folder, its settings file and its data folder, so the backups
// that one test lists never include copies left by another.
class AsFoundCliTest : public CliSimTest {
  protected:
    std::string In(const std::string& name) const { return folder_.Path() + "/" + name; }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Replaces the value of the first line that starts with the key, meaning the text between that
    // line's first tab and its CRLF. For example, "\r\nCO. NAME\tACME\r\n" with "SOMEONE ELSE"
    // becomes "\r\nCO. NAME\tSOMEONE ELSE\r\n". Because the search includes the CRLF before the
    // key, a key on the file's very first line is never matched.
    static std::string WithValue(std::string file, const std::string& key,
                                 const std::string& value) {
        const std::size_t line = file.find("\r\n" + key);
        EXPECT_NE(line, std::string::npos) << key;
        const std::size_t tab = file.find('\t', line);
        return file.replace(tab + 1, file.find("\r\n", tab) - tab - 1, value);
    }
    // The path each "as-found copy saved to PATH" line names.
    static std::string SavedTo(const std::string& err) {
        const std::string mark = "as-found copy saved to ";
        const std::size_t at = err.find(mark);
        // An empty result stands for "no copy was kept", which the restore step expects after
        // --no-backup.
        if (at == std::string::npos) return {};
        const std::size_t from = at + mark.size();
        // From "as-found copy saved to /d/backups/x.tvx\n" this yields "/d/backups/x.tvx"; if no
        // newline follows, it yields the rest of the text.
        return err.substr(from, err.find('\n', from) - from);
    }
};

TEST_F(AsFoundCliTest, LoadKeepsTheCopyAndLoadingItPutsTheValuesBack) {
    StartSim({"--compartments", "2", "--no-pacing", "--seed", "9"});
    ASSERT_EQ(Cli({"read", "--port", link_, "-o", In("before.tvx")}).exitCode, 0);
    const std::string before = Contents(In("before.tvx"));
    Write(In("changed.tvx"), WithValue(before, "CO. NAME", "SOMEONE ELSE"));

    // Without --no-backup, load reads the controller first and keeps what it held.
    const ProgramResult load = Cli({"load", "--port", link_, In("changed.tvx")});
    ASSERT_EQ(load.exitCode, 0) << load.err;
    const std::string copy = SavedTo(load.err);
    ASSERT_FALSE(copy.empty()) << load.err;
    // Copies go into a "backups" folder inside the data folder that the fixture passes through
    // TARNOVEXA_DATA_DIR.
    EXPECT_EQ(std::filesystem::path(copy).parent_path(),
              std::filesystem::path(DataFolder()) / "backups");
    // The values as read before the load, byte for byte the file a read gives.
    EXPECT_EQ(Contents(copy), before);

    const ProgramResult listed = Cli({"backups"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const std::vector<std::string> lines = Lines(listed.out);
    // Exactly one entry is expected, since only one load so far kept a copy; its fourth field is
    // the copy's path and its second field is used as the vehicle filter.
    ASSERT_EQ(lines.size(), 1u) << listed.out;
    const std::vector<std::string> fields = Fields(lines[0]);
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[3], copy);
    // Filtering by the one entry's own vehicle lists the same lines, and an unknown vehicle lists
    // nothing.
    EXPECT_EQ(Cli({"backups", "--vehicle", fields[1]}).out, listed.out);
    EXPECT_TRUE(Cli({"backups", "--vehicle", "NO SUCH TRUCK"}).out.empty());

    // Putting the copy back: the controller holds its earlier values, value for value.
    const ProgramResult restore = Cli({"load", "--port", link_, "--no-backup", copy});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    EXPECT_EQ(SavedTo(restore.err), "");
    ASSERT_EQ(Cli({"read", "--port", link_, "-o", In("after.tvx")}).exitCode, 0);
    EXPECT_EQ(Contents(In("after.tvx")), before);
    EXPECT_EQ(Lines(Cli({"backups"}).out).size(), 1u);
}

TEST_F(AsFoundCliTest, ACopyThatCannotBeWrittenStopsTheLoad) {
    StartSim({"--compartments", "1", "--no-pacing"});
    ASSERT_EQ(Cli({"read", "--port", link_, "-o", In("before.tvx")}).exitCode, 0);
    const std::string before = Contents(In("before.tvx"));
    Write(In("changed.tvx"), WithValue(before, "CO. NAME", "NEVER WRITTEN"));
    std::filesystem::create_directories(DataFolder());
    // A plain file where the backups folder belongs means the copy cannot be written.
    Write(DataFolder() + "/backups", "a file where the folder should be");

    const ProgramResult load = Cli({"load", "--port", link_, In("changed.tvx")});
    EXPECT_EQ(load.exitCode, 3) << load.err;
    EXPECT_NE(load.err.find("nothing was loaded"), std::string::npos) << load.err;
    // A diff against the earlier read that exits 0 shows the refused load wrote nothing to the
    // controller.
    EXPECT_EQ(Cli({"diff", "--port", link_, In("before.tvx")}).exitCode, 0);

    // With no copy to keep, the blocked backups folder no longer stops the load.
    EXPECT_EQ(Cli({"load", "--port", link_, "--no-backup", In("changed.tvx")}).exitCode, 0);
    EXPECT_EQ(Cli({"diff", "--port", link_, In("changed.tvx")}).exitCode, 0);
}

TEST_F(AsFoundCliTest, DiffSavesItsReport) {
    StartSim({"--compartments", "1", "--no-pacing"});
    ASSERT_EQ(Cli({"read", "--port", link_, "-o", In("before.tvx")}).exitCode, 0);
    Write(In("changed.tvx"), WithValue(Contents(In("before.tvx")), "CO. NAME", "REPORTED"));
    const ProgramResult diff =
        Cli({"diff", "--port", link_, "--output", In("report.txt"), In("changed.tvx")});
    // Exit code 1 means the file and the controller differ.
    EXPECT_EQ(diff.exitCode, 1) << diff.err;
    const std::vector<std::string> report = Lines(Contents(In("report.txt")));
    // The report has five lines: the file's path, the count, and the difference on its fifth line.
    // The trailing "\r" the checks expect shows its lines end in CRLF.
    ASSERT_EQ(report.size(), 5u) << Contents(In("report.txt"));
    EXPECT_NE(report[0].find(In("changed.tvx")), std::string::npos) << report[0];
    EXPECT_EQ(report[1], "1 difference\r");
    const std::vector<std::string> line = Fields(report[4]);
    ASSERT_EQ(line.size(), 5u) << report[4];
    EXPECT_EQ(line[0], "system");
    EXPECT_EQ(line[2], "CO. NAME");
    EXPECT_EQ(line[4], "REPORTED\r");

    // A --output or --vehicle that is missing its value is a usage error with exit code 1.
    EXPECT_EQ(Cli({"diff", "--port", link_, "--output"}).exitCode, 1);
    EXPECT_EQ(Cli({"backups", "--vehicle"}).exitCode, 1);
}

}  // namespace
}  // namespace tvx::e2e
