/*
 * Turns catalogue contents and calibration comparisons into the identities and change lists an
 * event record stores, with every text converted from Windows-1252 to UTF-8. ElementName names
 * differences and catalogue values in one form, which ChangesOf relies on to match planned values
 * against those not taken; LoadEvent builds a load event from those changes and the file's
 * SHA-256.
 */
#include "records/controller_changes.h"

#include <set>
#include <string>

#include "data/element_ids.h"
#include "data/text_encoding.h"
#include "file/calibration_tables.h"
#include "file/comparison_report.h"
#include "records/chain_hash.h"

namespace tvx::records {

ControllerIdentity IdentityOf(const ElementHead& head, std::string_view softwareVersion) {
    // The vehicle id comes from the system (0) and the serial number from compartment '1', a
    // character code; each text is trimmed before conversion.
    return {Windows1252ToUtf8(Trim(head.RawText(id::kVehicleId, 0))),
            Windows1252ToUtf8(Trim(head.RawText(id::kSerialNumber, '1'))),
            Windows1252ToUtf8(Trim(softwareVersion))};
}

std::string ElementName(const CalibrationDifference& d) {
    return PlaceText(d.compartment) + ": " + Windows1252ToUtf8(d.key);
}

std::string ElementName(const ElementHead& head, const Element& element) {
    std::string key = element.FileKey();
    // A cell (row above 0) is named by the table element of the same identifier and compartment
    // plus its row: row 3 gives the table's name then " 3".
    if (element.Row() > 0) {
        const Element* table = head.Find(element.Identifier(), element.Compartment());
        key = HeadKeyName(table != nullptr ? table->FileKey() : std::string()) + " " +
              std::to_string(element.Row());
    }
    if (Trim(key).empty()) key = element.Label();
    return PlaceText(element.Compartment()) + ": " + Windows1252ToUtf8(key);
}

std::vector<Change> ChangesOf(const std::vector<CalibrationDifference>& planned, Outcome outcome,
                              const std::vector<CalibrationDifference>& notTaken) {
    std::set<std::string> refused;
    // Matching is by name alone: any planned difference whose name is in notTaken is marked
    // kNotTaken, whatever outcome was passed.
    for (const CalibrationDifference& d : notTaken) refused.insert(ElementName(d));
    std::vector<Change> changes;
    for (const CalibrationDifference& d : planned) {
        const std::string name = ElementName(d);
        changes.push_back({name, Windows1252ToUtf8(d.controllerText), Windows1252ToUtf8(d.fileText),
                           refused.contains(name) ? Outcome::kNotTaken : outcome});
    }
    return changes;
}

EventRecord LoadEvent(std::string_view kind, const std::string& path, std::string_view bytes,
                      const std::vector<CalibrationDifference>& planned, Outcome result,
                      const std::vector<CalibrationDifference>& notTaken) {
    // A load the controller answered to the end took every value it did not refuse.
    const Outcome each = result == Outcome::kNotTaken ? Outcome::kTaken : result;
    return {std::string(kind), path, Sha256Hex(bytes), result, ChangesOf(planned, each, notTaken)};
}

}  // namespace tvx::records
