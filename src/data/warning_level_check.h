#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tvx {

class ElementHead;

// The warning levels of a compartment sit one under the other, from L2 (MAX+) at the top down
// to L6 (MIN-): L2 >= L3 >= SFL >= L4 >= L5 >= L6, as every controller keeps them, and none of
// them above what the compartment holds. A level that breaks this is almost always a typing
// error (a digit too many, a volume typed as a level), which the controller takes without a
// word and then raises its alarms at the wrong filling. So every place that writes them checks
// them together first, and asks before it writes them anyway.

// One warning level as it is about to be written: its identifier, its caption and its text.
struct WarningLevelValue {
    std::uint8_t identifier = 0;
    std::string name;  // "L3 (L)"
    std::string text;  // "2548"
};

// What the compartment holds: the largest volume of its level-volume table, or in a controller
// that keeps its levels in millimetres the table's highest level.
struct CompartmentCapacity {
    double value = 0;
    std::string text;  // "2604.6 L", the unit as the table's column names it
};

struct WarningLevelBreach {
    enum class Kind {
        kAboveHigherLevel,  // above the level that should be over it
        kAboveCapacity,     // above what the compartment holds
    };
    std::uint8_t compartment = 0;  // '1'..'9'
    Kind kind = Kind::kAboveHigherLevel;
    WarningLevelValue level;  // the level that breaks the rule
    // The level it should be under (kAboveHigherLevel); its name is empty for kAboveCapacity.
    WarningLevelValue higher;
    CompartmentCapacity capacity;  // kAboveCapacity

    bool operator==(const WarningLevelBreach& o) const {
        return compartment == o.compartment && kind == o.kind &&
               level.identifier == o.level.identifier && higher.identifier == o.higher.identifier;
    }
};

// The breaches of the levels given top down (levels whose text is no number are left out, and
// the next one is compared with the last that is one), against each other and against the
// capacity when there is one. Each level is compared with the nearest level above it, so a
// single wrong level gives one breach of the order, not one per level above it.
std::vector<WarningLevelBreach> CheckWarningLevelValues(
    std::uint8_t compartment, const std::vector<WarningLevelValue>& levels,
    const std::optional<CompartmentCapacity>& capacity);

// The compartment's warning levels as its elements hold them, top down; `typed` replaces the
// text of the identifiers it holds (what a page shows before it is applied). The caller holds
// the catalogue lock.
std::vector<WarningLevelValue> WarningLevelsOf(
    const ElementHead& head, std::uint8_t compartment,
    const std::map<std::uint8_t, std::string>& typed = {});

// The compartment's capacity from its level-volume table; nothing for a table without rows.
std::optional<CompartmentCapacity> CapacityOf(const ElementHead& head, std::uint8_t compartment);

// Both of the above, checked. The caller holds the catalogue lock.
std::vector<WarningLevelBreach> CheckWarningLevels(
    const ElementHead& head, std::uint8_t compartment,
    const std::map<std::uint8_t, std::string>& typed = {});

// The breaches of `after` that `held` does not have with the same values: what a change brings
// (a page's typed levels, a file's), not what the controller already held among levels nobody
// touched, which would otherwise be asked about at every apply and every load.
std::vector<WarningLevelBreach> BreachesBrought(const std::vector<WarningLevelBreach>& held,
                                                std::vector<WarningLevelBreach> after);
// The breaches a page's changed levels bring (`changed`: only the levels changed, by
// identifier). The caller holds the catalogue lock.
std::vector<WarningLevelBreach> ChangedWarningLevelBreaches(
    const ElementHead& head, std::uint8_t compartment,
    const std::map<std::uint8_t, std::string>& changed);

// Every compartment of the catalogue, in order; `compartments` ('1'..'9') limits the check to
// those when it is not empty.
std::vector<WarningLevelBreach> CheckAllWarningLevels(
    const ElementHead& head, const std::vector<std::uint8_t>& compartments = {});

// "L3 (L) 99999 is above L2 (MAX+) (L) 2548", "SFL (L) 123456 is above the compartment's
// capacity, 2604.6 L".
std::string BreachText(const WarningLevelBreach& breach);
// "Compartment 2: " before the text.
std::string BreachLine(const WarningLevelBreach& breach);

// The question asked before such levels are written: the breaches one a line, then
// "Apply anyway?".
std::string WarningLevelQuestion(const std::vector<WarningLevelBreach>& breaches);

}  // namespace tvx
