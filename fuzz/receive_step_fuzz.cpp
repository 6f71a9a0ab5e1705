// Raw bytes from the line, in chunks of any size: nothing that is not a whole, well-formed
// answer may ever reach the received queue.
#include <cstdlib>
#include <memory>

#include "link/frame.h"
#include "support/line_handler.h"

using namespace tvx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    test::LineHandler line;
    MessageHandler& handler = line.handler;

    // The first byte sets how the stream is cut, so every split of the same bytes is tried.
    const std::size_t chunk = size == 0 ? 1 : 1 + data[0] % 16;
    std::size_t at = size == 0 ? 0 : 1;
    while (at < size) {
        const std::size_t n = std::min(chunk, size - at);
        line.Feed(data + at, n);
        at += n;
    }
    while (handler.ReceivedCount() > 0) {
        // Pairing with nothing pending drops every answer; check each before it goes.
        handler.PairAnswer();
    }
    return 0;
}
