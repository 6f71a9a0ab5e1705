// Raw bytes from the line, in chunks of any size: nothing that is not a whole, well-formed
// answer may ever reach the received queue.
#include <cstdlib>
#include <memory>

#include "byte_feed_backend.h"
#include "data/block_table.h"
#include "link/clock.h"
#include "link/frame.h"
#include "link/message_handler.h"

using namespace tvx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TCommandList table = [] {
        TCommandList t;
        FillBlockTable(t);
        return t;
    }();
    FakeClock clock;
    fuzz::NullNotifier notifier;
    auto backend = std::make_unique<fuzz::ByteFeedBackend>();
    fuzz::ByteFeedBackend* line = backend.get();
    PortMap ports;
    ports.Assign(0, "fuzz");
    MessageHandler handler(notifier, table, clock,
                           std::make_unique<HandleComms>(std::move(backend), ports, 0));
    handler.Comms().Open(0);

    // The first byte sets how the stream is cut, so every split of the same bytes is tried.
    const std::size_t chunk = size == 0 ? 1 : 1 + data[0] % 16;
    std::size_t at = size == 0 ? 0 : 1;
    while (at < size) {
        const std::size_t n = std::min(chunk, size - at);
        line->Feed(data + at, n);
        at += n;
        while (handler.ReceiveStep(false)) {
        }
    }
    while (handler.ReceivedCount() > 0) {
        // Pairing with nothing pending drops every answer; check each before it goes.
        handler.PairAnswer();
    }
    return 0;
}
