#pragma once

#include <cstdint>
#include <string>

#include "data/block_table.h"
#include "data/element_head.h"
#include "data/load_plan.h"

namespace tvx {

class DataManagerThread;

// What the link itself has measured, for an estimate of how long its work takes.
struct LinkFigures {
    std::int64_t exchangePauseMs = 0;  // the pause after each exchange
    std::int32_t answerLatencyMs = 0;  // the controller's usual answer time beyond the bytes'
    std::uint8_t compartments = '9';   // the compartments a full read covers, '1'..'9'
    bool valuesCurrent = false;        // a load of the changed records needs no read first
};

// About how long a load of `plan` takes, in milliseconds: every exchange its tasks make (the
// link check of each task and of each compartment written, the clears, writes and sorts, the
// read of everything after each write of a whole file, or the read-back of the records written
// and the read first when the values are not current), each as its bytes at 9600 baud, the
// controller's answer time and the pause after it. `head` holds the controller's values (its
// tables' rows). Call with the catalogue lock held.
std::int64_t EstimateLoadMs(const LoadPlan& plan, const ElementHead& head,
                            const TCommandList& table, const LinkFigures& link);

// The figures of the thread's link as they stand.
LinkFigures LinkFiguresOf(const DataManagerThread& thread);

// A duration as a technician reads an estimate: "about 4 s", "about 2 min".
std::string AboutText(std::int64_t ms);

}  // namespace tvx
