/*
 * Runs the calibration-file load against a simulated controller with three compartments, with the
 * link already established in SetUp. Each test first reads every value and saves it as file text,
 * then edits that text and queues its load. The fixture's helpers pick the set frames out of what
 * went out on the line, so a test can check which records were written and in what order. The
 * first test traces an accepted file: its differences, the writes, the read-back and the text
 * rebuilt from it. The second checks that a refused file puts nothing on the line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "data/element_ids.h"
#include "file/calibration_diff.h"
#include "file/calibration_reader.h"
#include "file/calibration_writer.h"
#include "link/task_builders.h"
#include "support/sim_link_fixture.h"
#include "support/temp_folder.h"

namespace tvx {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Replaces the rest of the first line that starts with `start` after `after` (a section line),
// keeping the line's own start. Fails the test when there is no such line.
std::string Changed(std::string text, const std::string& after, const std::string& start,
                    const std::string& rest) {
    // When `after` is empty or absent, the search starts at the top of the text.
    const std::size_t section = text.find(after);
    const std::size_t at = text.find("\r\n" + start, section == std::string::npos ? 0 : section);
    EXPECT_NE(at, std::string::npos) << start;
    if (at == std::string::npos) return text;
    // The value starts just past the CRLF and the key. For example, with "CO. NAME" it starts 2 +
    // 8 characters after `at`; everything up to the next CRLF is replaced.
    const std::size_t begin = at + 2 + start.size();
    return text.replace(begin, text.find("\r\n", begin) - begin, rest);
}

// Builds the header line of a compartment section, which is what `Changed` takes as `after` to
// confine its search to that compartment.
std::string StartLine(char c) {
    return std::string("-------- START OF DATA COMPARTMENT - ") + c + " -----";
}

// A set frame as the controller received it: block, compartment and the payload's first byte.
struct Set {
    int block;
    char compartment;
    // -1 when the frame is too short to carry a payload byte.
    int first;
};

class LoadThroughLinkTest : public test::SimLinkTest {
  protected:
    // Tests may only queue tasks after MSG_CONTROLLER_FOUND and an established link; the temporary
    // folder must exist before QueueLoad writes into it.
    void SetUp() override {
        sim::SimConfig config;
        config.compartments = 3;
        AddController(0, config);
        Start(0, ReadCalibrationFile);
        ASSERT_TRUE(Await(IsMessage(MSG_CONTROLLER_FOUND)));
        ASSERT_TRUE(Await(IsLinkState(LinkState::kEstablished)));
        ASSERT_FALSE(dir_.Path().empty());
    }

    std::string ReadAndSave() {
        const auto end = Run([](ElementHead& h) { return FullReadTask(h); });
        EXPECT_TRUE(end && end->message == MSG_TRANSFER_DONE);
        // The file text is built from what the full read left in the catalogue, so it matches what
        // the controller holds.
        return WithCatalogue([](ElementHead& h) { return BuildCalibrationText(h, "1.00"); });
    }

    // Both texts are parsed against the same catalogue, so their entries resolve to the same
    // elements before they are compared.
    std::vector<CalibrationDifference> Differences(const std::string& controller,
                                                   const std::string& file) {
        return WithCatalogue([&](ElementHead& h) {
            return CompareCalibrations(ParseCalibrationEntries(controller, h),
                                       ParseCalibrationEntries(file, h));
        });
    }

    std::vector<Set> Sets() {
        std::vector<Set> sets;
        for (const Bytes& w : Writes()) {
            // Frames with 'S' at byte 3 are sets; byte 4 holds the block and byte 5 the
            // compartment.
            if (w.size() >= 8 && w[3] == 'S') {
                sets.push_back({w[4], static_cast<char>(w[5]), w.size() > 8 ? w[7] : -1});
            }
        }
        return sets;
    }

    // Writes the file and queues its load; the reader's verdict (MSG_FILE_LOADED).
    std::optional<Notification> QueueLoad(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        // The temporary stream is flushed and closed at the end of this statement, before the
        // worker is told to read the file.
        std::ofstream(path, std::ios::binary) << bytes;
        thread_->SetLoadFileName(path.string());
        thread_->QueueTask(Task(TaskKind::kLoadFile));
        return Await(IsMessage(MSG_FILE_LOADED));
    }

    test::TempFolder dir_;
};

TEST_F(LoadThroughLinkTest, ChangedFileReachesTheControllerAndReadsBackAsWritten) {
    const std::string saved = ReadAndSave();
    std::string file = Changed(saved, "", "CO. NAME", "              \tNEW OWNER 42   ");
    file = Changed(file, StartLine('1'), "L3 [L]", "                \t4321");
    file = Changed(file, StartLine('2'), "C/HEIGHT [mm]", "         \t2345");
    // Finds compartment 1's level table, then its row 2, then that row's last tab. Everything
    // after that tab, up to the line's end, is the volume column, and it becomes "  9876.5".
    const std::size_t levels = file.find("LEVEL. DATA", file.find(StartLine('1')));
    const std::size_t row2 = file.find("\r\n2 ", levels) + 2;
    const std::size_t volume = file.rfind('\t', file.find("\r\n", row2));
    file.replace(volume + 1, file.find("\r\n", row2) - volume - 1, "  9876.5");
    ASSERT_NE(file, saved);

    std::vector<std::string> keys;
    for (const CalibrationDifference& d : Differences(saved, file)) {
        // System entries carry compartment 0 and are shown as '0', so each key reads like "1 L3
        // [L]".
        keys.push_back(std::string(1, d.compartment ? static_cast<char>(d.compartment) : '0') +
                       " " + d.key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"0 CO. NAME", "1 L3 [L]", "1 LEVEL. DATA --> 2",
                                              "2 C/HEIGHT [mm]"}));

    // Counting the earlier sets lets the checks below look only at what the load wrote.
    const std::size_t setsBefore = Sets().size();
    const auto loaded = QueueLoad("changed.tvx", file);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(FileLoaded(*loaded));
    // Each write and re-read ends with a read of everything.
    for (int i = 0; i < 2; ++i) {
        const auto end = Await(IsTransferEnd());
        ASSERT_TRUE(end);
        EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    }
    // A failure followed by a later success would still fail the test here.
    for (const Notification& n : notes_.All()) EXPECT_NE(n.message, MSG_TRANSFER_FAILED);

    const std::string after =
        WithCatalogue([](ElementHead& h) { return BuildCalibrationText(h, "1.00"); });
    // Byte-for-byte equality means that every edited value, the table row included, reached the
    // controller and came back as written.
    EXPECT_EQ(after, file);
    EXPECT_TRUE(Differences(after, file).empty());

    // At the controller, compartment 1's level table: cleared, rewritten row by row, sorted.
    std::vector<Set> sets = Sets();
    sets.erase(sets.begin(), sets.begin() + static_cast<long>(setsBefore));
    // Each index stays -1 until the matching frame is seen: block 17 clears the table, block 18
    // with 'V' sorts it and block 11 writes a row whose first byte is its row number, counted from
    // 1.
    int reset = -1, sort = -1, firstRow = -1, lastRow = -1, rows = 0, expectedRow = 1;
    for (int i = 0; i < static_cast<int>(sets.size()); ++i) {
        const Set& s = sets[static_cast<std::size_t>(i)];
        if (s.compartment != '1') continue;
        if (s.block == 17 && reset < 0) reset = i;
        if (s.block == 18 && s.first == 'V') sort = i;
        if (s.block == 11) {
            if (firstRow < 0) firstRow = i;
            lastRow = i;
            EXPECT_EQ(s.first, expectedRow++);
            ++rows;
        }
    }
    EXPECT_GT(rows, 1);
    EXPECT_EQ(rows, WithCatalogue([](ElementHead& h) { return h.RowCount(id::kLevelTable, '1'); }));
    // Without the check on the next lines, an unseen clear (-1) would pass this comparison.
    EXPECT_LT(reset, firstRow);
    EXPECT_LT(lastRow, sort);
    EXPECT_GE(reset, 0);
}

TEST_F(LoadThroughLinkTest, RejectedFileWritesNothing) {
    std::string saved = ReadAndSave();
    // The conversion factor becomes text that is not a number, so the reader refuses the file.
    const std::string file = Changed(saved, StartLine('1'), "CONV. FACTOR", "          \tmany");
    const std::size_t setsBefore = Sets().size();
    const auto loaded = QueueLoad("bad.tvx", file);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(FileLoaded(*loaded));
    // A task queued behind it runs next: nothing of the file was queued before it.
    Run([](ElementHead& h) {
        Task t(TaskKind::kRead);
        t.AddElement(h.Find(id::kNumberOfCompartments, 0));
        return t;
    });
    EXPECT_EQ(Sets().size(), setsBefore);
}

}  // namespace
}  // namespace tvx
