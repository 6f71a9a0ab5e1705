#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/element_head.h"
#include "link/task_list.h"

// The tasks that the window and the command line hand to the worker thread, built in one place
// so both drive exactly the same transfers. Call them with the catalogue lock held.
namespace tvx {

// Reads everything: for every (block, compartment) of the catalogue, in catalogue order, its
// first element when that one is present and a setting, clock or status value.
Task FullReadTask(const ElementHead& head);

// Reads what names the controller: the vehicle identifier and the serial number of its first
// compartment's sensor (the as-found copies and the vehicle record know it by them).
Task IdentityReadTask(const ElementHead& head);

// Reads the records named by (block, compartment), as a full read would and in its order, so
// the number of compartments comes before any compartment's record.
Task ReadBackTask(const ElementHead& head,
                  const std::set<std::pair<std::uint8_t, std::uint8_t>>& records);

// Reads the history log (its header brings every entry with it).
Task HistoryReadTask(const ElementHead& head);
// Erases the log, then reads it back.
std::vector<Task> HistoryEraseTasks(const ElementHead& head);

// The controller's clock as its elements hold it: "DDMMYY" and "HHMMSS".
struct ClockTexts {
    std::string date;
    std::string time;
};
// A date and time of day as the controller takes them: seconds always go out as 00.
ClockTexts ClockTextsFor(int year, int month, int day, int hour, int minute);
// Reads the controller's clock record (block 2: date, time and the date format).
Task ClockReadTask(const ElementHead& head);
// Sets date and time into their elements, holds them against polled answers and writes block 2.
// The record's other values go out as they are held, so ClockReadTask runs first: a record
// whose date format was never read is not written (the task fails, naming it). Returns a task
// without elements (nothing to queue) when the time element is missing.
Task ClockWriteTask(ElementHead& head, const ClockTexts& texts);

// The history entries in log order, trimmed, empty ones left out.
std::vector<std::string> HistoryLines(const ElementHead& head);

}  // namespace tvx
