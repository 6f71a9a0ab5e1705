/*
 * Compares what a task against the simulated controller left behind with what the controller holds
 * and, for loads, with the calibration file that was loaded. ValuesTheControllerDoesNotHold
 * compares the catalogue's bytes with the controller's memory, and FileNotLoaded adds to that a
 * second check: the catalogue is written out as calibration text and diffed against the file.
 * NotReceived counts what a read task left unreceived. ChangedCalibrationText edits the catalogue
 * in place before rendering it, so after it runs the head no longer matches the controller until
 * the file is loaded.
 */
#include "link_outcome.h"

#include <algorithm>
#include <set>
#include <utility>

#include "data/block_table.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_diff.h"
#include "file/calibration_writer.h"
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
        // Equal only when the controller returns exactly Length() bytes and each one matches; an
        // element of length 0 matches only an empty reply.
        const bool same = static_cast<int>(held.size()) == e->Length() &&
                          std::equal(held.begin(), held.end(), e->Data());
        if (same) continue;
        // The compartment is a digit character, so '2' prints as 2 and a zero compartment prints
        // as 0; identifier 38 in compartment '2' at column 0, row 0 gives "2 38 0/0".
        wrong.push_back(std::to_string(e->Compartment() ? e->Compartment() - '0' : 0) + " " +
                        std::to_string(e->Identifier()) + " " + std::to_string(e->Column()) + "/" +
                        std::to_string(e->Row()));
    }
    return wrong;
}

int NotReceived(const ElementHead& head, const sim::SimController& controller,
                const std::vector<Element*>& list, std::uint8_t compartments) {
    int n = 0;
    // Records which (block, compartment) pairs the list covered, so that the second pass checks
    // rows only of tables and logs the task actually read.
    std::set<std::pair<int, std::uint8_t>> read;
    for (const Element* e : list) {
        // Null entries, absent elements and compartments past the limit are neither counted nor
        // mark their block as read.
        if (e == nullptr || !e->Present() || e->Compartment() > compartments) continue;
        read.insert({e->Block(), e->Compartment()});
        if (!e->Received()) ++n;
    }
    for (const Element* e : head.Elements()) {
        const int b = e->Block();
        if (!(IsArrayBlock(b) || b == block::kHistory) || e->Row() < 1 || !e->Present()) continue;
        if (read.count({b, e->Compartment()}) == 0) continue;
        // Rows past the controller's rows in use are not expected to arrive and are not counted.
        if (e->Row() <= controller.RowsInUse(b, e->Compartment()) && !e->Received()) ++n;
    }
    return n;
}

std::string ChangedCalibrationText(ElementHead& head, const std::string& company,
                                   std::uint32_t seed, std::uint8_t last) {
    // Company name lives in compartment 0; the head is changed in place.
    SetFromText(*head.Find(id::kCompanyName, 0), company);
    for (std::uint8_t c = '1'; c <= last; ++c) {
        for (int k = 0; k < 5; ++k) {
            // Each level gets a value of its own: seed 5, k 2, compartment '3' gives 1000 + 200 +
            // 5 + 3 = 1208.
            SetFromText(*head.Find(id::kWarningLevelFirst + k, c),
                        std::to_string(1000 + 100 * k + (seed % 97) + (c - '0')));
        }
    }
    for (int r = 1; r <= head.RowCount(id::kLevelTable, '1'); ++r) {
        // Only column 2 (the volume) of each row changes: seed 5, row 3 gives 2000 + 39 + 5 =
        // 2044.
        SetFromText(*head.Find(id::kLevelTable, '1', 2, r),
                    std::to_string(2000 + 13 * r + seed % 50));
    }
    return BuildCalibrationText(head, "1.00");
}

std::vector<std::string> FileNotLoaded(ElementHead& head, const sim::SimController& controller,
                                       const std::string& file) {
    std::vector<std::string> wrong;
    for (const std::string& w : ValuesTheControllerDoesNotHold(head, controller))
        wrong.push_back("catalogue " + w);
    // Both sides are parsed with the same head, so entries pair up by the same keys.
    const std::string after = BuildCalibrationText(head, "1.00");
    for (const CalibrationDifference& d : CompareCalibrations(
             ParseCalibrationEntries(after, head), ParseCalibrationEntries(file, head))) {
        // Only scalar entries (row 0) are looked up; a difference in a table row is always
        // reported.
        const Element* e = d.row == 0 ? head.FindByFileKey(d.key, d.compartment) : nullptr;
        // Values no load writes: read-only ones, live readings.
        if (d.row == 0 && (e == nullptr || e->ReadOnly() == readonly::kReadOnly || !e->Present()))
            continue;
        wrong.push_back("file " + d.key + ": " + d.controllerText + " / " + d.fileText);
    }
    return wrong;
}

// A `from` past the end counts nothing and returns 0.
int LinkFailures(const std::vector<Notification>& all, std::size_t from) {
    int n = 0;
    for (std::size_t i = from; i < all.size(); ++i) {
        if (Is(all[i], LinkState::kFailed)) ++n;
    }
    return n;
}

}  // namespace tvx::test
