/*
 * Checks BuildHistoryText and SaveHistoryFile. Each event is trimmed of leading and trailing
 * spaces, events blank after trimming are dropped, and each kept one ends in CRLF, so no events
 * give empty text. Saving over a file replaces all of its old bytes and leaves no .BAK beside it,
 * and a missing folder fails with an error naming that folder.
 */
#include "file/history_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tvx {
namespace {

namespace fs = std::filesystem;

TEST(HistoryFile, OneTrimmedLinePerEventEachEndingInCrLf) {
    EXPECT_EQ(BuildHistoryText({"POWER ON 14/03/26 08:00        ", "", "   ",
                                "  SEAL BROKEN C2 \xB1"
                                "1        "}),
              "POWER ON 14/03/26 08:00\r\nSEAL BROKEN C2 \xB1"
              "1\r\n");
    EXPECT_EQ(BuildHistoryText({}), "");
}

TEST(HistoryFile, SavingOverAFileReplacesItCompletelyAndKeepsNoBackup) {
    // The folder name carries the process id, so separate test processes get separate folders.
    const fs::path dir = fs::temp_directory_path() / ("tvx-history-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "log.his";
    {
        std::ofstream old(file, std::ios::binary);
        old << "an older and much longer history file\r\nwith two lines\r\n";
    }
    ASSERT_TRUE(SaveHistoryFile(file, {"RESET"}).ok);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "RESET\r\n");
    EXPECT_FALSE(fs::exists(dir / "log.BAK"));

    const SaveOutcome refused = SaveHistoryFile(dir / "no-such-folder" / "log.his", {"X"});
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("no-such-folder"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tvx
