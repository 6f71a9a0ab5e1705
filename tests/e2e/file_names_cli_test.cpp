// Every command that names a file, in a folder named outside ASCII as on a technician's laptop
// (C:\Users\Müller\Prüfung): the files, the settings and the as-found copies all live in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli_sim_fixture.h"

namespace tvx::e2e {
namespace {

const std::string kFolder = "Prüfung ÅÄÖ";

class FileNamesCliTest : public CliSimTest {
  protected:
    void SetUp() override {
        CliSimTest::SetUp();
        ASSERT_TRUE(std::filesystem::create_directories(In("config")));
        WriteSettings(In("config"));
    }
    std::string In(const std::string& name) const {
        return folder_.Path() + "/" + kFolder + "/" + name;
    }
    ProgramResult Run(const std::vector<std::string>& args) {
        return RunProgram(
            TARNOVEXA_CLI_PATH, args,
            {"TARNOVEXA_CONFIG_DIR=" + In("config"), "TARNOVEXA_DATA_DIR=" + In("data")});
    }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(FileNamesCliTest, EveryCommandFindsItsFilesInTheFolder) {
    StartSim({"--compartments", "1", "--no-pacing", "--seed", "5"});
    const ProgramResult read = Run({"read", "--port", link_, "-o", In("own.tvx")});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const std::string own = Contents(In("own.tvx"));
    ASSERT_FALSE(own.empty());

    struct Step {
        std::vector<std::string> args;
        int exitCode;
        std::string written;  // a file the command leaves in the folder, or none
    };
    const Step steps[] = {
        {{"check", In("own.tvx")}, 0, {}},
        {{"show", In("own.tvx"), "CO. NAME"}, 0, {}},
        // Copied first, then changed through the command line, which keeps the copy's .BAK.
        {{"set", In("changed.tvx"), "CO. NAME=SOMEONE ELSE"}, 0, "changed.BAK"},
        {{"diff", In("own.tvx"), In("changed.tvx")}, 1, {}},
        {{"diff", "--port", link_, "--output", In("diff.txt"), In("changed.tvx")}, 1, "diff.txt"},
        {{"load", "--port", link_, In("changed.tvx")}, 0, {}},
        {{"backups"}, 0, {}},
        {{"report", "--port", link_, "-o", In("report.txt")}, 0, "report.txt"},
        {{"report", "--port", link_, "--as-found", In("own.tvx"), "-o", In("report.pdf")},
         0,
         "report.pdf"},
        {{"history", "--port", link_, "-o", In("log.his")}, 0, "log.his"},
        {{"table", "export", In("own.tvx"), "--compartment", "1", "--table", "level", "-o",
          In("level.csv")},
         0,
         "level.csv"},
        {{"table", "import", In("changed.tvx"), "--compartment", "1", "--table", "level",
          In("level.csv")},
         0,
         {}},
        // The load and the report were recorded in the vehicle record of the data folder.
        {{"records", "verify"}, 0, {}},
        {{"records", "export", "-o", In("records.csv")}, 0, "records.csv"},
        {{"read", "--port", link_, "-o", In("own.tvx")}, 0, "own.BAK"},
    };
    std::filesystem::copy_file(In("own.tvx"), In("changed.tvx"));
    for (const Step& step : steps) {
        const ProgramResult run = Run(step.args);
        EXPECT_EQ(run.exitCode, step.exitCode) << step.args.front() << ": " << run.err;
        if (!step.written.empty()) {
            EXPECT_TRUE(std::filesystem::exists(In(step.written))) << step.written;
        }
    }

    // The load kept the controller's values as found in the data folder, and backups names it.
    const ProgramResult listed = Run({"backups"});
    const std::vector<std::string> lines = Lines(listed.out);
    ASSERT_EQ(lines.size(), 1u) << listed.out << listed.err;
    const std::vector<std::string> fields = Fields(lines.front());
    ASSERT_EQ(fields.size(), 4u) << lines.front();
    EXPECT_EQ(std::filesystem::path(fields[3]).parent_path(),
              std::filesystem::path(In("data")) / "backups");
    EXPECT_EQ(Contents(fields[3]), own);
    EXPECT_NE(Contents(In("report.txt")).find("Values changed: 1"), std::string::npos);
}

// What the command line says about a file it cannot open names it as it is.
TEST_F(FileNamesCliTest, AMissingFileIsNamedAsItIs) {
    const ProgramResult run = Run({"check", In("missing.tvx")});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find(kFolder + "/missing.tvx"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tvx::e2e
