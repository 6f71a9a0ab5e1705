/*
 * Checks the filling-points file on its own: a record written as text parses back to the same
 * values, any line the parser does not understand fails the whole read, and a file found on disk
 * is refused rather than taken or overwritten when it belongs to another vehicle or is broken.
 */
#include "edit/filling_points_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "edit/filling_session.h"
#include "support/temp_folder.h"

namespace tvx {
namespace {

// A third and 1e-7 have no short decimal form, so the exact comparisons below show that the text
// keeps every bit of each double.
FillingRecord Sample() {
    FillingRecord r;
    r.subject = FillingSubject{"TRUCK 7", '3'};
    r.settling.toleranceMm = 0.5;
    r.settling.settleMs = 8000;
    r.points = {{0.0, 12.3}, {100.1, 81.75}, {1.0 / 3.0, 1e-7}};
    return r;
}

TEST(FillingPointsFile, EveryValueReadsBackExactly) {
    const FillingRecord r = Sample();
    const ReadFillingRecord back = ParseFillingRecord(FillingRecordText(r));
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.record.subject, r.subject);
    EXPECT_EQ(back.record.points, r.points);
    EXPECT_EQ(back.record.settling.toleranceMm, 0.5);
    EXPECT_EQ(back.record.settling.settleMs, 8000);
}

TEST(FillingPointsFile, ALineNotUnderstoodRefusesTheWholeFile) {
    const std::string good = FillingRecordText(Sample());
    const struct {
        std::string text;
        const char* where;
    } bad[] = {
        {"", "line 0"},
        {"something else\n", "line 1"},
        {good + "point\t5\n", "line 9"},
        {good + "point\t5,5\t3\n", "line 9"},
        {good + "point\tinf\t3\n", "line 9"},
        {good.substr(0, good.find("compartment")), "missing"},
    };
    // Each case names the text its error must contain: the line at fault, or "missing" when the
    // compartment line never came.
    for (const auto& b : bad) {
        const ReadFillingRecord read = ParseFillingRecord(b.text);
        EXPECT_FALSE(read.ok) << b.text;
        // A refused file gives no points at all, not the ones read before the fault.
        EXPECT_TRUE(read.record.points.empty());
        EXPECT_NE(read.error.find(b.where), std::string::npos) << read.error;
    }
}

TEST(FillingPointsFile, AnotherSubjectsFileIsNeitherTakenNorOverwritten) {
    test::TempFolder folder;
    const FillingRecord r = Sample();
    const auto path = FillingFilePath(folder.Path(), r.subject);
    // The subject gives the name: "TRUCK 7" with compartment '3' becomes
    // "TRUCK-7_compartment3.fill".
    EXPECT_EQ(path.filename(), "TRUCK-7_compartment3.fill");
    ASSERT_TRUE(SaveFillingRecord(path, r).ok);

    const auto other = FillingSession::Open(path, FillingSubject{"TRUCK 8", '3'});
    EXPECT_FALSE(other.session);
    EXPECT_NE(other.error.find("another vehicle"), std::string::npos);
    const ReadFillingRecord still = LoadFillingRecord(path);
    ASSERT_TRUE(still.ok);
    EXPECT_EQ(still.record.points, r.points);

    std::ofstream(path, std::ios::binary) << "TARNOVEXA FILLING POINTS 1\nvehicle\tTRUCK 7\n"
                                             "compartment\t3\npoint\t12\n";
    const auto broken = FillingSession::Open(path, r.subject);
    EXPECT_FALSE(broken.session);
    EXPECT_NE(broken.error.find("line 4"), std::string::npos) << broken.error;
}

}  // namespace
}  // namespace tvx
