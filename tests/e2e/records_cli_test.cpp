// The vehicle record kept by the command line against tarnovexa-sim: a read and a load make one
// visit with the right events and values, verify passes until a row is edited behind the
// program's back, a record that cannot be written stops a load, and the push sends each event
// once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli_sim_fixture.h"

namespace tvx::e2e {
namespace {

// The helpers edit calibration files as text, where a line ends in CR LF and holds a key, a tab
// and a value padded with blanks; In() names a path in the test's temporary folder.
class RecordsCliTest : public CliSimTest {
  protected:
    std::string In(const std::string& name) const { return folder_.Path() + "/" + name; }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string WithValue(std::string file, const std::string& key,
                                 const std::string& value) {
        // The key must follow a CR LF, so it cannot be on the file's first line. Example: "\r\nCO.
        // NAME\tACME    \r\n" with value "RECORDED CO" becomes "\r\nCO. NAME\tRECORDED CO\r\n",
        // the padding replaced along with the old text.
        const std::size_t line = file.find("\r\n" + key);
        EXPECT_NE(line, std::string::npos) << key;
        const std::size_t tab = file.find('\t', line);
        return file.replace(tab + 1, file.find("\r\n", tab) - tab - 1, value);
    }
    // The value of the file's line for `key`, without the blanks that fill it.
    static std::string ValueOf(const std::string& file, const std::string& key) {
        const std::size_t tab = file.find('\t', file.find("\r\n" + key));
        std::string value = file.substr(tab + 1, file.find("\r\n", tab) - tab - 1);
        // find_last_not_of gives the last non-blank, so "ACME    " keeps its first four
        // characters; a value of only blanks gives npos, npos + 1 wraps to 0, and the result is
        // empty.
        return value.erase(value.find_last_not_of(' ') + 1);
    }
    // The record's database edited with sqlite3, as someone at the laptop could.
    int Sqlite(const std::string& statement) {
        // The path is in single quotes and the statement in double quotes for the shell, so a
        // statement can hold SQL strings in single quotes; sqlite3 must be found on the PATH, and
        // the status is 0 only when it succeeds.
        const std::string command =
            "sqlite3 '" + DataFolder() + "/records.sqlite' \"" + statement + "\"";
        return std::system(command.c_str());
    }
};

TEST_F(RecordsCliTest, AReadAndALoadMakeOneVisitWithEveryChangeAndVerifyFindsAnEdit) {
    StartSim({"--compartments", "2", "--no-pacing", "--seed", "4"});
    // The load below sends this same file with only the company name changed, so exactly one
    // changed value is expected.
    ASSERT_EQ(Cli({"read", "--port", link_, "-o", In("before.tvx")}).exitCode, 0);
    const std::string before = Contents(In("before.tvx"));
    const std::string company = ValueOf(before, "CO. NAME");
    std::ofstream(In("changed.tvx"), std::ios::binary)
        << WithValue(before, "CO. NAME", "RECORDED CO");
    const ProgramResult load = Cli({"load", "--port", link_, In("changed.tvx")});
    ASSERT_EQ(load.exitCode, 0) << load.err;

    const ProgramResult list = Cli({"records", "list"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const std::vector<std::string> visits = Lines(list.out);
    ASSERT_EQ(visits.size(), 1u) << list.out;
    const std::vector<std::string> visit = Fields(visits[0]);
    // Fields are taken by position: the first is the visit number, the third the vehicle used for
    // --vehicle, the eighth the count of changed values.
    ASSERT_EQ(visit.size(), 8u) << visits[0];
    EXPECT_EQ(visit[0], "1");
    EXPECT_EQ(visit[7], "1") << "one value changed";
    EXPECT_EQ(Cli({"records", "list", "--vehicle", visit[2]}).out, list.out);
    EXPECT_TRUE(Cli({"records", "list", "--vehicle", "NO SUCH"}).out.empty());
    // A since-date far in the future must filter out the visit made just now.
    EXPECT_TRUE(Cli({"records", "list", "--since", "2999-01-01"}).out.empty());

    // The read, the second read (by the load), the as-found copy, the load and its one change.
    const ProgramResult show = Cli({"records", "show", "1"});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    const std::vector<std::string> lines = Lines(show.out);
    // The first line comes before the five event lines and is not checked here; the third field of
    // an event line is its kind.
    ASSERT_EQ(lines.size(), 6u) << show.out;
    EXPECT_EQ(Fields(lines[1])[2], "read");
    EXPECT_EQ(Fields(lines[2])[2], "read");
    EXPECT_EQ(Fields(lines[3])[2], "as-found copy");
    const std::vector<std::string> loaded = Fields(lines[4]);
    EXPECT_EQ(loaded[2], "load");
    EXPECT_EQ(loaded[3], "taken");
    EXPECT_EQ(loaded[4], In("changed.tvx"));
    // The change line starts with an empty field, then the page and name, the old value trimmed as
    // ValueOf trims it, the new value and the outcome.
    EXPECT_EQ(Fields(lines[5]),
              (std::vector<std::string>{"", "system: CO. NAME", company, "RECORDED CO", "taken"}));

    const ProgramResult whole = Cli({"records", "verify"});
    EXPECT_EQ(whole.exitCode, 0) << whole.out << whole.err;
    // The stored change is edited in the database itself, past the command line; verify must then
    // fail with exit code 1 and name event 4.
    ASSERT_EQ(Sqlite("UPDATE changes SET new_text = 'SOMEONE ELSE' WHERE event = 4"), 0);
    const ProgramResult broken = Cli({"records", "verify"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.out.find("event 4\tevent 4 was changed"), std::string::npos) << broken.out;

    // Export writes the rows as they now stand, so the edited text appears even though verify has
    // found the edit.
    ASSERT_EQ(Cli({"records", "export", "-o", In("record.csv")}).exitCode, 0);
    EXPECT_NE(Contents(In("record.csv")).find("system: CO. NAME," + company + ",SOMEONE ELSE"),
              std::string::npos);
}

TEST_F(RecordsCliTest, AClockSettingIsRecordedWithTheClockBeforeIt) {
    StartSim({"--compartments", "1", "--no-pacing"});
    const ProgramResult set = Cli({"clock", "--port", link_, "--set", "01/02/25 03:04"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const std::vector<std::string> lines = Lines(Cli({"records", "show", "1"}).out);
    // The header, an identity event, the clock event and its one change.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Fields(lines[1])[4], "identity");
    EXPECT_EQ(Fields(lines[2])[2], "clock");
    const std::vector<std::string> change = Fields(lines[3]);
    ASSERT_EQ(change.size(), 5u) << lines[3];
    EXPECT_EQ(change[1], "system: clock");
    // The time was set without seconds and is recorded with ":00" added.
    EXPECT_EQ(change[3], "01/02/25 03:04:00");
    EXPECT_EQ(change[4], "taken");
}

TEST_F(RecordsCliTest, ARecordThatCannotBeWrittenStopsTheLoad) {
    StartSim({"--compartments", "1", "--no-pacing"});
    ASSERT_EQ(Cli({"read", "--port", link_, "-o", In("before.tvx")}).exitCode, 0);
    std::ofstream(In("changed.tvx"), std::ios::binary)
        << WithValue(Contents(In("before.tvx")), "CO. NAME", "NEVER WRITTEN");
    // A damaged database where the record should be.
    std::filesystem::remove(DataFolder() + "/records.sqlite-wal");
    std::filesystem::remove(DataFolder() + "/records.sqlite-shm");
    std::ofstream(DataFolder() + "/records.sqlite", std::ios::binary) << std::string(8192, 'x');

    const ProgramResult load = Cli({"load", "--port", link_, "--no-backup", In("changed.tvx")});
    // Exit code 3, and the message says the load was refused because of the vehicle record.
    EXPECT_EQ(load.exitCode, 3) << load.err;
    EXPECT_NE(load.err.find("nothing was loaded: the vehicle record"), std::string::npos)
        << load.err;
    // diff exits 0 when the controller matches the file (1 when it differs), so the controller
    // still holds the values read before.
    EXPECT_EQ(Cli({"diff", "--port", link_, In("before.tvx")}).exitCode, 0);

    const ProgramResult without =
        Cli({"load", "--port", link_, "--no-backup", "--no-record", In("changed.tvx")});
    // With --no-record the same load goes through, and the controller then matches changed.tvx.
    EXPECT_EQ(without.exitCode, 0) << without.err;
    EXPECT_EQ(Cli({"diff", "--port", link_, In("changed.tvx")}).exitCode, 0);
}

TEST_F(RecordsCliTest, ThePushSendsEachEventOnce) {
    const char* server = std::getenv("TARNOVEXA_TEST_POSTGRES");
    // Skipped unless the variable names a PostgreSQL server.
    if (server == nullptr) GTEST_SKIP() << "TARNOVEXA_TEST_POSTGRES names no server";
    // The server text is written in quotes under [Records].
    std::ofstream(folder_.Path() + "/tarnovexa.INI") << "[Records]\nServer=\"" << server << "\"\n";
    StartSim({"--compartments", "1", "--no-pacing"});
    // The read pushes its visit as the command ends.
    const ProgramResult read = Cli({"read", "--port", link_});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    // The read makes one event, pushed as the command ends.
    EXPECT_NE(read.err.find("1 event pushed to postgresql://tarnovexa@/postgres"),
              std::string::npos)
        << read.err;
    // A second push finds nothing new: 0 events, and the message names event 1 as the last one
    // already sent.
    const ProgramResult again = Cli({"records", "push"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("0 events pushed"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("up to event 1"), std::string::npos) << again.out;
}

}  // namespace
}  // namespace tvx::e2e
