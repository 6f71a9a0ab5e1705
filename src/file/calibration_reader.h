#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "data/element_head.h"
#include "data/load_plan.h"

namespace tvx {

// Reads a calibration file (*.tvx, or *.imp of the earlier program) into the catalogue: every
// value and table row it names is set into its element at once, and the plan lists what must be
// written to bring the controller in line. `name` is UTF-8 text, as the worker's load file name
// holds it. On failure the plan is not ok, lists nothing, and
// carries one line for the user; values set before the failure stay set. Run on the worker
// thread with the catalogue lock held; `terminate` stops it (a failure, nothing to queue).
LoadPlan ReadCalibrationFile(const std::string& name, ElementHead& head,
                             const std::atomic<bool>& terminate);

// The same, from the file's bytes.
LoadPlan ReadCalibrationBytes(std::string_view bytes, ElementHead& head,
                              const std::atomic<bool>& terminate);

}  // namespace tvx
