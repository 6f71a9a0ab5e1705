#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/element_head.h"

namespace tvx {

// The controller's values as they were read, before anything was written to it: a calibration
// file's bytes in memory, with what names its backup.
struct AsFoundCopy {
    std::string vehicleId;     // the vehicle identifier ("TRUCK No."), blanks removed
    std::string serialNumber;  // the serial number of compartment 1's sensor
    std::string bytes;
};

// Takes the copy from the catalogue as a full read left it (callers hold the catalogue lock;
// each compartment's dielectric choices become those of its sensor, as after a save).
AsFoundCopy TakeAsFoundCopy(ElementHead& head, std::string_view versionText);

// The local date and time a backup is named by, from the caller's clock.
struct BackupTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// One backup on disk.
struct AsFoundBackup {
    std::filesystem::path path;
    std::string vehicle;  // as in the name: characters other than letters, digits and '-' as '-'
    std::string serialNumber;  // likewise
    std::string stamp;         // "YYYYMMDD-HHMMSS", and "-n" for a second one in that second
};

// The as-found copies kept in the "backups" folder of the user's data location, named
// "<vehicle>_<serial number>_<YYYYMMDD-HHMMSS>.tvx" and pruned to the latest kKeptPerVehicle of
// each vehicle. Shared by the window and the command line.
class AsFoundStore {
  public:
    static constexpr std::size_t kKeptPerVehicle = 50;

    // `dataFolder` is the user's data location the caller chose; nothing is created until a write.
    explicit AsFoundStore(const std::filesystem::path& dataFolder);

    const std::filesystem::path& Folder() const { return folder_; }

    struct Written {
        bool ok = false;
        std::filesystem::path path;
        std::string error;  // one line for the user when ok is false
    };
    // Writes the copy completely or not at all, then removes the vehicle's oldest copies beyond
    // kKeptPerVehicle.
    Written Write(const AsFoundCopy& copy, const BackupTime& time) const;

    // Newest first; only the vehicle's when one is given (compared as the names hold it).
    std::vector<AsFoundBackup> List(const std::optional<std::string>& vehicleId = {}) const;

    // A vehicle identifier or serial number as a backup's name holds it.
    static std::string NamePart(std::string_view text);

  private:
    std::filesystem::path folder_;
};

}  // namespace tvx
