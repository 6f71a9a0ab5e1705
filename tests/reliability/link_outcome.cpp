#include "link_outcome.h"

#include <algorithm>
#include <set>
#include <utility>

#include "data/block_table.h"
#include "data/element_ids.h"
#include "sim/live_readings.h"

namespace tvx::test {

std::vector<std::string> ValuesTheControllerDoesNotHold(const ElementHead& head,
                                                        const sim::SimController& controller) {
    std::vector<std::string> wrong;
    for (const Element* e : head.Elements()) {
        // Commands (sort, reset) hold what was last sent, not a value of the controller.
        if (!e->Present() || !e->Received() || e->Class() == cls::kCommand) continue;
        if (sim::LiveReadings::IsLive(e->Block())) continue;
        // The controller reports heights 15 mm below what it holds; the catalogue undoes that
        // on receipt, so the bytes differ by design.
        if (e->Block() == block::kHeight) continue;
        const std::vector<std::uint8_t> held =
            controller.ElementBytes(e->Identifier(), e->Compartment(), e->Column(), e->Row());
        const bool same = static_cast<int>(held.size()) == e->Length() &&
                          std::equal(held.begin(), held.end(), e->Data());
        if (same) continue;
        wrong.push_back(std::to_string(e->Compartment() ? e->Compartment() - '0' : 0) + " " +
                        std::to_string(e->Identifier()) + " " + std::to_string(e->Column()) + "/" +
                        std::to_string(e->Row()));
    }
    return wrong;
}

int NotReceived(const ElementHead& head, const sim::SimController& controller,
                const std::vector<Element*>& list, std::uint8_t compartments) {
    int n = 0;
    std::set<std::pair<int, std::uint8_t>> read;
    for (const Element* e : list) {
        if (e == nullptr || !e->Present() || e->Compartment() > compartments) continue;
        read.insert({e->Block(), e->Compartment()});
        if (!e->Received()) ++n;
    }
    for (const Element* e : head.Elements()) {
        const int b = e->Block();
        if (!(IsArrayBlock(b) || b == block::kHistory) || e->Row() < 1 || !e->Present()) continue;
        if (read.count({b, e->Compartment()}) == 0) continue;
        if (e->Row() <= controller.RowsInUse(b, e->Compartment()) && !e->Received()) ++n;
    }
    return n;
}

int LinkFailures(const std::vector<Notification>& all, std::size_t from) {
    int n = 0;
    for (std::size_t i = from; i < all.size(); ++i) {
        if (Is(all[i], LinkState::kFailed)) ++n;
    }
    return n;
}

}  // namespace tvx::test
