#pragma once

// What the worker thread tells the window: the notification numbers, the codes each carries in
// its two parameters, and the one way to build and to read them. Producers, the command line,
// the window and the tests all speak through here, so a code means the same everywhere.

#include <cstdint>
#include <optional>

namespace tvx {

class Element;
class ElementHead;

// Numbers of the notifications that the worker thread posts to the window.
inline constexpr std::uint32_t MSG_LINK_STATE = 0x8190;
inline constexpr std::uint32_t MSG_TRANSFER_DONE = 0x8192;
inline constexpr std::uint32_t MSG_FRAME_EVENT = 0x8194;
inline constexpr std::uint32_t MSG_BUILD_TABS = 0x819A;
inline constexpr std::uint32_t MSG_CHOICES_CHANGED = 0x819C;
inline constexpr std::uint32_t MSG_PROGRESS = 0x819E;
inline constexpr std::uint32_t MSG_FILE_LOADED = 0x81A6;
inline constexpr std::uint32_t MSG_FILE_TASK = 0x81A8;
// wParam the task kind; lParam 0, or for a write the element (an element reference) whose block
// record was not sent because nobody gave its value (neither received from the controller nor set).
inline constexpr std::uint32_t MSG_TRANSFER_FAILED = 0x81AC;
inline constexpr std::uint32_t MSG_HISTORY_REFRESH = 0x81B6;
inline constexpr std::uint32_t MSG_HISTORY_SAVE = 0x81B8;
inline constexpr std::uint32_t MSG_HISTORY_RESET = 0x81BA;
// The two detection reports: the controller was found (wParam = port number), or not.
inline constexpr std::uint32_t MSG_CONTROLLER_FOUND = 0x81BC;
inline constexpr std::uint32_t MSG_CONTROLLER_NOT_FOUND = 0x81BE;
// The link came back after a loss and the controller at the far end was identified before
// anything else was sent to it; wParam a ControllerMatch.
inline constexpr std::uint32_t MSG_CONTROLLER_IDENTIFIED = 0x81C0;

// What a queued task asks of the worker thread; also the thread's state while it runs one.
// MSG_TRANSFER_FAILED and MSG_FILE_TASK carry it in wParam.
enum class TaskKind : std::uint8_t {
    kBetweenPasses = 0,
    kIdle = 1,
    kPollList = 2,
    kClosedModePollList = 3,
    kWrite = 5,
    kWriteAndReread = 6,
    kLoadFile = 8,
    kCommandList = 10,
    kRead = 11,
};

// Opening a serial port. A failed link check reports it in MSG_LINK_STATE's wParam, where
// kOpened stands for a port that opened on a controller that did not answer.
enum class OpenResult : int {
    kOpened = 0,
    kNotAvailable = 2,
    kInUse = 5,
};

// MSG_LINK_STATE, in lParam.
enum class LinkState : std::intptr_t {
    kCheckQuiet = 0,     // a routine check begins: its failure is not put in front of the user
    kCheckReported = 1,  // a check the user is told about begins, or communication mode entered
    kEstablished = 2,
    kFailed = 3,  // wParam: the open result
};

// MSG_CONTROLLER_IDENTIFIED, in wParam: who answers now, against the controller before the loss.
enum class ControllerMatch : std::uintptr_t {
    kSame = 0,       // the same controller, still in communication mode: only the line was gone
    kRestarted = 1,  // the same vehicle, sensor, software and compartments, but it had left
                     // communication mode: it was switched off or restarted meanwhile
    kAnother = 2,    // another controller: what was queued for the old one has been dropped
};

// MSG_PROGRESS, in wParam.
enum class ProgressKind : std::uintptr_t {
    kBegin = 0,    // lParam: the number of items
    kEnd = 1,      //
    kMaximum = 2,  // lParam: the new number of items
    kItem = 3,     // lParam: a reference to the element being transferred
    kStep = 4,     // one item done
    kTask = 5,     // lParam: the TaskKind of the transfer whose kBegin follows
};

// MSG_FRAME_EVENT, in lParam; wParam holds the link's millisecond clock.
enum class FrameEvent : std::intptr_t {
    kRequestWritten = 0,
    kFrameAccepted = 1,
    kRequestEnded = 2,
    kAnswerTaken = 3,
    kAnswerStored = 5,
};

struct Notification {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// Building the notifications.
Notification LinkStateNote(LinkState state, OpenResult failure = OpenResult::kOpened);
Notification FrameEventNote(std::int64_t clockMs, FrameEvent event);
Notification ProgressNote(ProgressKind kind, std::intptr_t count = 0);
Notification ProgressItemNote(const Element* element);
Notification TransferDoneNote();
Notification TransferFailedNote(TaskKind kind, const Element* unknownValue = nullptr);
Notification FileTaskNote();
Notification FileLoadedNote(bool loaded);
Notification ControllerFoundNote(std::uint32_t port);
Notification ControllerNotFoundNote();
Notification ChoicesChangedNote();
Notification ControllerIdentifiedNote(ControllerMatch match);

// Reading them: each says false, or gives a neutral value, for a notification of another number.
bool Is(const Notification& n, LinkState state);
bool Is(const Notification& n, ProgressKind kind);
bool Is(const Notification& n, FrameEvent event);
// The open result a failed link check reports.
OpenResult FailureOf(const Notification& n);
// The kind of the task a MSG_TRANSFER_FAILED reports.
TaskKind FailedTaskOf(const Notification& n);
// What a MSG_CONTROLLER_IDENTIFIED says; nothing for a notification of another number.
std::optional<ControllerMatch> MatchOf(const Notification& n);
// MSG_FILE_LOADED: the reader took the file and its tasks are queued.
bool FileLoaded(const Notification& n);

// Element references: an element travels as a number and is only trusted again once it is
// found in the catalogue (a reference may outlive a catalogue that was rebuilt). The caller
// holds the catalogue lock.
std::intptr_t ElementReference(const Element* element);
Element* ElementOf(std::intptr_t reference, const ElementHead& catalogue);
// The element a MSG_PROGRESS item names, when it is one of the catalogue's; else none.
Element* ProgressElementOf(const Notification& n, const ElementHead& catalogue);
// The value nobody gave that a failed write names, when it is one of the catalogue's; else none.
Element* UnknownValueOf(const Notification& n, const ElementHead& catalogue);

}  // namespace tvx
