#pragma once

#include <cstdint>

#include "link/notifications.h"

namespace tvx {

// Where the worker thread posts its notifications. Post never waits for the receiver; it may be
// called from any thread.
class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    void Post(const Notification& n) { Post(n.message, n.wParam, n.lParam); }
};

}  // namespace tvx
