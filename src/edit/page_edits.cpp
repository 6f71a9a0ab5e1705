/*
 * Applies the pages' bound-field rules to the catalogue's elements. A field differs when its text,
 * or a list's selected item, is not its element's trimmed display text. BuildPageWrite collects
 * every differing field and runs every entry check before setting anything. It then sets the
 * elements, keeps their old values for Restore, and queues one write task, plus a full read when
 * the number of compartments changed. CheckEditExit, FirstChange and PageWarningLevelBreaches only
 * compare; they never set an element.
 */
#include "edit/page_edits.h"

#include <algorithm>
#include <map>

#include "data/element.h"
#include "data/element_head.h"
#include "data/element_ids.h"
#include "data/element_list.h"
#include "data/value_codec.h"
#include "edit/entry_check.h"
#include "link/task_builders.h"

namespace tvx {
namespace {

std::string TrimmedDisplayText(const Element& element) { return Trim(DisplayText(element)); }

bool IsEdit(FieldKind kind) { return kind == FieldKind::kEdit || kind == FieldKind::kMaskEdit; }

// The text a changed field gives its element: an edit field's own text, a list's selected item.
std::optional<std::string> TextToSet(const Element& element, const FieldState& field) {
    if (IsEdit(field.kind)) {
        // The edit text is compared untrimmed with the trimmed element text, so " 12" against "12"
        // counts as a change and is set as typed; FirstChange trims both sides.
        if (field.text == TrimmedDisplayText(element)) return std::nullopt;
        return field.text;
    }
    if (field.kind == FieldKind::kList && ListDiffers(element, field.items, field.selected)) {
        return field.text;
    }
    return std::nullopt;
}

}  // namespace

bool ListDiffers(const Element& element, const std::vector<std::string>& items, int selected) {
    // position is -1 when the element's text is not among the items. With items {"Off","On"} and
    // the element showing "On", selecting 0 differs; an element showing "Auto" differs from any
    // selection.
    if (selected < 0) return false;
    const auto it = std::find(items.begin(), items.end(), TrimmedDisplayText(element));
    const int position = it == items.end() ? -1 : static_cast<int>(it - items.begin());
    return position != selected;
}

bool FieldDiffers(const Element& element, const FieldState& field, bool trimEdits) {
    if (IsEdit(field.kind)) {
        return (trimEdits ? Trim(field.text) : field.text) != TrimmedDisplayText(element);
    }
    if (field.kind == FieldKind::kList) return ListDiffers(element, field.items, field.selected);
    return false;
}

ExitCheck CheckEditExit(const Element& element, std::string_view typed) {
    const std::string text(typed);
    const std::string shown = TrimmedDisplayText(element);
    // The typed text is compared untrimmed, so a text that differs only by blanks goes through the
    // entry check.
    if (text == shown) return {ExitCheck::Outcome::kEqual, text, {}};
    EntryVerdict verdict = CheckEntry(element, text);
    // On a refusal the element's shown text goes back to the field.
    if (!verdict.Accepted()) return {ExitCheck::Outcome::kRejected, shown, verdict.message};
    return {ExitCheck::Outcome::kAccepted, std::move(verdict.value), {}};
}

std::vector<WarningLevelBreach> PageWarningLevelBreaches(const ElementHead& head,
                                                         std::uint8_t compartment,
                                                         std::span<const FieldState> fields) {
    std::map<std::uint8_t, std::string> changed;
    for (const FieldState& field : fields) {
        // Only warning-level identifiers count; the map keeps the last text when an identifier
        // appears twice.
        if (field.identifier < id::kWarningLevelFirst || field.identifier > id::kWarningLevelLast)
            continue;
        const Element* e = head.Find(field.identifier, compartment);
        if (e == nullptr || !e->Present() || !field.enabled) continue;
        if (const auto text = TextToSet(*e, field)) changed[field.identifier] = Trim(*text);
    }
    return ChangedWarningLevelBreaches(head, compartment, changed);
}

ElementValue ValueOf(Element& element) {
    const std::uint8_t* data = element.Data();
    // Copies Length() bytes and both marks but keeps only a pointer to the element, which must
    // therefore outlive the value.
    return {&element, std::vector<std::uint8_t>(data, data + element.Length()), element.Received(),
            element.Held()};
}

void Restore(const ElementValue& value) {
    value.element->CopyRawBytes(value.bytes.data(), static_cast<std::int32_t>(value.bytes.size()));
    value.element->SetReceived(value.received);
    value.element->SetHeld(value.held);
}

std::optional<std::uint8_t> FirstChange(const ElementHead& head, std::uint8_t compartment,
                                        std::span<const FieldState> fields) {
    for (const FieldState& field : fields) {
        // kOther fields never count as a change.
        if (!field.enabled || field.kind == FieldKind::kOther) continue;
        const Element* element = head.Find(field.identifier, compartment);
        if (element == nullptr || !element->Present()) continue;
        if (FieldDiffers(*element, field, true)) return field.identifier;
    }
    return std::nullopt;
}

PageWrite BuildPageWrite(ElementHead& head, std::uint8_t compartment,
                         std::span<const FieldState> fields) {
    PageWrite write;
    struct Change {
        Element* element;
        std::string text;
    };
    std::vector<Change> changes;
    for (const FieldState& field : fields) {
        Element* element = head.Find(field.identifier, compartment);
        if (element == nullptr || !element->Present()) continue;
        // This pass only collects the changes; no element is set yet.
        if (auto text = TextToSet(*element, field)) changes.push_back({element, std::move(*text)});
    }
    // Every change is checked before any element is set, so a refusal leaves all elements as they
    // were and names the first refused field in page order.
    for (const Change& change : changes) {
        EntryVerdict verdict = CheckEntry(*change.element, change.text);
        if (!verdict.Accepted()) {
            write.refusedIdentifier = change.element->Identifier();
            write.refusal = std::move(verdict.message);
            return write;
        }
    }
    // When nothing differs, the result has no tasks and no refusal.
    if (changes.empty()) return write;

    // The thread writes an element's whole block record, so one element per record carries
    // every change made to that record.
    Task task(TaskKind::kWrite);
    TTransmitList records;
    for (const Change& change : changes) {
        Element& e = *change.element;
        // The old value is saved before SetFromText changes it, so a failed write can be undone
        // with Restore.
        write.before.push_back(ValueOf(e));
        SetFromText(e, change.text);
        // Only the first element to add its record's key joins the task. Later elements of the
        // same record are already set, so that record's write carries them too.
        if (records.AddKey(e.Block(), e.Compartment(), e.Row())) task.AddElement(&e);
        if (e.Identifier() == id::kNumberOfCompartments) write.compartmentsChanged = true;
    }
    write.tasks.push_back(std::move(task));
    // The full read is queued after the write, once the new number of compartments is in place.
    if (write.compartmentsChanged) write.tasks.push_back(FullReadTask(head));
    return write;
}

}  // namespace tvx
