// The as-found copies: named by vehicle, serial number and time, listed newest first, pruned per
// vehicle, and a write that cannot happen said so.
#include "file/as_found_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_reader.h"
#include "test_catalogue.h"

namespace tvx {
namespace {

namespace fs = std::filesystem;

class AsFoundStoreTest : public testing::Test {
  protected:
    // Each test gets its own folder named after the test, emptied before and removed after, so
    // leftovers from another test or an earlier run cannot change what List returns.
    AsFoundStoreTest() {
        folder = fs::temp_directory_path() /
                 ("tvx-as-found-" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
    }
    ~AsFoundStoreTest() override { fs::remove_all(folder); }

    // Only minute and second vary, so the copies' names differ only in the last digits of their
    // stamp.
    static BackupTime At(int minute, int second = 0) { return {2026, 12, 16, 9, minute, second}; }

    std::vector<std::string> Names(const std::vector<AsFoundBackup>& backups) const {
        std::vector<std::string> names;
        for (const AsFoundBackup& b : backups) names.push_back(b.path.filename().string());
        return names;
    }

    fs::path folder;
};

TEST_F(AsFoundStoreTest, NamesEachCopyAndListsThemNewestFirstPerVehicle) {
    const AsFoundStore store(folder);
    EXPECT_TRUE(store.List().empty());  // no folder yet
    // ' TK 7/A ' is trimmed, and its space and slash become '-', so the name starts 'TK-7-A', then
    // the serial number, then the stamp.
    const auto written = store.Write({" TK 7/A ", "A123", "bytes"}, At(5));
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(written.path, folder / "backups" / "TK-7-A_A123_20261216-090500.tvx");
    std::ifstream in(written.path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bytes");

    // A second copy in the same second gets a '-2' suffix instead of overwriting the first, and
    // List puts it ahead of it.
    ASSERT_TRUE(store.Write({"TK 7/A", "A123", "b"}, At(5)).ok);  // the same second
    ASSERT_TRUE(store.Write({"TK 7/A", "A123", "c"}, At(4)).ok);
    // An empty serial number appears as 'none', both in the file name and in the listed entry.
    ASSERT_TRUE(store.Write({"OTHER", "", "d"}, At(6)).ok);
    // A file in the folder that is not named as a backup is left out of List, which is why four
    // entries come back.
    std::ofstream(folder / "backups" / "notes.txt") << "not a backup";

    EXPECT_EQ(Names(store.List("TK 7/A")),
              (std::vector<std::string>{"TK-7-A_A123_20261216-090500-2.tvx",
                                        "TK-7-A_A123_20261216-090500.tvx",
                                        "TK-7-A_A123_20261216-090400.tvx"}));
    const std::vector<AsFoundBackup> all = store.List();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all.front().path.filename(), "OTHER_none_20261216-090600.tvx");
    EXPECT_EQ(all.front().vehicle, "OTHER");
    EXPECT_EQ(all.front().serialNumber, "none");
}

TEST_F(AsFoundStoreTest, KeepsTheLatestFiftyOfEachVehicle) {
    const AsFoundStore store(folder);
    ASSERT_TRUE(store.Write({"OTHER", "S", "x"}, At(0)).ok);
    // i / 60 + 1 and i % 60 give minute 1 with seconds 0 to 51. After pruning to kKeptPerVehicle,
    // the newest kept is second 51 and the oldest second 2, so seconds 0 and 1 are gone.
    for (int i = 0; i < 52; ++i)
        ASSERT_TRUE(store.Write({"T1", "S", "x"}, At(i / 60 + 1, i % 60)).ok);
    const std::vector<AsFoundBackup> kept = store.List("T1");
    ASSERT_EQ(kept.size(), AsFoundStore::kKeptPerVehicle);
    EXPECT_EQ(kept.front().stamp, "20261216-090151");
    EXPECT_EQ(kept.back().stamp, "20261216-090102");  // the two oldest went
    EXPECT_EQ(store.List("OTHER").size(), 1u);        // another vehicle's are not counted
}

TEST_F(AsFoundStoreTest, AWriteThatCannotHappenSaysWhy) {
    fs::create_directories(folder);
    // A plain file named 'backups' stands where the folder must go, so Write fails, and its error
    // names that path.
    std::ofstream(folder / "backups") << "a file where the folder should be";
    const auto written = AsFoundStore(folder).Write({"T1", "S", "x"}, At(1));
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.error.find("backups"), std::string::npos) << written.error;
}

TEST(AsFoundCopyTest, IsTheControllersFileNamedByItsVehicleAndSerialNumber) {
    auto head = test::ActivatedCatalogue();
    test::FillAsRead(*head);
    StoreText(*head->Find(id::kVehicleId, 0), "T-42");
    const AsFoundCopy copy = TakeAsFoundCopy(*head, "1.00");
    EXPECT_EQ(copy.vehicleId, "T-42");
    EXPECT_EQ(copy.serialNumber, "A1");  // the first compartment's sensor
    // It loads back as any saved file does.
    const std::atomic<bool> stop{false};
    EXPECT_TRUE(ReadCalibrationBytes(copy.bytes, *head, stop).ok);
}

}  // namespace
}  // namespace tvx
