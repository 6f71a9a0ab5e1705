#pragma once

#include <optional>
#include <string>

// The texts of the Date and Time group, apart from the widgets: the clock labels and the date and
// time the controller's clock texts ("DDMMYY", "HHMMSS") stand for.
namespace tvx::ui {

// "DD/MM/YY" and "HH:MM:SS"; each part is two digits, a longer number cut to its last two.
std::string MakeDateLabel(int year, int month, int day);
std::string MakeTimeLabel(int hour, int minute, int second);

struct ClockLabels {
    std::optional<std::string> date;
    std::optional<std::string> time;
};
// The controller labels for its clock texts. A time whose parts are not numbers gives neither
// label; a date that is not numbers gives the time label only.
ClockLabels ControllerClockLabels(const std::string& dateText, const std::string& timeText);

// A calendar date and a time of day to the minute.
struct PickedDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
};
// What the pickers are preset to from the controller's clock texts (year 2000 + YY, seconds
// left out); nothing when either text does not hold numbers or names no real date or time.
std::optional<PickedDateTime> PickerPreset(const std::string& dateText,
                                           const std::string& timeText);

}  // namespace tvx::ui
