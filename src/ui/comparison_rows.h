#pragma once

#include <vector>

#include "file/calibration_diff.h"
#include "ui/dialogs.h"

namespace tvx::ui {

// Differences as the comparison dialog lists them: the page that shows each value, its field,
// both sides (a table row's cells apart), and a value the controller would not take marked.
std::vector<ComparisonRow> RowsOf(const std::vector<CalibrationDifference>& differences);

}  // namespace tvx::ui
