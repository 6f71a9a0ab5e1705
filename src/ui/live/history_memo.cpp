/*
 * Checks the history header before the log's lines are taken: the header's displayed text must
 * parse as a whole number from 0 to 2006, or no lines are given at all.
 */
#include "ui/live/history_memo.h"

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "link/task_builders.h"

namespace tvx::ui {

namespace {
constexpr int kMaxHistoryEntries = 2006;
}

std::optional<std::vector<std::string>> HistoryMemoLines(const ElementHead& head) {
    const Element* header = head.Find(id::kHistory, 0, 0, 0);
    if (header == nullptr) return std::nullopt;
    const std::optional<std::int32_t> count = ParseWhole(DisplayText(*header));
    if (!count || *count < 0 || *count > kMaxHistoryEntries) return std::nullopt;
    return HistoryLines(head);
}

}  // namespace tvx::ui
