/*
 * Tests the conversion of controller clock texts into date and time labels and into a picker
 * preset. MakeDateLabel and MakeTimeLabel build two-digit fields. ControllerClockLabels returns
 * one optional per label, so a bad text blanks only its own label. PickerPreset needs both texts
 * and a date that exists on the calendar.
 */
#include "ui/clock/clock_labels.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tvx::test {
namespace {

// The year 2007 shows as "07" because only its last two digits are kept. Single-digit days,
// months, hours, minutes and seconds get a leading zero, as in "03/03/07" and "09:05:07".
TEST(ClockLabels, TwoDigitsEachYearCutToItsLastTwo) {
    EXPECT_EQ(ui::MakeDateLabel(2007, 3, 3), "03/03/07");
    EXPECT_EQ(ui::MakeTimeLabel(9, 5, 7), "09:05:07");
    EXPECT_EQ(ui::MakeDateLabel(2010, 12, 31), "31/12/10");
}

// One case holds the controller texts and the labels expected from them. The first case shows the
// order: date "140326" becomes "14/03/26" and time "143752" becomes "14:37:52". A nullopt means no
// label may be made.
struct ControllerCase {
    const char* date;
    const char* time;
    std::optional<std::string> dateLabel;
    std::optional<std::string> timeLabel;
};

// Named by its texts, so that a case reads the same in every run's list.
void PrintTo(const ControllerCase& c, std::ostream* out) {
    *out << '"' << c.date << "\" \"" << c.time << '"';
}

class ControllerClock : public ::testing::TestWithParam<ControllerCase> {};

TEST_P(ControllerClock, LabelsOnlyFromNumbers) {
    const ControllerCase& c = GetParam();
    // Both labels are compared as optionals, so a case expecting nullopt fails whenever any label
    // comes out.
    const ui::ClockLabels labels = ui::ControllerClockLabels(c.date, c.time);
    EXPECT_EQ(labels.date, c.dateLabel);
    EXPECT_EQ(labels.time, c.timeLabel);
}

// A space inside the time ("14 752") makes it no number, so neither label is made for that case.
INSTANTIATE_TEST_SUITE_P(
    , ControllerClock,
    ::testing::Values(ControllerCase{"140326", "143752", "14/03/26", "14:37:52"},
                      // Before the first read: nothing changes.
                      ControllerCase{"", "", std::nullopt, std::nullopt},
                      ControllerCase{"140326", "14 752", std::nullopt, std::nullopt},
                      // A date that is no number leaves the time label alone to change.
                      ControllerCase{"1403AB", "090507", std::nullopt, "09:05:07"}));

// "140326" reads as day 14, month 3 and year 26, which becomes 2026. The seconds "52" of the time
// are dropped.
TEST(PickerPreset, TakesTheControllersClockToTheMinute) {
    const auto preset = ui::PickerPreset("140326", "143752");
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->year, 2026);
    EXPECT_EQ(preset->month, 3);
    EXPECT_EQ(preset->day, 14);
    EXPECT_EQ(preset->hour, 14);
    EXPECT_EQ(preset->minute, 37);
}

// Each pair fails a different way: a day past the month's end, month 00, hour 25, letters in the
// time, and empty texts.
TEST(PickerPreset, NothingForTextsThatNameNoDateOrTime) {
    for (const auto& [date, time] :
         std::vector<std::pair<std::string, std::string>>{{"310226", "120000"},  // 31 February
                                                          {"140026", "120000"},
                                                          {"140326", "250000"},
                                                          {"140326", "12AB00"},
                                                          {"", ""}}) {
        EXPECT_FALSE(ui::PickerPreset(date, time)) << date << " " << time;
    }
}

}  // namespace
}  // namespace tvx::test
