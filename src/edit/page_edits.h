#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/warning_level_check.h"
#include "link/task_list.h"

// The editing rules of the pages' bound fields, apart from the widgets: when a field differs from
// its element, the check a field gets when it is left, and the write that applying a page queues.
// Texts are the controller's 8-bit texts. Call everything with the catalogue lock held.
namespace tvx {

class Element;
class ElementHead;

enum class FieldKind { kEdit, kMaskEdit, kList, kOther };

// What a bound control shows, as the rules see it.
struct FieldState {
    std::uint8_t identifier = 0;
    FieldKind kind = FieldKind::kOther;
    bool enabled = false;
    std::string text;                // an edit field's text; a list's selected item
    std::vector<std::string> items;  // a list's items
    int selected = -1;               // a list's selected index
};

// Whether a list shows another value than its element: the element's trimmed display text is
// not the selected item. A list without a selection shows nothing to write, so it never differs.
bool ListDiffers(const Element& element, const std::vector<std::string>& items, int selected);
// Whether the field shows another value than its element; edit texts are trimmed first when
// `trimEdits` is set.
bool FieldDiffers(const Element& element, const FieldState& field, bool trimEdits);

struct ExitCheck {
    enum class Outcome {
        kEqual,     // the field shows its element's value
        kAccepted,  // a changed value that may be applied: the field turns red
        kRejected,  // the element's value goes back into the field and `message` says why
    };
    Outcome outcome = Outcome::kEqual;
    std::string text;  // what the field shows afterwards
    std::string message;
};
// The check of an edit field that is left or confirmed with Enter: the entry check of the typed
// text, which for a sealing margin also gives the text its three digits. The element is not
// changed.
ExitCheck CheckEditExit(const Element& element, std::string_view text);

// An element's value as it was before the window set it, to put back when its write fails.
struct ElementValue {
    Element* element = nullptr;
    std::vector<std::uint8_t> bytes;
    bool received = false;
    bool held = false;
};
ElementValue ValueOf(Element& element);
void Restore(const ElementValue& value);

// The first field of the page that differs from its element (enabled edit fields and lists of
// present elements, edit texts trimmed); nothing when the page holds no change.
std::optional<std::uint8_t> FirstChange(const ElementHead& head, std::uint8_t compartment,
                                        std::span<const FieldState> fields);

// The warning-level breaches the page's changed levels would make (see
// ChangedWarningLevelBreaches): what is asked, No the default, before the page is applied.
std::vector<WarningLevelBreach> PageWarningLevelBreaches(const ElementHead& head,
                                                         std::uint8_t compartment,
                                                         std::span<const FieldState> fields);

struct PageWrite {
    // The write (one element per block record changed), then the full read when the number of
    // compartments changed; empty when nothing differed or a value was refused.
    std::vector<Task> tasks;
    bool compartmentsChanged = false;
    // The values the write replaced, in the order they were set.
    std::vector<ElementValue> before;
    // A value that could not be stored: nothing was set and nothing is to be queued.
    std::optional<std::uint8_t> refusedIdentifier;
    std::string refusal;
};
// Sets the elements from every field that differs (edit texts as typed, lists by their selected
// item) and builds the tasks that write them. Every value goes through the entry check first: one
// it refuses stops the whole apply before anything is set, so no half-applied page remains.
PageWrite BuildPageWrite(ElementHead& head, std::uint8_t compartment,
                         std::span<const FieldState> fields);

}  // namespace tvx
