#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/element_head.h"
#include "edit/page_kind.h"
#include "link/task_list.h"

// Which live readings the worker thread polls for the page on screen, and which check boxes
// rule each other out. Free of the window: the window hands in its live bindings' state.
namespace tvx {

// One live binding as the window shows it now.
struct LiveBindingState {
    std::uint8_t identifier = 0;
    bool hasCheckBox = false;
    bool checked = false;
    bool hasResult = false;
};

struct PollPlan {
    // The poll list (kind 2) and, when kept, the closed-mode poll list (kind 3), to be queued
    // together in this order: each replaces the thread's list of its kind.
    std::vector<Task> tasks;
    // The bindings (indices) whose result label is to show empty text.
    std::vector<std::size_t> emptied;
};

// The poll lists of a page: its checked readings, one element per block (a read fills the whole
// block). On the System Data and product list pages an unchecked clock or status reading is held
// against polled answers, a checked one released. A compartment page polls either its readings
// or its volume readings, never both.
PollPlan BuildPollLists(ElementHead& head, PageKind page, std::uint8_t compartment,
                        const std::vector<LiveBindingState>& bindings);

// The check boxes that a live check box, on becoming checked, unchecks: level and compensated
// level never run with the radar readings, and one product temperature runs at a time.
std::vector<std::string_view> BoxesUncheckedBy(std::string_view checkBox);

// The readings the label refresh writes: volume, compartment readings, clock and status.
bool IsLiveReadingClass(std::uint8_t elementClass);

}  // namespace tvx
