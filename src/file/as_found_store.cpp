#include "file/as_found_store.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "data/element_ids.h"
#include "file/calibration_writer.h"
#include "file/file_name.h"
#include "file/file_save.h"

namespace tvx {

namespace {

constexpr std::string_view kExtension = ".tvx";
constexpr char kSeparator = '_';

// "<vehicle>_<serial>_<stamp>" back into its parts; nothing for a file of another name.
std::optional<AsFoundBackup> Parse(const std::filesystem::path& path) {
    // Other files may lie in the folder under any name: read as UTF-8, never in the system's
    // 8-bit code page, which has no letter for some of them.
    if (Utf8FromPath(path.extension()) != kExtension) return std::nullopt;
    const std::string stem = Utf8FromPath(path.stem());
    const std::size_t first = stem.find(kSeparator);
    if (first == std::string::npos) return std::nullopt;
    const std::size_t second = stem.find(kSeparator, first + 1);
    if (second == std::string::npos || stem.find(kSeparator, second + 1) != std::string::npos)
        return std::nullopt;
    AsFoundBackup backup{path, stem.substr(0, first), stem.substr(first + 1, second - first - 1),
                         stem.substr(second + 1)};
    // YYYYMMDD-HHMMSS at least.
    if (backup.stamp.size() < 15 || backup.stamp[8] != '-') return std::nullopt;
    return backup;
}

std::string Stamp(const BackupTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

// Newest first: the stamps sort as text, a second copy in the same second ("-2") after the first.
bool Newer(const AsFoundBackup& a, const AsFoundBackup& b) {
    if (a.stamp.size() != b.stamp.size() && a.stamp.compare(0, 15, b.stamp, 0, 15) == 0)
        return a.stamp.size() > b.stamp.size();
    return a.stamp > b.stamp;
}

}  // namespace

AsFoundCopy TakeAsFoundCopy(ElementHead& head, std::string_view versionText) {
    AsFoundCopy copy;
    copy.vehicleId = Trim(head.RawText(id::kVehicleId, 0));
    copy.serialNumber = Trim(head.RawText(id::kSerialNumber, '1'));
    copy.bytes = BuildCalibrationText(head, versionText);
    return copy;
}

AsFoundStore::AsFoundStore(const std::filesystem::path& dataFolder)
    : folder_(dataFolder / "backups") {}

std::string AsFoundStore::NamePart(std::string_view text) {
    std::string part;
    for (const char c : text) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        part += plain ? c : '-';
    }
    // Blanks around the text are never part of it; a name needs something in each part.
    return part.empty() ? std::string("none") : part;
}

AsFoundStore::Written AsFoundStore::Write(const AsFoundCopy& copy, const BackupTime& time) const {
    Written written;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        written.error =
            "the folder " + Utf8FromPath(folder_) + " cannot be created: " + ec.message();
        return written;
    }
    const std::string vehicle = NamePart(Trim(copy.vehicleId));
    const std::string base =
        vehicle + kSeparator + NamePart(Trim(copy.serialNumber)) + kSeparator + Stamp(time);
    std::filesystem::path path = folder_ / (base + std::string(kExtension));
    // Two copies in one second (two controllers of one truck, or a clock set back) both stay.
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = folder_ / (base + "-" + std::to_string(n) + std::string(kExtension));
    const SaveOutcome saved = SaveFileReplacing(path, copy.bytes);
    if (!saved.ok) {
        written.error = saved.error;
        return written;
    }
    written.ok = true;
    written.path = path;
    const std::vector<AsFoundBackup> kept = List(copy.vehicleId);
    for (std::size_t i = kKeptPerVehicle; i < kept.size(); ++i)
        std::filesystem::remove(kept[i].path, ec);  // one left behind costs only disk space
    return written;
}

std::vector<AsFoundBackup> AsFoundStore::List(const std::optional<std::string>& vehicleId) const {
    std::vector<AsFoundBackup> backups;
    std::error_code ec;
    const std::optional<std::string> vehicle =
        vehicleId ? std::optional(NamePart(Trim(*vehicleId))) : std::nullopt;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::optional<AsFoundBackup> backup = Parse(it->path());
        if (backup && (!vehicle || backup->vehicle == *vehicle))
            backups.push_back(std::move(*backup));
    }
    std::sort(backups.begin(), backups.end(), Newer);
    return backups;
}

}  // namespace tvx
