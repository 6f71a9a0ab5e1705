#pragma once

#include <string>
#include <string_view>

#include "file/as_found_store.h"

namespace tvx {

// The name a save dialog offers for a file about one vehicle: "<what> <vehicle> <YYYY-MM-DD>"
// and the extension, the vehicle as the as-found copies' names hold it ("Service report TK-7-A
// 2026-12-16.pdf"). An empty vehicle ID leaves the vehicle out.
std::string VehicleFileName(std::string_view what, std::string_view vehicleId,
                            const BackupTime& day, std::string_view extension);

}  // namespace tvx
