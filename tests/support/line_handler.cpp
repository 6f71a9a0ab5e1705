/*
 * Builds a message handler on a scripted line whose port 0 is named "line" and is opened in the
 * constructor. Feed queues bytes and then calls ReceiveStep until it returns false.
 */
#include "support/line_handler.h"

namespace tvx::test {

const TCommandList& FilledBlockTable() {
    // The table is filled on the first call only; every later call returns the same table.
    static const TCommandList table = [] {
        TCommandList t;
        FillBlockTable(t);
        return t;
    }();
    return table;
}

namespace {
std::unique_ptr<HandleComms> CommsOn(const std::shared_ptr<ScriptedLine>& line) {
    PortMap ports;
    ports.Assign(0, "line");
    return std::make_unique<HandleComms>(std::make_unique<ScriptedBackend>(line), ports, 0);
}
}  // namespace

LineHandler::LineHandler() : handler(notifier, FilledBlockTable(), clock, CommsOn(line)) {
    handler.Comms().Open(0);
}

void LineHandler::Feed(const std::uint8_t* bytes, std::size_t count) {
    line->incoming.insert(line->incoming.end(), bytes, bytes + count);
    while (handler.ReceiveStep()) {
    }
}

std::vector<Bytes> LineHandler::Accepted() const {
    std::vector<Bytes> out;
    // Only the first `length` bytes of each frame are copied.
    for (const Message* m : handler.ReceivedFrames())
        out.emplace_back(m->frame.begin(), m->frame.begin() + m->length);
    return out;
}

}  // namespace tvx::test
