#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/element_head.h"

namespace tvx::ui {

// The lines the history memo is to show: the log's entries in order, trimmed, empty ones left
// out (what a history file holds). None when the log's header is missing or its count is not
// one the log can hold: the memo then stays as it is.
std::optional<std::vector<std::string>> HistoryMemoLines(const ElementHead& head);

}  // namespace tvx::ui
