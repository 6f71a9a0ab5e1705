/*
 * Computes the controller's moving values and writes them into SimMemory records each time Refresh
 * is called for a block. Nothing is stored between calls except the clock offset: levels follow a
 * sine fill cycle or an attached FillingModel, and temperatures follow their own sine. Wait flags
 * and wetleg and gantry states come from Chance, which hashes the seed, a time slot and a channel.
 * Volumes are read through the compartment's level table in memory when it has one. SetClock
 * shifts the clock by an offset that RefreshClock and ClockSeconds then apply.
 */
#include "sim/live_readings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/value_codec.h"

namespace tvx::sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A full fill-and-empty cycle takes this long: slow enough to watch, quick enough to see move.
constexpr double kFillPeriodMs = 10.0 * 60.0 * 1000.0;
// Temperatures drift with this period, separate from the fill cycle.
constexpr double kDriftPeriodMs = 7.0 * 60.0 * 1000.0;
// Within one slot Chance returns the same value, so wait flags change at most every 5 s, wetlegs
// every 20 s and the gantry every 30 s.
constexpr std::int64_t kWaitSlotMs = 5000;
constexpr std::int64_t kWetlegSlotMs = 20000;
constexpr std::int64_t kGantrySlotMs = 30000;
constexpr int kWetlegs = 8;

// Scrambles the 64 bits with add, xor-shift and multiply steps so that neighbouring inputs give
// unrelated outputs.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Pads with spaces up to `length`, cuts longer text, and never writes past the end of the record.
void PutText(std::vector<std::uint8_t>& record, std::size_t offset, const std::string& text,
             std::size_t length) {
    for (std::size_t i = 0; i < length && offset + i < record.size(); ++i) {
        record[offset + i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
    }
}

// Stores the value as a 32-bit float, most significant byte first; 1.0 becomes 3F 80 00 00.
void PutReal(std::vector<std::uint8_t>& record, std::size_t offset, double value) {
    const float f = static_cast<float>(value);
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof f);
    for (int i = 0; i < 4; ++i) {
        record[offset + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(bits >> (24 - 8 * i));
    }
}

// Five characters, right-aligned, as the controller shows a number on its display.
std::string FiveChars(double value, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5.*f", decimals, value);
    std::string s(buf);
    // A value too wide for its decimals is retried with none, so 12345.6 at one decimal shows as
    // 12346; a value still wider, sign included, shows as 99999.
    if (s.size() > 5) s = decimals > 0 ? FiveChars(value, 0) : std::string("99999");
    return s;
}

// Gives -1 when either character is not a digit.
int TwoDigits(const std::vector<std::uint8_t>& r, std::size_t at) {
    const int a = r[at] - '0';
    const int b = r[at + 1] - '0';
    if (a < 0 || a > 9 || b < 0 || b > 9) return -1;
    return a * 10 + b;
}

}  // namespace

// Years are counted from March, so February and its leap day end each year, and an era holds 400
// years of 146097 days. Tracing 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080,
// and 4 × 146097 + 135080 − 719468 = 0.
std::int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = static_cast<unsigned>((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Undoes DaysFromCivil with the same March-based years and 400-year eras; day 0 gives 1970, 1, 1.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe) + static_cast<int>(era) * 400 + (m <= 2);
}

LiveReadings::LiveReadings(std::uint32_t seed, std::int64_t clockEpochSeconds)
    : seed_(seed), clockEpochSeconds_(clockEpochSeconds) {}

// Adding a compartment again replaces its earlier motion.
void LiveReadings::AddCompartment(std::uint8_t compartment, double heightMm, double capacityLitres,
                                  double phase, double baseTemperatureC) {
    motion_[compartment] = Motion{heightMm, capacityLitres, phase, baseTemperatureC};
}

// Only one compartment follows a model; a later call moves it to another compartment or model.
void LiveReadings::UseFilling(std::uint8_t compartment, const FillingModel* model) {
    fillingCompartment_ = compartment;
    filling_ = model;
}

