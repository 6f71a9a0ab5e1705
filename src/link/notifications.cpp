/*
 * Packs each worker event into a Notification's message, wParam and lParam, and reads those fields
 * back. Enum values travel as their underlying integers. An element travels as a pointer-sized
 * integer and becomes a pointer again only when the catalogue contains it. Each reader checks the
 * message kind first and otherwise returns a neutral value: nothing, kOpened, kIdle, null or
 * false.
 */
#include "link/notifications.h"

#include <type_traits>

#include "data/element_head.h"

namespace tvx {

namespace {
// Yields the enum's underlying integer, which is what the wParam and lParam fields carry.
template <typename E>
constexpr auto Code(E e) {
    return static_cast<std::underlying_type_t<E>>(e);
}
}  // namespace

Notification LinkStateNote(LinkState state, OpenResult failure) {
    // The state goes in lParam and the failure reason in wParam; FailureOf reads the reason back
    // only for a kFailed state.
    return {MSG_LINK_STATE, static_cast<std::uintptr_t>(Code(failure)), Code(state)};
}

Notification FrameEventNote(std::int64_t clockMs, FrameEvent event) {
    // The clock reading rides in wParam, so Is(n, FrameEvent) compares lParam alone.
    return {MSG_FRAME_EVENT, static_cast<std::uintptr_t>(clockMs), Code(event)};
}

Notification ProgressNote(ProgressKind kind, std::intptr_t count) {
    return {MSG_PROGRESS, Code(kind), count};
}

Notification ProgressItemNote(const Element* element) {
    // An item's progress carries the element's reference where the other progress kinds carry a
    // count; ProgressElementOf reads it back.
    return {MSG_PROGRESS, Code(ProgressKind::kItem), ElementReference(element)};
}

Notification TransferDoneNote() { return {MSG_TRANSFER_DONE, 0, 0}; }

Notification TransferFailedNote(TaskKind kind, const Element* unknownValue) {
    return {MSG_TRANSFER_FAILED, Code(kind), ElementReference(unknownValue)};
}

Notification FileTaskNote() { return {MSG_FILE_TASK, Code(TaskKind::kLoadFile), 0}; }

Notification FileLoadedNote(bool loaded) { return {MSG_FILE_LOADED, loaded ? 1u : 0u, 0}; }

Notification ControllerFoundNote(std::uint32_t port) { return {MSG_CONTROLLER_FOUND, port, 0}; }

Notification ControllerNotFoundNote() { return {MSG_CONTROLLER_NOT_FOUND, 0, 0}; }

Notification ChoicesChangedNote() { return {MSG_CHOICES_CHANGED, 0, 0}; }

Notification ControllerIdentifiedNote(ControllerMatch match) {
    return {MSG_CONTROLLER_IDENTIFIED, Code(match), 0};
}

std::optional<ControllerMatch> MatchOf(const Notification& n) {
    // A wParam above kAnother gives nothing rather than an out-of-range enum value.
    if (n.message != MSG_CONTROLLER_IDENTIFIED || n.wParam > Code(ControllerMatch::kAnother))
        return std::nullopt;
    return static_cast<ControllerMatch>(n.wParam);
}

bool Is(const Notification& n, LinkState state) {
    return n.message == MSG_LINK_STATE && n.lParam == Code(state);
}

bool Is(const Notification& n, ProgressKind kind) {
    return n.message == MSG_PROGRESS && n.wParam == Code(kind);
}

bool Is(const Notification& n, FrameEvent event) {
    return n.message == MSG_FRAME_EVENT && n.lParam == Code(event);
}

OpenResult FailureOf(const Notification& n) {
    // Any notification other than a kFailed link state reads as kOpened.
    return Is(n, LinkState::kFailed) ? static_cast<OpenResult>(n.wParam) : OpenResult::kOpened;
}

TaskKind FailedTaskOf(const Notification& n) {
    return n.message == MSG_TRANSFER_FAILED ? static_cast<TaskKind>(n.wParam) : TaskKind::kIdle;
}

// Only a wParam of exactly 1, as FileLoadedNote writes it, counts as loaded.
bool FileLoaded(const Notification& n) { return n.message == MSG_FILE_LOADED && n.wParam == 1; }

std::intptr_t ElementReference(const Element* element) {
    return reinterpret_cast<std::intptr_t>(element);
}

Element* ElementOf(std::intptr_t reference, const ElementHead& catalogue) {
    // Only compared, never followed, until the catalogue vouches for it.
    auto* element = reinterpret_cast<Element*>(reference);
    // A null reference, or one the catalogue does not contain, such as an element removed after
    // posting, gives null.
    return element != nullptr && catalogue.Contains(element) ? element : nullptr;
}

Element* ProgressElementOf(const Notification& n, const ElementHead& catalogue) {
    return Is(n, ProgressKind::kItem) ? ElementOf(n.lParam, catalogue) : nullptr;
}

Element* UnknownValueOf(const Notification& n, const ElementHead& catalogue) {
    return n.message == MSG_TRANSFER_FAILED ? ElementOf(n.lParam, catalogue) : nullptr;
}

}  // namespace tvx
