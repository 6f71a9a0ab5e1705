#include "records/controller_changes.h"

#include <set>
#include <string>

#include "data/element_ids.h"
#include "data/text_encoding.h"
#include "file/comparison_report.h"

namespace tvx::records {

ControllerIdentity IdentityOf(const ElementHead& head, std::string_view softwareVersion) {
    return {Windows1252ToUtf8(Trim(head.RawText(id::kVehicleId, 0))),
            Windows1252ToUtf8(Trim(head.RawText(id::kSerialNumber, '1'))),
            Windows1252ToUtf8(Trim(softwareVersion))};
}

std::string ElementName(const CalibrationDifference& d) {
    return PlaceText(d.compartment) + ": " + Windows1252ToUtf8(d.key);
}

std::vector<Change> ChangesOf(const std::vector<CalibrationDifference>& planned, Outcome outcome,
                              const std::vector<CalibrationDifference>& notTaken) {
    std::set<std::string> refused;
    for (const CalibrationDifference& d : notTaken) refused.insert(ElementName(d));
    std::vector<Change> changes;
    for (const CalibrationDifference& d : planned) {
        const std::string name = ElementName(d);
        changes.push_back({name, Windows1252ToUtf8(d.controllerText), Windows1252ToUtf8(d.fileText),
                           refused.contains(name) ? Outcome::kNotTaken : outcome});
    }
    return changes;
}

}  // namespace tvx::records
