#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/element_head.h"
#include "link/notification_queue.h"
#include "sim/sim_controller.h"

// What a task against the simulated controller left behind, as the user would meet it.
namespace tvx::test {

// Elements whose value in the catalogue is not what the controller holds: "compartment
// identifier column/row". Only values that stand still and are stored as received are compared
// (live readings and the running clock move between the answer and the comparison).
std::vector<std::string> ValuesTheControllerDoesNotHold(const ElementHead& head,
                                                        const sim::SimController& controller);

// Elements of `list` up to compartment `compartments` that were never received, and of the
// tables and log read by it, the rows in use at the controller that never arrived.
int NotReceived(const ElementHead& head, const sim::SimController& controller,
                const std::vector<Element*>& list, std::uint8_t compartments);

// The controller's own values (as read into `head`) with some changed, as a calibration file
// to load: the company name becomes `company`, and the warning levels of compartments 1 to
// `last` and the volumes of compartment 1's level table change with `seed`.
std::string ChangedCalibrationText(ElementHead& head, const std::string& company,
                                   std::uint32_t seed, std::uint8_t last);

// After a load of `file` was reported done: each value that the controller does not hold
// ("catalogue ..."), and each value of the file that the catalogue, read back by the load's own
// tasks, does not show ("file KEY: controller / file"). Empty when the load is right.
std::vector<std::string> FileNotLoaded(ElementHead& head, const sim::SimController& controller,
                                       const std::string& file);

// MSG_LINK_STATE failures (lParam 3) among the notifications from `from` on.
int LinkFailures(const std::vector<Notification>& all, std::size_t from);

}  // namespace tvx::test
