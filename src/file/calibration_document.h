#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/element_head.h"
#include "data/load_plan.h"
#include "file/calibration_diff.h"
#include "file/file_save.h"

namespace tvx {

// A software family a file without a SOFTWARE line can be opened as: the version text that
// stands for it carries everything the family's controllers can have.
struct SoftwareFamily {
    int family;
    const char* versionText;
    const char* description;
};
const std::vector<SoftwareFamily>& KnownSoftwareFamilies();
// The stand-in version text for a family given as its number ("13") or a version text itself
// ("13.01.02"); nothing when it is neither.
std::optional<std::string> FamilyVersionText(std::string_view given);

// The software version the file records on its SOFTWARE line in the system section; empty when
// it has none or only blanks there.
std::string RecordedSoftwareVersion(std::string_view bytes);

// A calibration file opened on its own, without a controller: its values in a catalogue of their
// own, activated for the software version the file records, so that what is shown, checked and
// saved is what a controller of that software carries.
class CalibrationDocument {
  public:
    CalibrationDocument(std::unique_ptr<ElementHead> head, std::string bytes,
                        std::string softwareVersion, std::vector<RefusedValue> refused);

    ElementHead& Head() { return *head_; }
    const ElementHead& Head() const { return *head_; }
    // The software version the catalogue is activated for (the file's, or its family's).
    const std::string& SoftwareVersion() const { return softwareVersion_; }
    // Values the file gives that their rules refused, with their lines; the elements kept blank.
    const std::vector<RefusedValue>& Refused() const { return refused_; }
    // The number of compartments the file holds ('1'..'9'), 0 when it names none.
    std::uint8_t Compartments() const;

    // The bytes the document saves now, and what saving them would change in the file as it was
    // opened: values the catalogue refused or does not carry, as well as every change made since.
    std::string Text() const;
    std::vector<CalibrationDifference> ChangesSinceOpened() const;

    // Writes the document to `path` atomically, keeping the old file as its .BAK; the saved
    // text becomes what later changes are measured from.
    SaveOutcome Save(const std::filesystem::path& path);

  private:
    std::unique_ptr<ElementHead> head_;
    std::string opened_;
    std::string softwareVersion_;
    std::vector<RefusedValue> refused_;
};

struct OpenedDocument {
    std::unique_ptr<CalibrationDocument> document;  // null on failure
    std::string error;                              // one line for the user on failure
    bool needsFamily = false;  // the file records no software version and none was given
};

// Opens the file's bytes; `familyVersion` is the version text to activate for when the file
// records none (see FamilyVersionText). A file the load path would refuse is refused here with
// the same reason and line.
OpenedDocument OpenCalibrationBytes(std::string bytes, std::string_view familyVersion = {});
OpenedDocument OpenCalibrationDocument(const std::filesystem::path& path,
                                       std::string_view familyVersion = {});

}  // namespace tvx
