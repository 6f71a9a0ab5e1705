/*
 * Checks SaveFileWithBackup and BackupPathFor, each test in its own fresh temporary folder. A save
 * writes the new text and keeps the file it replaces under the same name with a .BAK extension, so
 * only the most recently replaced text is backed up. A folder standing at the file's name with
 * .part added makes the save fail, and then both the file and its backup are left as they were. A
 * missing folder is reported as an error.
 */
#include "file/file_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tvx {
namespace {

namespace fs = std::filesystem;

class FileSaveTest : public testing::Test {
  protected:
    void SetUp() override {
        // The folder name joins the run's random seed and the test's name so each test has its own
        // folder; anything left from an earlier run is removed before use.
        dir = fs::temp_directory_path() /
              ("tvx-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
};

// Three saves leave the third text in the file, the second in the backup, and only those two
// entries in the folder.
TEST_F(FileSaveTest, AnExistingFileBecomesTheBackup) {
    const fs::path file = dir / "truck.tvx";
    ASSERT_TRUE(SaveFileWithBackup(file, "first\r\n").ok);
    EXPECT_FALSE(fs::exists(dir / "truck.BAK"));
    ASSERT_TRUE(SaveFileWithBackup(file, "second\r\n").ok);
    ASSERT_TRUE(SaveFileWithBackup(file, "third\r\n").ok);
    EXPECT_EQ(Contents(file), "third\r\n");
    EXPECT_EQ(Contents(dir / "truck.BAK"), "second\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(FileSaveTest, AFolderNamedOutsideAsciiSavesAndKeepsItsBackup) {
    // Opened through the path itself: on Windows a narrowed name would miss such a folder.
    const fs::path folder = dir / fs::path(u8"Kalibrierung M\u00fcller \u00c5s");
    fs::create_directories(folder);
    const fs::path file = folder / u8"tr\u00e4ger.tvx";
    ASSERT_TRUE(SaveFileWithBackup(file, "first\r\n").ok);
    ASSERT_TRUE(SaveFileWithBackup(file, "second\r\n").ok);
    EXPECT_EQ(Contents(file), "second\r\n");
    EXPECT_EQ(Contents(folder / u8"tr\u00e4ger.BAK"), "first\r\n");
    // After a successful save no .part name is left beside the file.
    EXPECT_FALSE(fs::exists(fs::path(file).concat(".part")));
}

TEST_F(FileSaveTest, BackupNameReplacesTheExtension) {
    EXPECT_EQ(BackupPathFor("/a/b/truck.tvx"), fs::path("/a/b/truck.BAK"));
    EXPECT_EQ(BackupPathFor("/a/b/truck"), fs::path("/a/b/truck.BAK"));
    // Only the file name's extension is replaced or added; the dot in the folder name b.c is left
    // alone.
    EXPECT_EQ(BackupPathFor("/a/b.c/truck.imp"), fs::path("/a/b.c/truck.BAK"));
}

TEST_F(FileSaveTest, AFailedSaveLeavesTheOldFileAndItsBackupAlone) {
    const fs::path file = dir / "truck.tvx";
    ASSERT_TRUE(SaveFileWithBackup(file, "old\r\n").ok);
    ASSERT_TRUE(SaveFileWithBackup(file, "current\r\n").ok);
    // Something in the way of the new file's temporary name makes the write fail.
    fs::create_directory(dir / "truck.tvx.part");
    const SaveOutcome outcome = SaveFileWithBackup(file, "new\r\n");
    EXPECT_FALSE(outcome.ok);
    // The error text names the file that could not be saved.
    EXPECT_NE(outcome.error.find("truck.tvx"), std::string::npos);
    EXPECT_EQ(Contents(file), "current\r\n");
    EXPECT_EQ(Contents(dir / "truck.BAK"), "old\r\n");
}

TEST_F(FileSaveTest, AFolderThatDoesNotExistIsReported) {
    const SaveOutcome outcome = SaveFileWithBackup(dir / "missing" / "truck.tvx", "x");
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.empty());
}

}  // namespace
}  // namespace tvx
