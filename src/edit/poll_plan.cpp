/*
 * Turns the window's live-binding states into poll tasks for the worker thread and lists the
 * bindings whose labels go blank. BuildPollLists routes each reading to the plain or closed-mode
 * poll list by page and element class, and FirstOfBlock lets each block in once. BoxesUncheckedBy
 * is a fixed table of which live check boxes exclude which.
 */
#include "edit/poll_plan.h"

#include <set>
#include <utility>

#include "data/element_ids.h"

namespace tvx {

namespace {

// The blocks already in a list: one element per block suffices.
class FirstOfBlock {
  public:
    // The key is block plus compartment; only the first element of a pair is taken.
    bool Take(const Element& e) { return seen_.insert({e.Block(), e.Compartment()}).second; }

  private:
    std::set<std::pair<std::uint8_t, std::uint8_t>> seen_;
};

}  // namespace

bool IsLiveReadingClass(std::uint8_t c) {
    return c == cls::kVolumeReading || c == cls::kCompartmentReading || c == cls::kClock ||
           c == cls::kSystemStatus;
}

PollPlan BuildPollLists(ElementHead& head, PageKind page, std::uint8_t compartment,
                        const std::vector<LiveBindingState>& bindings) {
    Task poll(TaskKind::kPollList);
    Task closedPoll(TaskKind::kClosedModePollList);
    PollPlan plan;
    FirstOfBlock blocks;
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const LiveBindingState& b = bindings[i];
        Element* e = head.Find(b.identifier, compartment);
        if (e == nullptr || !e->Present()) continue;
        if (page == PageKind::Compartment) {
            // On a compartment page a reading counts only if it belongs to this compartment and
            // its box exists, has a result label and is checked; the held flag is left alone here.
            if (e->Compartment() != compartment || !b.hasCheckBox || !b.hasResult || !b.checked)
                continue;
            Task* into = e->Class() == cls::kCompartmentReading ? &poll
                         : e->Class() == cls::kVolumeReading    ? &closedPoll
                                                                : nullptr;
            if (into == nullptr) continue;
            if (blocks.Take(*e)) {
                into->AddElement(e);
            } else {
                // A second checked reading of an already polled block is not polled, and its label
                // is emptied.
                plan.emptied.push_back(i);
            }
            continue;
        }
        if (e->Compartment() != 0) continue;
        Task* into = nullptr;
        if (page == PageKind::SystemData) {
            if (e->Class() == cls::kClock || e->Class() == cls::kSystemStatus) into = &poll;
        } else if (b.hasCheckBox && b.hasResult) {
            if (e->Class() == cls::kClock) into = &poll;
            if (e->Class() == cls::kSystemStatus) into = &closedPoll;
        }
        if (into == nullptr) continue;
        if (!b.hasCheckBox || b.checked) {
            e->SetHeld(false);
            // A repeat of a polled block is skipped here, its label kept.
            if (blocks.Take(*e)) into->AddElement(e);
        } else {
            e->SetHeld(true);
            plan.emptied.push_back(i);
        }
    }
    plan.tasks.push_back(std::move(poll));
    if (page != PageKind::SystemData) {
        // A closed-mode list leaves communication mode for every pass: it runs alone.
        if (!(plan.tasks.front().HasElements() && closedPoll.HasElements())) {
            plan.tasks.push_back(std::move(closedPoll));
        }
    }
    return plan;
}

std::vector<std::string_view> BoxesUncheckedBy(std::string_view box) {
    if (box == "LevelCheckBox" || box == "CompensatedLevelCheckBox") {
        return {"FidCheckBox", "RawCheckBox", "ProdTemp0CheckBox", "ProdTemp546CheckBox",
                "ProdTempActualCheckBox"};
    }
    if (box == "FidCheckBox" || box == "RawCheckBox") {
        return {"LevelCheckBox", "CompensatedLevelCheckBox"};
    }
    if (box == "ProdTemp0CheckBox") {
        return {"LevelCheckBox", "CompensatedLevelCheckBox", "ProdTemp546CheckBox",
                "ProdTempActualCheckBox"};
    }
    if (box == "ProdTemp546CheckBox") {
        return {"LevelCheckBox", "CompensatedLevelCheckBox", "ProdTemp0CheckBox",
                "ProdTempActualCheckBox"};
    }
    if (box == "ProdTempActualCheckBox") {
        return {"LevelCheckBox", "CompensatedLevelCheckBox", "ProdTemp0CheckBox",
                "ProdTemp546CheckBox"};
    }
    // Any other box unchecks nothing; Fid and Raw leave each other and the temperatures alone.
    return {};
}

}  // namespace tvx
