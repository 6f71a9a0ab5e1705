/*
 * Keeps, for each table and compartment, the cells of the latest write together with the receipts
 * of the transfers that carry it. `Settle` waits until every receipt of an entry has ended. It
 * then drops the cells that were taken or never sent and keeps the rest as failed, which
 * `FailedCells` returns.
 */
#include "ui/arrays/unconfirmed_writes.h"

#include <algorithm>

namespace tvx::ui {

void UnconfirmedWrites::Started(std::uint8_t table, std::uint8_t compartment, Cells cells,
                                std::vector<std::shared_ptr<const WriteReceipt>> receipts) {
    // A write with no cells ends whatever was kept for that table.
    if (cells.empty()) {
        entries_.erase({table, compartment});
        return;
    }
    // A newer write replaces the older entry for the same table.
    entries_[{table, compartment}] = Entry{std::move(cells), std::move(receipts), false};
}

void UnconfirmedWrites::Refused(std::uint8_t table, std::uint8_t compartment, Cells cells) {
    // A refused write has no receipts and counts as failed at once.
    Started(table, compartment, std::move(cells), {});
    const auto entry = entries_.find({table, compartment});
    if (entry != entries_.end()) entry->second.failed = true;
}

void UnconfirmedWrites::Settle() {
    for (auto& [key, entry] : entries_) {
        if (entry.failed) continue;
        const auto& receipts = entry.receipts;
        // An entry waits until each of its receipts has ended.
        if (!std::all_of(receipts.begin(), receipts.end(),
                         [](const auto& r) { return r->Ended(); }))
            continue;
        std::erase_if(entry.cells, [&receipts](const auto& item) {
            const Element* e = item.second.element;
            if (e == nullptr) return true;
            const bool sent = std::any_of(receipts.begin(), receipts.end(),
                                          [e](const auto& r) { return r->Covers(*e); });
            const bool taken = std::any_of(receipts.begin(), receipts.end(),
                                           [e](const auto& r) { return r->Took(*e); });
            // A cell with no element, with an element no receipt covered, or with one the
            // controller took, is no longer pending.
            return !sent || taken;
        });
        entry.failed = true;
    }
    // Entries left with no cells are removed.
    std::erase_if(entries_, [](const auto& item) { return item.second.cells.empty(); });
}

void UnconfirmedWrites::Forget(std::uint8_t table, std::uint8_t compartment) {
    entries_.erase({table, compartment});
}

const UnconfirmedWrites::Cells* UnconfirmedWrites::FailedCells(std::uint8_t table,
                                                               std::uint8_t compartment) const {
    const auto found = entries_.find({table, compartment});
    return found != entries_.end() && found->second.failed ? &found->second.cells : nullptr;
}

}  // namespace tvx::ui
