#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "data/element_head.h"
#include "edit/table_apply.h"
#include "file/table_text.h"
#include "link/task_list.h"

// What a calibration by fillings asks of the link: the compartment's raw level polled and each
// new reading taken once, and the finished table written in place of the controller's. Call
// them with the catalogue lock held.
namespace tvx {

// The raw level in mm (block 10): the reading the level to volume table is looked up with.
inline constexpr std::uint8_t kRawLevelIdentifier = 32;

// The poll list (it replaces the thread's) that keeps the compartment's raw level coming.
// Without the element: a task without elements.
Task RawLevelPollTask(ElementHead& head, std::uint8_t compartment);

// The raw level polled since the last call, once: the element's received mark is taken with
// it, so the same answer is never counted twice as a reading of a still surface, and while no
// answer comes (a lost link) there is none. Nothing when no new reading or no number came.
std::optional<double> TakeNewRawLevel(ElementHead& head, std::uint8_t compartment);

// The controller's level to volume table replaced by `rows` (level, volume): cleared, the rows
// written, the volume read, sorted and read back, as the array editors' reset and apply do. The
// rows take the texts the elements then show: what the read-back must find.
ApplyOutcome LevelTableReplaceTasks(ElementHead& head, std::uint8_t compartment,
                                    std::vector<GridRow>& rows);

}  // namespace tvx
