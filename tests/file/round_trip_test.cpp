#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_diff.h"
#include "file/calibration_reader.h"
#include "file/calibration_writer.h"
#include "test_catalogue.h"

namespace tvx {
namespace {

// The recoveries are a reading in hexadecimal that no text sets; every other line must come back.
std::string WithoutRecoveries(const std::string& text) {
    std::string out;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find("\r\n", begin);
        end = end == std::string::npos ? text.size() : end + 2;
        if (text.compare(begin, 8, "RECOVERY") != 0) out.append(text, begin, end - begin);
        begin = end;
    }
    return out;
}

class RoundTripTest : public testing::TestWithParam<char> {
  protected:
    void SetUp() override { SetDecimalSeparator(GetParam()); }
    void TearDown() override { SetDecimalSeparator('.'); }
};

TEST_P(RoundTripTest, AFileWrittenAndReadBackGivesTheSameFile) {
    auto source = test::ActivatedCatalogue();
    test::FillAsRead(*source);
    // Values this program has no name for travel as their codes.
    StoreText(*source->Find(id::kUnits, 0), "X");
    source->Find(id::kDielectricConstant, '2')->Data()[0] = 0x07;
    const std::string written = BuildCalibrationText(*source, "1.00");

    auto target = test::ActivatedCatalogue();
    std::atomic<bool> stop{false};
    const LoadPlan plan = ReadCalibrationBytes(written, *target, stop);
    ASSERT_TRUE(plan.ok) << plan.error;
    EXPECT_EQ(WithoutRecoveries(BuildCalibrationText(*target, "1.00")), WithoutRecoveries(written));

    // Every table in the file is cleared first and sorted after its rows are written.
    std::vector<test::Ref> resets, sorts;
    for (char c = '1'; c <= '9'; ++c) {
        resets.insert(resets.end(), {{59, c, 0}, {60, c, 0}});
        sorts.insert(sorts.end(), {{56, c, 0}, {57, c, 0}});
    }
    // Each compartment saves its thermal drift table before its level table.
    for (std::size_t i = 0; i < resets.size(); i += 2) {
        std::swap(resets[i], resets[i + 1]);
        std::swap(sorts[i], sorts[i + 1]);
    }
    EXPECT_EQ(test::Refs(plan.resets), resets);
    EXPECT_EQ(test::Refs(plan.sorts), sorts);
}

INSTANTIATE_TEST_SUITE_P(DecimalSeparators, RoundTripTest, testing::Values('.', ','));

// Files move between PCs whose regional settings differ: every number of a file written with one
// decimal separator loads on a host with the other, and compares equal to what it was.
TEST(RoundTripBetweenHosts, AFileWithTheOtherDecimalSeparatorLoadsTheSameValues) {
    for (const auto& [writer, reader] : {std::pair{'.', ','}, std::pair{',', '.'}}) {
        SCOPED_TRACE(std::string("written with '") + writer + "', read with '" + reader + "'");
        SetDecimalSeparator(writer);
        auto source = test::ActivatedCatalogue();
        test::FillAsRead(*source);
        const std::string written = WithoutRecoveries(BuildCalibrationText(*source, "1.00"));
        ASSERT_NE(written.find(std::string("0") + writer + "5"), std::string::npos);

        SetDecimalSeparator(reader);
        auto target = test::ActivatedCatalogue();
        std::atomic<bool> stop{false};
        const LoadPlan plan = ReadCalibrationBytes(written, *target, stop);
        SetDecimalSeparator('.');
        ASSERT_TRUE(plan.ok) << plan.error;
        SetDecimalSeparator(reader);
        const std::string loaded = WithoutRecoveries(BuildCalibrationText(*target, "1.00"));
        EXPECT_NE(loaded, written) << "the numbers now carry the reader's separator";
        const std::vector<CalibrationDifference> differences = CompareCalibrations(
            ParseCalibrationEntries(loaded, *target), ParseCalibrationEntries(written, *target));
        SetDecimalSeparator('.');
        for (const CalibrationDifference& d : differences)
            ADD_FAILURE() << d.key << ": " << d.controllerText << " | " << d.fileText;
    }
}

}  // namespace
}  // namespace tvx
