/*
 * Builds the Task objects that read or write groups of catalogue elements, and turns the history
 * log elements into text lines. Read tasks pass through a TTransmitList, so each (block,
 * compartment) record goes out once, named by its first element. ReadBackTask reuses
 * FullReadTask's selection, so both choose elements in the same way. ClockWriteTask changes
 * element values and holds them before queuing, so whoever runs it is expected to have read the
 * clock record first.
 */
#include "link/task_builders.h"

#include <cstdio>

#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {

namespace {

// The history log holds at most this many entries.
constexpr int kMaxHistoryEntries = 2006;

bool IsReadAtConnection(std::uint8_t elementClass) {
    return elementClass == cls::kSystemSetting || elementClass == cls::kClock ||
           elementClass == cls::kSystemStatus || elementClass == cls::kCompartmentSetting;
}

// Two decimal digits, zero-filled, as the controller's clock texts are made.
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

Task FullReadTask(const ElementHead& head) {
    Task t(TaskKind::kRead);
    TTransmitList seen;
    for (Element* e : head.Elements()) {
        // The key is taken before the present and class tests, so a record whose first element is
        // absent or not read at connection is skipped as a whole, even when a later element of it
        // would qualify.
        if (!seen.AddKey(e->Block(), e->Compartment())) continue;
        if (e->Present() && IsReadAtConnection(e->Class())) t.AddElement(e);
    }
    return t;
}

Task IdentityReadTask(const ElementHead& head) {
    Task t(TaskKind::kRead);
    if (Element* vehicle = head.Find(id::kVehicleId, 0)) t.AddElement(vehicle);
    if (Element* serial = head.Find(id::kSerialNumber, '1')) t.AddElement(serial);
    return t;
}

Task ReadBackTask(const ElementHead& head,
                  const std::set<std::pair<std::uint8_t, std::uint8_t>>& records) {
    Task t(TaskKind::kRead);
    const Task all = FullReadTask(head);
    // elements stays null until something is added, so an empty full read gives an empty task.
    if (!all.elements) return t;
    // Filtering the full read keeps its order and its one-element choice; a named record that the
    // full read leaves out is not read.
    for (Element* e : all.elements->Items()) {
        if (records.count({e->Block(), e->Compartment()}) != 0) t.AddElement(e);
    }
    return t;
}

Task HistoryReadTask(const ElementHead& head) {
    Task t(TaskKind::kRead);
    if (Element* header = head.Find(id::kHistory, 0, 0, 0)) t.AddElement(header);
    return t;
}

std::vector<Task> HistoryEraseTasks(const ElementHead& head) {
    std::vector<Task> tasks;
    Task erase(TaskKind::kCommandList);
    if (Element* e = head.Find(id::kEraseHistory, 0)) erase.AddElement(e);
    tasks.push_back(std::move(erase));
    // The read follows the erase, so the log shown afterwards is the one the controller holds.
    tasks.push_back(HistoryReadTask(head));
    return tasks;
}

ClockTexts ClockTextsFor(int year, int month, int day, int hour, int minute) {
    const std::string yearText = std::to_string(year);
    // Year 2024 gives "24"; a short year such as 95 or 5 goes through year % 100, giving "95" or
    // "05".
    const std::string yy = yearText.size() >= 4 ? yearText.substr(2, 2) : TwoDigits(year % 100);
    // For 7 March 2024 at 14:05 this yields date "070324" and time "140500".
    return ClockTexts{TwoDigits(day) + TwoDigits(month) + yy,
                      TwoDigits(hour) + TwoDigits(minute) + "00"};
}

Task ClockReadTask(const ElementHead& head) {
    Task t(TaskKind::kRead);
    if (Element* date = head.Find(id::kDate, 0)) t.AddElement(date);
    return t;
}

Task ClockWriteTask(ElementHead& head, const ClockTexts& texts) {
    Task t(TaskKind::kWrite);
    TTransmitList seen;
    Element* date = head.Find(id::kDate, 0);
    if (date != nullptr) {
        SetFromText(*date, texts.date);
        // Held, the value is not replaced by a polled answer before the write sends it.
        date->SetHeld(true);
        if (seen.AddKey(date->Block(), date->Compartment())) t.AddElement(date);
    }
    Element* time = head.Find(id::kTime, 0);
    // A fresh empty task is returned, dropping the date already added, while the date element
    // keeps its new value and hold.
    if (time == nullptr) return Task(TaskKind::kWrite);
    SetFromText(*time, texts.time);
    time->SetHeld(true);
    // When date and time share a record, this AddKey returns false and the record is sent only
    // once.
    if (seen.AddKey(time->Block(), time->Compartment())) t.AddElement(time);
    return t;
}

std::vector<std::string> HistoryLines(const ElementHead& head) {
    std::vector<std::string> lines;
    const Element* header = head.Find(id::kHistory, 0, 0, 0);
    if (header == nullptr) return lines;
    const auto count = ParseWhole(DisplayText(*header));
    // The header's text is the entry count; a non-number, a negative count or more than 2006 gives
    // no lines.
    if (!count || *count < 0 || *count > kMaxHistoryEntries) return lines;
    for (int i = 1; i <= *count; ++i) {
        // Entries are addressed 1..count, and a missing one is skipped rather than ending the log.
        const Element* entry = head.Find(id::kHistory, 0, 1, i);
        if (entry == nullptr) continue;
        std::string line = Trim(DisplayText(*entry));
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace tvx