bool LiveReadings::IsLive(int b) {
    return b == block::kVolume || b == block::kClock || b == 10 || b == block::kWetleg ||
           (b >= 21 && b <= 23) || b == block::kCorrectedLevel;
}

// The channel is shifted to bit 40, above any slot number in use, so channels and slots mix apart.
// The top 53 bits divided by 2^53 give a value in [0, 1).
double LiveReadings::Chance(std::int64_t slot, int channel) const {
    const std::uint64_t h = Mix(Mix(seed_ ^ (static_cast<std::uint64_t>(channel) << 40)) ^
                                static_cast<std::uint64_t>(slot));
    return static_cast<double>(h >> 11) / 9007199254740992.0;
}

double LiveReadings::FillShare(const Motion& m, double nowMs) const {
    // Swings between 0.08 and 0.92 of the height, so the compartment is never shown quite empty or
    // full.
    return 0.5 + 0.42 * std::sin(2.0 * kPi * nowMs / kFillPeriodMs + m.phase);
}

double LiveReadings::Temperature(const Motion& m, double nowMs) const {
    return m.baseTemperatureC + 2.5 * std::sin(2.0 * kPi * nowMs / kDriftPeriodMs + 2.0 * m.phase);
}

double LiveReadings::Volume(const SimMemory& memory, std::uint8_t compartment, const Motion& m,
                            double levelMm) const {
    // Follows the compartment's own level table where it has one, as the controller does.
    const auto* rows = memory.FindRows(block::kLevelTable, compartment);
    // Without a table, the volume is proportional to the level: height 1600 mm, capacity 8000 L,
    // level 400 mm gives 2000 L.
    if (rows == nullptr || rows->empty()) {
        return m.heightMm > 0 ? m.capacityLitres * levelMm / m.heightMm : 0;
    }
    double prevLevel = 0, prevVolume = 0;
    for (const auto& r : *rows) {
        const double level = ReadReal(r.data() + 2);
        const double volume = ReadReal(r.data() + 6);
        // Interpolates inside the first row whose level reaches the wanted one and rises above the
        // row before, starting from 0 mm and 0 L. With rows (100 mm, 500 L) and (200 mm, 1200 L),
        // 150 mm gives 850 L and 50 mm gives 250 L; above the last row its volume is kept.
        if (levelMm <= level && level > prevLevel) {
            return prevVolume + (volume - prevVolume) * (levelMm - prevLevel) / (level - prevLevel);
        }
        prevLevel = level;
        prevVolume = volume;
    }
    return prevVolume;
}

