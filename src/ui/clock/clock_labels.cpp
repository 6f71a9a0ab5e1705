/*
 * Builds the two-digit clock labels and reads the controller's fixed-width clock texts. Part takes
 * two characters at a fixed offset and parses them; ControllerClockLabels turns the parts into
 * labels and PickerPreset into a checked calendar date and time, both taking the year as 2000 plus
 * the two digits.
 */
#include "ui/clock/clock_labels.h"

#include <chrono>

#include "data/value_codec.h"

namespace tvx::ui {
namespace {

// Decimal, "0" in front up to two characters, a longer text cut to its last two.
std::string TwoDigits(int value) {
    // Example: 7 gives "07" and 2024 gives "24", so a full year comes out as its last two digits.
    std::string text = std::to_string(value);
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    return text.substr(text.size() - 2);
}

// Characters `from` and `from + 1` of the text as a whole number.
std::optional<int> Part(const std::string& text, std::size_t from) {
    // A text too short for the part gives nothing; a time text "1230" has no seconds, so
    // ControllerClockLabels gives no label at all.
    if (text.size() < from + 2) return std::nullopt;
    const std::string part = text.substr(from, 2);
    // Blanks would be taken by the number reader; a clock text has none.
    if (part.find(' ') != std::string::npos) return std::nullopt;
    return ParseWhole(part);
}

}  // namespace

std::string MakeDateLabel(int year, int month, int day) {
    return TwoDigits(day) + "/" + TwoDigits(month) + "/" + TwoDigits(year);
}

std::string MakeTimeLabel(int hour, int minute, int second) {
    return TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second);
}

ClockLabels ControllerClockLabels(const std::string& dateText, const std::string& timeText) {
    ClockLabels labels;
    const auto hour = Part(timeText, 0);
    const auto minute = Part(timeText, 2);
    const auto second = Part(timeText, 4);
    // The date is parsed only after the time has succeeded.
    if (!hour || !minute || !second) return labels;
    labels.time = MakeTimeLabel(*hour, *minute, *second);
    const auto day = Part(dateText, 0);
    const auto month = Part(dateText, 2);
    const auto year = Part(dateText, 4);
    // Example: date text "140325" gives day 14, month 3, year 2025, shown as "14/03/25".
    if (day && month && year) labels.date = MakeDateLabel(2000 + *year, *month, *day);
    return labels;
}

std::optional<PickedDateTime> PickerPreset(const std::string& dateText,
                                           const std::string& timeText) {
    const auto hour = Part(timeText, 0);
    const auto minute = Part(timeText, 2);
    const auto day = Part(dateText, 0);
    const auto month = Part(dateText, 2);
    const auto year = Part(dateText, 4);
    if (!hour || !minute || !day || !month || !year) return std::nullopt;
    // Seconds are never read, so a bad seconds field does not stop the preset.
    if (*hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) return std::nullopt;
    // date.ok() checks the day against the month: "310225" names 31 February and gives nothing.
    const std::chrono::year_month_day date{std::chrono::year(2000 + *year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // The explicit lower bounds catch negative parts that the unsigned casts above would wrap.
    if (*month < 1 || *day < 1 || !date.ok()) return std::nullopt;
    return PickedDateTime{2000 + *year, *month, *day, *hour, *minute};
}

}  // namespace tvx::ui
