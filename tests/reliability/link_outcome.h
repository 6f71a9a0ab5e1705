#pragma once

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

// MSG_LINK_STATE failures (lParam 3) among the notifications from `from` on.
int LinkFailures(const std::vector<Notification>& all, std::size_t from);

}  // namespace tvx::test