// The clock and the wetleg record are single records refreshed for any compartment; the other
// blocks change only for a compartment added with AddCompartment.
void LiveReadings::Refresh(SimMemory& memory, int b, std::uint8_t compartment, double nowMs) const {
    if (b == block::kClock) {
        RefreshClock(memory, nowMs);
        return;
    }
    const auto now = static_cast<std::int64_t>(nowMs);
    if (b == block::kWetleg) {
        auto& r = memory.Record(b, 0);
        for (int leg = 0; leg < kWetlegs; ++leg) {
            const double c = Chance(now / kWetlegSlotMs, 100 + leg);
            // Each leg reads 'D' about 80% of the time, 'w' 17% and '?' 3%; the gantry byte is 0,
            // 1 or 2 about 70%, 27% and 3% of the time.
            r[static_cast<std::size_t>(leg)] = c < 0.8 ? 'D' : (c < 0.97 ? 'w' : '?');
        }
        const double g = Chance(now / kGantrySlotMs, 200);
        r[8] = g < 0.7 ? 0 : (g < 0.97 ? 1 : 2);
        return;
    }
    auto it = motion_.find(compartment);
    if (it == motion_.end() || !LiveReadings::IsLive(b)) return;
    const Motion& m = it->second;
    // The filled compartment takes the model's noisy sensor reading; the others take their share
    // of the height.
    const double level = filling_ != nullptr && compartment == fillingCompartment_
                             ? filling_->ReadingMm(nowMs)
                             : m.heightMm * FillShare(m, nowMs);
    const double temperature = Temperature(m, nowMs);
    const double volume = Volume(memory, compartment, m, level);
    auto& r = memory.Record(b, compartment);
    switch (b) {
        case block::kVolume: {
            // Unless byte 21 of the vehicle record is 'M', the display shows the volume; with 'M'
            // it shows the level.
            const bool litres = memory.Record(block::kVehicle, 0)[21] != 'M';
            PutText(r, 0, FiveChars(litres ? volume : level, 0), 5);
            r[5] = Chance(now / kWaitSlotMs, compartment) < 0.1 ? 1 : 0;
            break;
        }
        case 10:
            // Level and temperature are rounded to a tenth before being stored as floats.
            PutReal(r, 0, std::round(level * 10.0) / 10.0);
            PutReal(r, 4, std::round(temperature * 10.0) / 10.0);
            break;
        case 21:
            // The three sensors read 0.4 below, 0.3 above and exactly at the compartment's
            // temperature.
            PutText(r, 0, FiveChars(temperature - 0.4, 1), 5);
            break;
        case 22:
            PutText(r, 0, FiveChars(temperature + 0.3, 1), 5);
            break;
        case 23:
            PutText(r, 0, FiveChars(temperature, 1), 5);
            break;
        case block::kCorrectedLevel: {
            // Volume at the reference temperature of 15 degrees, for a light fuel's expansion.
            const double corrected = volume * (1.0 - 0.00095 * (temperature - 15.0));
            PutText(r, 0, FiveChars(volume, 0), 5);
            PutText(r, 5, FiveChars(corrected, 0), 5);
            // Uses channel 50 plus the compartment, apart from the volume block's flag for the
            // same compartment.
            r[10] = Chance(now / kWaitSlotMs, 50 + compartment) < 0.1 ? 1 : 0;
            break;
        }
        default:
            break;
    }
}

std::int64_t LiveReadings::ClockSeconds(double nowMs) const {
    // Whole seconds of wire time are added, truncated, on top of the start time and any offset set
    // by SetClock.
    return clockEpochSeconds_ + clockOffsetSeconds_ + static_cast<std::int64_t>(nowMs / 1000.0);
}

void LiveReadings::RefreshClock(SimMemory& memory, double nowMs) const {
    const std::int64_t s = ClockSeconds(nowMs);
    std::int64_t days = s / 86400;
    std::int64_t secs = s % 86400;
    // Keeps the time of day in 0 to 86399 for times before 1970 by borrowing a day.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    int y = 0, mo = 0, d = 0;
    CivilFromDays(days, y, mo, d);
    char date[16], time[16];
    // The date goes in as DDMMYY at offset 0 and the time as HHMMSS at offset 7, leaving byte 6
    // untouched; 90061 s gives 020170 and 010101.
    std::snprintf(date, sizeof date, "%02d%02d%02d", d % 100, mo % 100, y % 100);
    std::snprintf(time, sizeof time, "%02d%02d%02d", static_cast<int>(secs / 3600),
                  static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
    auto& r = memory.Record(block::kClock, 0);
    PutText(r, 0, date, 6);
    PutText(r, 7, time, 6);
}

bool LiveReadings::SetClock(const std::vector<std::uint8_t>& r, double nowMs) {
    if (r.size() < 13) return false;
    const int d = TwoDigits(r, 0), mo = TwoDigits(r, 2), y = TwoDigits(r, 4);
    const int h = TwoDigits(r, 7), mi = TwoDigits(r, 9), s = TwoDigits(r, 11);
    if (d < 1 || d > 31 || mo < 1 || mo > 12 || y < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        s < 0 || s > 59) {
        return false;
    }
    // Two-digit years are taken as 2000 to 2099.
    const std::int64_t wanted = DaysFromCivil(2000 + y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
    // The old offset is taken out first, so repeated settings do not add up; once set,
    // ClockSeconds(nowMs) equals the wanted time and runs on from there.
    clockOffsetSeconds_ = wanted - (ClockSeconds(nowMs) - clockOffsetSeconds_);
    return true;
}

}  // namespace tvx::sim
