// Answers that pass the check byte (it is fixed up here) reach the pairing rules: multi-row
// arrays, history entries, answers of other blocks or compartments, empty arrays, duplicates.
// Whatever arrives, only well-formed answers of the request's block are handed on, and the
// queues stay consistent.
#include <cstdlib>
#include <memory>

#include "link/frame.h"
#include "support/line_handler.h"

using namespace tvx;

namespace {

// Blocks worth asking for: ordinary, arrays, history.
const std::uint8_t kBlocks[] = {3, 6, 7, 11, 19, 31, 13, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    test::LineHandler line;
    MessageHandler& handler = line.handler;

    const std::uint8_t block = kBlocks[data[0] % sizeof kBlocks];
    const std::uint8_t comp =
        test::FilledBlockTable().CompartmentFlag(block) ? '1' + data[1] % 9 : 0;
    handler.SendRequest(block, comp, 20000, data[1] >> 7, nullptr, 0, frame::kQuery);

    // The rest: frames as (block selector, compartment selector, payload bytes...), each given
    // the block's own length and a correct check byte, or left empty for an array.
    std::size_t at = 2;
    while (at + 2 <= size) {
        const std::uint8_t b = data[at] & 0x80 ? block : kBlocks[data[at] % sizeof kBlocks];
        const std::uint8_t c = data[at + 1] % 3 == 0 ? 0 : (data[at + 1] % 3 == 1 ? comp : '2');
        at += 2;
        const bool empty = IsArrayBlock(b) && (data[at - 1] & 0x40);
        const int n = empty ? 0 : test::FilledBlockTable().PayloadLength(b);
        std::uint8_t f[frame::kBufferLength] = {0xFF,
                                                0xFF,
                                                0xFF,
                                                frame::kAnswer,
                                                b,
                                                static_cast<std::uint8_t>(c),
                                                static_cast<std::uint8_t>(n)};
        for (int i = 0; i < n; ++i) f[frame::kHeaderLength + i] = at < size ? data[at++] : 0;
        f[frame::kHeaderLength + n] = XorBytes(f, 3, frame::kHeaderLength + n);
        line.Feed(f, static_cast<std::size_t>(frame::kHeaderLength + n + 1));
        while (handler.ReceivedCount() > 0) handler.PairAnswer();
        line.clock.Advance(5000);
        handler.CheckTimeouts();
    }
    while (const Message* answer = handler.AnswerHead()) {
        if (ExamineAnswer(test::FilledBlockTable(), answer->frame.data(), answer->length) !=
            FrameVerdict::kAccepted) {
            std::abort();
        }
        if (answer->Block() != block) std::abort();
        handler.TakeAnswer(answer);
    }
    if (handler.PendingCount() > 1) std::abort();  // one request at most was ever sent
    return 0;
}
