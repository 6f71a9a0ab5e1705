#pragma once

#include <memory>
#include <vector>

#include "data/block_table.h"
#include "link/clock.h"
#include "link/message_handler.h"
#include "support/notifiers.h"
#include "support/scripted_backend.h"

namespace tvx::test {

// The block table as the worker thread fills it.
const TCommandList& FilledBlockTable();

// A message handler as the worker thread builds it, on an open scripted line whose incoming
// bytes the caller supplies, on a fake clock, with nobody listening to its notifications.
struct LineHandler {
    LineHandler();

    // Queues the bytes on the line and lets the handler take in all it can.
    void Feed(const std::uint8_t* bytes, std::size_t count);
    // Every frame the handler has accepted so far, in order.
    std::vector<Bytes> Accepted() const;

    std::shared_ptr<ScriptedLine> line = std::make_shared<ScriptedLine>();
    FakeClock clock;
    SilentNotifier notifier;
    MessageHandler handler;
};

}  // namespace tvx::test
