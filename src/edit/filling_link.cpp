#include "edit/filling_link.h"

#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {

Task RawLevelPollTask(ElementHead& head, std::uint8_t compartment) {
    Task poll(TaskKind::kPollList);
    Element* e = head.Find(kRawLevelIdentifier, compartment);
    if (e != nullptr && e->Present()) poll.AddElement(e);
    return poll;
}

std::optional<double> TakeNewRawLevel(ElementHead& head, std::uint8_t compartment) {
    Element* e = head.Find(kRawLevelIdentifier, compartment);
    if (e == nullptr || !e->Received()) return std::nullopt;
    e->SetReceived(false);
    return ParseReal(DisplayText(*e));
}

ApplyOutcome LevelTableReplaceTasks(ElementHead& head, std::uint8_t compartment,
                                    std::vector<GridRow>& rows) {
    ApplyOutcome apply = CompartmentTableApply(head, id::kLevelTable, compartment, rows);
    if (apply.problem) return apply;
    // The clear goes first: rows of the old table beyond the new one's would stay otherwise.
    // Its read of the emptied table stores the header only, so the rows set for the write keep
    // their values.
    std::vector<Task> tasks = CompartmentTableResetTasks(head, id::kLevelTable, compartment);
    for (Task& t : apply.tasks) tasks.push_back(std::move(t));
    apply.tasks = std::move(tasks);
    return apply;
}

}  // namespace tvx
