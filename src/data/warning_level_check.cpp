/*
 * Gathers a compartment's warning levels from its elements, with texts typed on a page replacing
 * theirs, and its capacity from the level table, then compares them top down into breaches.
 * CheckWarningLevels joins WarningLevelsOf and CapacityOf. ChangedWarningLevelBreaches runs that
 * check twice, once on the held values and once with the changed texts, and BreachesBrought keeps
 * only the breaches the change adds. BreachLine and WarningLevelQuestion turn the breaches into
 * the text of the question asked before writing.
 */
#include "data/warning_level_check.h"

#include <algorithm>

#include "data/curve_check.h"
#include "data/element_head.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {

namespace {

// Beyond this many the question names how many more there are: a box must fit on the screen.
constexpr std::size_t kQuestionLines = 10;

// Levels kept in millimetres are compared with the table's levels, not its volumes.
bool LevelsInMillimetres(const ElementHead& head) {
    // Units are looked up in compartment 0; units not yet received count as volumes, so the
    // capacity comes from the table's y column.
    const Element* units = head.Find(id::kUnits, 0);
    return units != nullptr && units->Received() && DisplayText(*units) == "Millimetres [mm]";
}

}  // namespace

std::vector<WarningLevelBreach> CheckWarningLevelValues(
    std::uint8_t compartment, const std::vector<WarningLevelValue>& levels,
    const std::optional<CompartmentCapacity>& capacity) {
    std::vector<WarningLevelBreach> breaches;
    // Tracks the last level whose text parsed. A skipped level does not reset it: with 2548, "x",
    // 3000, the 3000 is compared with 2548 and gives one breach.
    const WarningLevelValue* above = nullptr;
    double aboveValue = 0;
    for (const WarningLevelValue& level : levels) {
        const std::optional<double> value = ParseReal(level.text);
        if (!value) continue;
        // Strictly greater, so equal levels keep the order.
        if (above != nullptr && *value > aboveValue) {
            breaches.push_back(
                {compartment, WarningLevelBreach::Kind::kAboveHigherLevel, level, *above, {}});
        }
        // Checked apart from the order, so one level can give both kinds of breach.
        if (capacity && *value > capacity->value) {
            breaches.push_back(
                {compartment, WarningLevelBreach::Kind::kAboveCapacity, level, {}, *capacity});
        }
        // Points into `levels`, which stays unchanged during the loop.
        above = &level;
        aboveValue = *value;
    }
    return breaches;
}

std::vector<WarningLevelValue> WarningLevelsOf(const ElementHead& head, std::uint8_t compartment,
                                               const std::map<std::uint8_t, std::string>& typed) {
    std::vector<WarningLevelValue> levels;
    // The top-down order the check relies on is this rising order of identifiers.
    for (std::uint8_t i = id::kWarningLevelFirst; i <= id::kWarningLevelLast; ++i) {
        const Element* e = head.Find(i, compartment);
        if (e == nullptr || !e->Present()) continue;
        // A typed text counts even for an element that is neither received nor held.
        const auto given = typed.find(i);
        // A level nobody gave has no value to compare: its bytes are only zeros.
        if (given == typed.end() && !e->Received() && !e->Held()) continue;
        levels.push_back(
            {i, Trim(e->Label()), Trim(given != typed.end() ? given->second : DisplayText(*e))});
    }
    return levels;
}

std::optional<CompartmentCapacity> CapacityOf(const ElementHead& head, std::uint8_t compartment) {
    const std::vector<CurvePoint> points = CurvePointsOf(head, id::kLevelTable, compartment);
    if (points.empty()) return std::nullopt;
    const bool millimetres = LevelsInMillimetres(head);
    // Seeded from the first row, so the maximum is taken over the table's rows alone.
    double top = millimetres ? points.front().x : points.front().y;
    for (const CurvePoint& p : points) top = std::max(top, millimetres ? p.x : p.y);
    return CompartmentCapacity{top, FormatGeneral(top) + (millimetres ? " mm" : " L")};
}

std::vector<WarningLevelBreach> CheckWarningLevels(
    const ElementHead& head, std::uint8_t compartment,
    const std::map<std::uint8_t, std::string>& typed) {
    return CheckWarningLevelValues(compartment, WarningLevelsOf(head, compartment, typed),
                                   CapacityOf(head, compartment));
}

std::vector<WarningLevelBreach> BreachesBrought(const std::vector<WarningLevelBreach>& held,
                                                std::vector<WarningLevelBreach> after) {
    // operator== compares identifiers only; the texts are compared here as well. If L3 above L2
    // was held at 2600 and is typed as 2700, it counts as brought and is asked about again.
    std::erase_if(after, [&held](const WarningLevelBreach& b) {
        return std::any_of(held.begin(), held.end(), [&b](const WarningLevelBreach& h) {
            return h == b && h.level.text == b.level.text && h.higher.text == b.higher.text &&
                   h.capacity.text == b.capacity.text;
        });
    });
    return after;
}

std::vector<WarningLevelBreach> ChangedWarningLevelBreaches(
    const ElementHead& head, std::uint8_t compartment,
    const std::map<std::uint8_t, std::string>& changed) {
    // No changed levels brings no new breaches, and both checks are skipped.
    if (changed.empty()) return {};
    // The first check has no typed texts, so it gives the breaches among the values as they are
    // held.
    return BreachesBrought(CheckWarningLevels(head, compartment),
                           CheckWarningLevels(head, compartment, changed));
}

std::vector<WarningLevelBreach> CheckAllWarningLevels(
    const ElementHead& head, const std::vector<std::uint8_t>& compartments) {
    std::vector<WarningLevelBreach> all;
    // Compartments are the characters '1' to '9'. The result follows that order, not the order of
    // `compartments`, and a duplicate in the list does not repeat a compartment.
    for (std::uint8_t c = '1'; c <= '9'; ++c) {
        if (!compartments.empty() &&
            std::find(compartments.begin(), compartments.end(), c) == compartments.end())
            continue;
        for (WarningLevelBreach& b : CheckWarningLevels(head, c)) all.push_back(std::move(b));
    }
    return all;
}

std::string BreachText(const WarningLevelBreach& breach) {
    const std::string level = breach.level.name + " " + breach.level.text + " is above ";
    if (breach.kind == WarningLevelBreach::Kind::kAboveCapacity)
        return level + "the compartment's capacity, " + breach.capacity.text;
    return level + breach.higher.name + " " + breach.higher.text;
}

std::string BreachLine(const WarningLevelBreach& breach) {
    // The compartment byte is written as a character, so '2' gives "Compartment 2".
    return "Compartment " + std::string(1, static_cast<char>(breach.compartment)) + ": " +
           BreachText(breach);
}

std::string WarningLevelQuestion(const std::vector<WarningLevelBreach>& breaches) {
    std::string text;
    for (std::size_t i = 0; i < breaches.size() && i < kQuestionLines; ++i)
        text += BreachLine(breaches[i]) + ".\n";
    // With 13 breaches, 10 lines are shown, then "... and 3 more.".
    if (breaches.size() > kQuestionLines)
        text += "... and " + std::to_string(breaches.size() - kQuestionLines) + " more.\n";
    return text +
           "\nThe warning levels should run L2 (MAX+) >= L3 >= SFL >= L4 >= L5 >= "
           "L6 (MIN-), none above the compartment's capacity. Apply anyway?";
}

}  // namespace tvx
