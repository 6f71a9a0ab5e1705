/*
 * Joins a label, the trimmed vehicle ID and the date with single spaces, then appends the
 * extension with no separator.
 */
#include "file/vehicle_file_name.h"

#include <cstdio>

#include "data/element.h"

namespace tvx {

std::string VehicleFileName(std::string_view what, std::string_view vehicleId,
                            const BackupTime& day, std::string_view extension) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", day.year, day.month, day.day);
    std::string name(what);
    const std::string vehicle = Trim(vehicleId);
    // An ID that trims to empty adds neither a part nor a space, so no double space appears.
    if (!vehicle.empty()) name.append(" ").append(AsFoundStore::NamePart(vehicle));
    return name.append(" ").append(date).append(extension);
}

}  // namespace tvx
