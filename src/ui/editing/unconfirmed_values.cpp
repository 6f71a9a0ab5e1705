#include "ui/editing/unconfirmed_values.h"

#include <algorithm>

namespace tvx::ui {

bool UnconfirmedValues::Apply::Ended() const {
    return std::all_of(receipts.begin(), receipts.end(), [](const auto& r) { return r->Ended(); });
}

bool UnconfirmedValues::Apply::Succeeded() const {
    return std::all_of(receipts.begin(), receipts.end(),
                       [](const auto& r) { return r->Succeeded(); });
}

bool UnconfirmedValues::Apply::Took(const Element& element) const {
    return std::any_of(receipts.begin(), receipts.end(),
                       [&](const auto& r) { return r->Took(element); });
}

bool UnconfirmedValues::Apply::Covers(const Element& element) const {
    return std::any_of(receipts.begin(), receipts.end(),
                       [&](const auto& r) { return r->Covers(element); });
}

void UnconfirmedValues::Started(std::vector<ElementValue> before,
                                std::vector<std::shared_ptr<const WriteReceipt>> receipts) {
    if (before.empty()) return;
    applies_.push_back({std::move(before), std::move(receipts)});
}

std::vector<const Element*> UnconfirmedValues::Settled(Settle which) {
    std::vector<const Element*> putBack;
    std::size_t settled = 0;
    for (; settled < applies_.size(); ++settled) {
        Apply& apply = applies_[settled];
        if (!apply.Ended()) break;
        // Every record that was to be sent went out: nothing of the apply is put back.
        if (apply.Succeeded()) continue;
        if (which == Settle::kSucceeded) break;
        // Latest first, so a value set twice by one apply ends as it was before the first set.
        for (auto it = apply.before.rbegin(); it != apply.before.rend(); ++it) {
            ElementValue& value = *it;
            if (apply.Took(*value.element)) continue;
            // A later write of the same record sends whatever the element holds when it runs (or
            // sent it already): the old value waits for that write's outcome instead.
            const auto later = std::find_if(
                applies_.begin() + static_cast<std::ptrdiff_t>(settled) + 1, applies_.end(),
                [&](const Apply& a) { return a.Covers(*value.element); });
            if (later == applies_.end()) {
                Restore(value);
                putBack.push_back(value.element);
                continue;
            }
            auto same =
                std::find_if(later->before.begin(), later->before.end(),
                             [&](const ElementValue& v) { return v.element == value.element; });
            if (same != later->before.end()) {
                *same = std::move(value);
            } else {
                later->before.insert(later->before.begin(), std::move(value));
            }
        }
    }
    applies_.erase(applies_.begin(), applies_.begin() + static_cast<std::ptrdiff_t>(settled));
    return putBack;
}

}  // namespace tvx::ui
