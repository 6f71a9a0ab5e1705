#pragma once

#include <cstdint>

namespace tvx {

// Numbers of the notifications that the worker thread posts to the window.
inline constexpr std::uint32_t MSG_LINK_STATE = 0x8190;
inline constexpr std::uint32_t MSG_TRANSFER_DONE = 0x8192;
inline constexpr std::uint32_t MSG_FRAME_EVENT = 0x8194;
inline constexpr std::uint32_t MSG_BUILD_TABS = 0x819A;
inline constexpr std::uint32_t MSG_CHOICES_CHANGED = 0x819C;
inline constexpr std::uint32_t MSG_PROGRESS = 0x819E;
inline constexpr std::uint32_t MSG_FILE_LOADED = 0x81A6;
inline constexpr std::uint32_t MSG_FILE_TASK = 0x81A8;
// wParam the task kind; lParam 0, or for a write the element (an Element*) whose block record
// was not sent because nobody gave its value (neither received from the controller nor set).
inline constexpr std::uint32_t MSG_TRANSFER_FAILED = 0x81AC;
inline constexpr std::uint32_t MSG_HISTORY_REFRESH = 0x81B6;
inline constexpr std::uint32_t MSG_HISTORY_SAVE = 0x81B8;
inline constexpr std::uint32_t MSG_HISTORY_RESET = 0x81BA;
// The two detection reports: the controller was found (wParam = port number), or not.
inline constexpr std::uint32_t MSG_CONTROLLER_FOUND = 0x81BC;
inline constexpr std::uint32_t MSG_CONTROLLER_NOT_FOUND = 0x81BE;

// Where the worker thread posts its notifications. Post never waits for the receiver; it may be
// called from any thread.
class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

}  // namespace tvx
