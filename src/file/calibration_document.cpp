/*
 * Opens a calibration file without a controller. It takes the software version from the SOFTWARE
 * line of the system section, or the one given for the file's family when the file records none,
 * and builds a catalogue activated for that version. It then runs the same reader a load uses, so
 * a file a load would refuse fails here with the same reason and line. The document keeps the
 * catalogue, the opened bytes and the refused values. Text rebuilds the file from the catalogue,
 * ChangesSinceOpened compares that text with the opened bytes, and a successful Save makes the
 * saved text the new starting point.
 */
#include "file/calibration_document.h"

#include <algorithm>
#include <atomic>

#include "data/activation.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_lines.h"
#include "file/calibration_reader.h"
#include "file/calibration_tables.h"
#include "file/calibration_writer.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "file/version_text.h"

namespace tvx {
namespace {

constexpr std::string_view kSoftwareKey = "SOFTWARE";

}  // namespace

// Built once, on the first call, and returned by reference for the rest of the program.
const std::vector<SoftwareFamily>& KnownSoftwareFamilies() {
    static const std::vector<SoftwareFamily> families = {
        {1, "01.00.12", "Family 01"},
        {2, "02.01.00", "Family 02"},
        {11, "11.00.05", "Family 11"},
        {13, "13.00.02", "Family 13"},
    };
    return families;
}

std::optional<std::string> FamilyVersionText(std::string_view given) {
    const std::string text = Trim(given);
    // A whole number is looked up only as a family: "13" gives family 13's version text, and "12"
    // gives nothing rather than being read as a version.
    if (const std::optional<std::int32_t> number = ParseWhole(text)) {
        for (const SoftwareFamily& f : KnownSoftwareFamilies()) {
            if (f.family == *number) return std::string(f.versionText);
        }
        return std::nullopt;
    }
    // A version text as the controller reports it: NN.NN.NN.
    const bool shaped = text.size() == 8 && text[2] == '.' && text[5] == '.' &&
                        std::all_of(text.begin(), text.end(),
                                    [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
    if (!shaped) return std::nullopt;
    return text;
}

std::string RecordedSoftwareVersion(std::string_view bytes) {
    LineCursor cursor(bytes);
    while (const std::optional<std::string_view> line = cursor.Next()) {
        // The scan stops at the first compartment line, so a SOFTWARE key inside a compartment's
        // section never counts.
        if (IsCompartmentLine(*line)) break;
        const LineFields f = SplitFields(*line);
        // A SOFTWARE line with a third field is passed over; one with only blanks as its value
        // gives an empty text, the same as no line.
        if (f.first == kSoftwareKey && f.third.empty()) return Trim(f.second);
    }
    return {};
}

CalibrationDocument::CalibrationDocument(std::unique_ptr<ElementHead> head, std::string bytes,
                                         std::string softwareVersion,
                                         std::vector<RefusedValue> refused)
    : head_(std::move(head)),
      opened_(std::move(bytes)),
      softwareVersion_(std::move(softwareVersion)),
      refused_(std::move(refused)) {}

std::uint8_t CalibrationDocument::Compartments() const {
    // Only '1' to '9' are counts; any other byte, an unset one included, reads as 0.
    const std::uint8_t n = head_->FirstByte(id::kNumberOfCompartments, 0);
    return n >= '1' && n <= '9' ? n : 0;
}

std::string CalibrationDocument::Text() const {
    return BuildEditedCalibrationText(*head_, ProgramVersionText());
}

std::vector<CalibrationDifference> CalibrationDocument::ChangesSinceOpened() const {
    // The opened bytes stand as the first file, so each difference sets the opened text against
    // what a save would write now.
    return CompareFiles(opened_, Text());
}

SaveOutcome CalibrationDocument::Save(const std::filesystem::path& path) {
    std::string text = Text();
    SaveOutcome outcome = SaveFileWithBackup(path, text);
    // On a failed save the opened text and the refusals stay, and changes are still measured from
    // the file as it was opened.
    if (outcome.ok) {
        opened_ = std::move(text);
        refused_.clear();  // what they held is what the file now says
    }
    return outcome;
}

OpenedDocument OpenCalibrationBytes(std::string bytes, std::string_view familyVersion) {
    OpenedDocument opened;
    std::string version = RecordedSoftwareVersion(bytes);
    // The file's own version always wins; `familyVersion` is used only when the file records none.
    if (version.empty()) {
        if (familyVersion.empty()) {
            opened.needsFamily = true;
            opened.error = "the file records no software version: say which family it is for";
            return opened;
        }
        version = std::string(familyVersion);
    }
    std::unique_ptr<ElementHead> head = BuildActivatedCatalogue(version);
    // The flag is never set, so the read always runs to its end.
    const std::atomic<bool> stop{false};
    LoadPlan plan = ReadCalibrationBytes(bytes, *head, stop);
    if (!plan.ok) {
        opened.error = plan.error;
        return opened;
    }
    RelabelByUnits(*head);
    opened.document = std::make_unique<CalibrationDocument>(
        std::move(head), std::move(bytes), std::move(version), std::move(plan.refused));
    return opened;
}

OpenedDocument OpenCalibrationDocument(const std::filesystem::path& path,
                                       std::string_view familyVersion) {
    std::string bytes;
    std::string error;
    // A read failure is passed on as ReadFileBytes words it; only failures of the opening below
    // get the path put in front.
    if (!ReadFileBytes(path, bytes, error)) return {nullptr, error, false};
    OpenedDocument opened = OpenCalibrationBytes(std::move(bytes), familyVersion);
    if (!opened.document) opened.error = Utf8FromPath(path) + ": " + opened.error;
    return opened;
}

}  // namespace tvx
