#include "data/changed_records.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "data/element_ids.h"
#include "data/sensor_generation.h"
#include "data/table_commands.h"

namespace tvx {
namespace {

using TableKey = std::pair<std::uint8_t, std::uint8_t>;  // (table identifier, compartment)

bool Writable(const Element& e) { return e.Present() && e.ReadOnly() != readonly::kReadOnly; }

bool RecordChanged(const ElementHead& head, const Element& e, const CatalogueSnapshot& before) {
    for (const Element* x : head.InRecord(e.Block(), e.Compartment(), e.Row())) {
        if (Writable(*x) && !before.Unchanged(*x)) return true;
    }
    return false;
}

bool IsWarningLevel(const Element& e) {
    return e.Identifier() >= id::kWarningLevelFirst && e.Identifier() <= id::kWarningLevelLast;
}

ElementList Kept(const ElementList& list, const std::function<bool(const Element&)>& keep) {
    ElementList kept;
    for (Element* e : list.Items()) {
        if (keep(*e)) kept.Add(e);
    }
    return kept;
}

}  // namespace

void KeepChangedRecords(LoadPlan& plan, ElementHead& head, const CatalogueSnapshot& before) {
    // Which tables differ: a row that differs, or a different number of rows (the header the
    // reader set to the file's last row).
    std::map<TableKey, bool> tables;
    for (const Element* e : plan.mainWrite.Items()) {
        if (e->Row() == 0) continue;
        bool& changed = tables[{e->Identifier(), e->Compartment()}];
        if (!changed) changed = RecordChanged(head, *e, before);
    }
    for (auto& [key, changed] : tables) {
        const Element* header = head.Find(key.first, key.second, 0, 0);
        if (!changed && header != nullptr) changed = !before.Unchanged(*header);
    }
    auto tableChanged = [&tables](std::optional<std::uint8_t> table, std::uint8_t compartment) {
        if (!table) return false;
        const auto it = tables.find({*table, compartment});
        return it != tables.end() && it->second;
    };
    std::set<std::uint8_t> clearedCompartments;
    for (const Element* e : plan.resets.Items()) {
        if (tableChanged(TableOfCommand(e->Identifier()), e->Compartment()))
            clearedCompartments.insert(e->Compartment());
    }

    // A value the controller never takes (the volume read-only) is not written either way.
    auto keepWrite = [&](const Element& e) {
        if (!Writable(e)) return false;
        return e.Row() != 0 ? tableChanged(e.Identifier(), e.Compartment())
                            : RecordChanged(head, e, before);
    };
    auto keepCommand = [&](const Element& e) {
        return tableChanged(TableOfCommand(e.Identifier()), e.Compartment());
    };
    plan.mainWrite = Kept(plan.mainWrite, keepWrite);
    plan.resets = Kept(plan.resets, keepCommand);
    plan.sorts = Kept(plan.sorts, keepCommand);
    // Written once more only where the controller works them out anew: in a compartment whose
    // table it clears and sorts. Elsewhere the main write took them.
    plan.warningLevels = Kept(plan.warningLevels, [&](const Element& e) {
        return Writable(e) && IsWarningLevel(e) && clearedCompartments.count(e.Compartment()) != 0;
    });

    plan.scope = LoadScope::kChangedOnly;
    plan.readBack.clear();
    for (const ElementList* list : {&plan.mainWrite, &plan.warningLevels}) {
        for (const Element* e : list->Items()) plan.readBack.emplace(e->Block(), e->Compartment());
    }
    for (const std::uint8_t c : clearedCompartments) {
        if (const Element* levels = head.Find(id::kWarningLevelFirst, c))
            plan.readBack.emplace(levels->Block(), c);
    }
    // Only settings: a file gives nothing else, and the log or a live reading read since must
    // stay as read.
    for (Element* e : head.Elements()) {
        const bool setting =
            e->Class() == cls::kSystemSetting || e->Class() == cls::kCompartmentSetting;
        if (setting && plan.readBack.count({e->Block(), e->Compartment()}) == 0) before.Restore(*e);
    }
    // The reader named each dielectric constant by its sensor's choices.
    for (std::uint8_t c = '1'; c <= '9'; ++c)
        SetDielectricChoices(head, IsOldSensorGeneration(head, c), c);
}

int RecordsToWrite(const LoadPlan& plan) {
    TTransmitList records;
    int count = 0;
    for (const ElementList* list : {&plan.mainWrite, &plan.warningLevels}) {
        for (const Element* e : list->Items()) {
            if (Writable(*e) && records.AddKey(e->Block(), e->Compartment(), e->Row())) ++count;
        }
    }
    return count;
}

int TablesToWrite(const LoadPlan& plan) {
    std::set<std::pair<std::uint8_t, std::uint8_t>> tables;
    for (const Element* e : plan.mainWrite.Items()) {
        if (e->Row() != 0) tables.emplace(e->Identifier(), e->Compartment());
    }
    return static_cast<int>(tables.size());
}

}  // namespace tvx
