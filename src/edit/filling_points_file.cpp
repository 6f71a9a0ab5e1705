/*
 * Saves and reads the points of a calibration by fillings as tab-separated text. FillingRecordText
 * writes a format line, one key line for each subject and settling value, and one line per point;
 * ParseFillingRecord reads that back and refuses the whole text at the first line it does not
 * understand. FillingFilePath gives each vehicle and compartment its own file in a folder, and
 * UnfinishedFillings looks there for compartments '1' to '9'. SaveFillingRecord and
 * LoadFillingRecord move the text between memory and disk, and a load error is prefixed with the
 * file's path.
 */
#include "edit/filling_points_file.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

#include "file/as_found_store.h"
#include "file/file_name.h"

namespace tvx {

namespace {

// After a trailing carriage return is dropped, the first line must be exactly this text, or the
// file is refused.
constexpr std::string_view kFormatLine = "TARNOVEXA FILLING POINTS 1";

// to_chars without a precision gives the shortest text that reads back to the same double, always
// with a point (0.1 gives "0.1"); "nan" is written only if the conversion fails, and ParseNumber
// refuses it because it is not finite.
std::string Number(double value) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("nan");
}

// The whole field must be one finite number, so "12x", an empty field, "inf" and "nan" all fail.
bool ParseNumber(std::string_view text, double& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() &&
           std::isfinite(value);
}

// Splits at every tab and keeps empty fields ("a\t\tb" gives three), and a line without a tab
// gives one field, so the parser can always read f[0].
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

std::string FillingRecordText(const FillingRecord& r) {
    std::string text(kFormatLine);
    text += "\nvehicle\t" + r.subject.vehicleId;
    // The compartment is kept as its digit character ('1' for the first), so it is written as that
    // single character and not as a number.
    text += "\ncompartment\t" + std::string(1, static_cast<char>(r.subject.compartment));
    text += "\ntolerance-mm\t" + Number(r.settling.toleranceMm);
    text += "\nsettle-ms\t" + std::to_string(r.settling.settleMs);
    text += '\n';
    for (const FillingPoint& p : r.points) {
        text += "point\t" + Number(p.litres) + '\t' + Number(p.levelMm) + '\n';
    }
    return text;
}

ReadFillingRecord ParseFillingRecord(std::string_view text) {
    ReadFillingRecord read;
    int lineNumber = 0;
    bool sawFormat = false, sawVehicle = false, sawCompartment = false;
    // Clearing the points means a refused text never hands back some of its points; the lambda
    // returns the record so each refusal is a single return statement.
    auto fail = [&](const std::string& why) {
        read.ok = false;
        read.record.points.clear();
        read.error = "line " + std::to_string(lineNumber) + ": " + why;
        return read;
    };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // The last line needs no newline: end is then the text's size and the loop stops.
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!sawFormat) {
            if (line != kFormatLine) return fail("not a file of filling points");
            sawFormat = true;
            continue;
        }
        // Only blank lines after the format line are skipped; a blank first line is refused.
        if (line.empty()) continue;
        const std::vector<std::string_view> f = Fields(line);
        double a = 0, b = 0;
        // A key given twice keeps its last value, and the points are appended in file order, with
        // no check here that they rise.
        if (f[0] == "vehicle" && f.size() == 2) {
            read.record.subject.vehicleId = std::string(f[1]);
            sawVehicle = true;
        } else if (f[0] == "compartment" && f.size() == 2 && f[1].size() == 1 && f[1][0] >= '1' &&
                   f[1][0] <= '9') {
            read.record.subject.compartment = static_cast<std::uint8_t>(f[1][0]);
            sawCompartment = true;
        } else if (f[0] == "tolerance-mm" && f.size() == 2 && ParseNumber(f[1], a) && a > 0) {
            read.record.settling.toleranceMm = a;
        } else if (f[0] == "settle-ms" && f.size() == 2 && ParseNumber(f[1], a) && a >= 0) {
            read.record.settling.settleMs = static_cast<std::int64_t>(a);
        } else if (f[0] == "point" && f.size() == 3 && ParseNumber(f[1], a) &&
                   ParseNumber(f[2], b)) {
            read.record.points.push_back(FillingPoint{a, b});
        } else {
            return fail("not understood: " + std::string(line.substr(0, 60)));
        }
    }
    if (!sawFormat) return fail("the file is empty");
    if (!sawVehicle || !sawCompartment) return fail("the vehicle or the compartment is missing");
    read.ok = true;
    return read;
}

std::filesystem::path FillingFilePath(const std::filesystem::path& folder,
                                      const FillingSubject& subject) {
    return folder / (AsFoundStore::NamePart(subject.vehicleId) + "_compartment" +
                     std::string(1, static_cast<char>(subject.compartment)) + ".fill");
}

std::vector<FillingRecord> UnfinishedFillings(const std::filesystem::path& folder,
                                              const std::string& vehicleId) {
    std::vector<FillingRecord> found;
    // Only the nine single-digit compartments are looked for. A file that fails to load, names
    // another subject inside than its file name, or holds no points is skipped.
    for (char c = '1'; c <= '9'; ++c) {
        const FillingSubject subject{vehicleId, static_cast<std::uint8_t>(c)};
        const std::filesystem::path path = FillingFilePath(folder, subject);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        ReadFillingRecord read = LoadFillingRecord(path);
        if (read.ok && read.record.subject == subject && !read.record.points.empty())
            found.push_back(std::move(read.record));
    }
    return found;
}

SaveOutcome SaveFillingRecord(const std::filesystem::path& path, const FillingRecord& record) {
    std::error_code ec;
    // The folder is created first, but its error is not checked; only the save's outcome is
    // returned.
    std::filesystem::create_directories(path.parent_path(), ec);
    return SaveFileReplacing(path, FillingRecordText(record));
}

ReadFillingRecord LoadFillingRecord(const std::filesystem::path& path) {
    // Opened in binary, so carriage returns reach the parser, which strips them.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ReadFillingRecord none;
        none.error = "no saved points at " + Utf8FromPath(path);
        return none;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ReadFillingRecord read = ParseFillingRecord(text);
    if (!read.ok) read.error = Utf8FromPath(path) + ": " + read.error;
    return read;
}

}  // namespace tvx
