#include "ui/arrays/unconfirmed_writes.h"

namespace tvx::ui {

void UnconfirmedWrites::Started(std::uint8_t table, std::uint8_t compartment, Cells cells) {
    if (cells.empty()) {
        entries_.erase({table, compartment});
        return;
    }
    entries_[{table, compartment}] = Entry{std::move(cells), false};
}

void UnconfirmedWrites::Failed() {
    for (auto& [key, entry] : entries_) entry.failed = true;
}

void UnconfirmedWrites::Settled() {
    std::erase_if(entries_, [](const auto& item) { return !item.second.failed; });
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
