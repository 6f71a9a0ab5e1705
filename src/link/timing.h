#pragma once

#include <cstdint>

// Every wait of the link in one place. The controller's firmware was tuned against these, so
// they are kept as they are even where a faster line would allow less.
namespace tvx::timing {

// Requests the controller may take long over (a table reset, a sort, the history erase): waited
// for long, and written again at once only when their answer comes damaged or the link probe
// (below) shows that it will not come.
inline constexpr std::int32_t kTransferTimeoutMs = 20000;

// While such a request waits, the link probe (a query of the software version) is written once
// its answer is this late. The controller answers in order, so the probe's answer coming first
// tells that the request's answer was lost rather than still being worked on: the request is
// then written again at once. A controller that answers within this time is never probed.
inline constexpr std::int32_t kLongRequestProbeMs = 1000;

// Every other data query or set carries the whole record or row, so it is safe to send again.
// Its wait is what the line and the controller need: the request's and the answer's bytes at
// 9600 baud (about 1.04 ms a byte), plus the controller's observed answer latency, never less
// than the floor. A lost answer is asked for again this many times before the link is checked.
inline constexpr std::int32_t kTransferRepeats = 3;
inline constexpr std::int32_t kAnswerLatencyFloorMs = 250;
inline constexpr double kWireMsPerByte = 10.0 * 1000.0 / 9600.0;
// What `bytes` take on the line, rounded up to the millisecond.
inline std::int32_t WireMs(int bytes) {
    return static_cast<std::int32_t>(bytes * kWireMsPerByte + 0.999);
}

// Entering or leaving communication mode is cheap and idempotent: short wait, repeated twice.
inline constexpr std::int32_t kModeTimeoutMs = 2000;
inline constexpr std::int32_t kModeRetries = 2;

// How often the request-answer cycle looks at the line while it waits.
inline constexpr std::int64_t kReceivePollMs = 10;
// Pause after every completed exchange, so the controller is never driven back to back; the
// default of the "ExchangePause" setting.
inline constexpr std::int64_t kAfterExchangeMs = 100;
// The pause of a pass of the worker's main loop that took no task (a task queued meanwhile ends
// it), and the pause after a link check that failed.
inline constexpr std::int64_t kMainLoopPassMs = 100;
inline constexpr std::int64_t kFailedLinkCheckMs = 1000;
// While no controller is found the search is repeated after this pause, so a controller switched
// on later is found without a restart; the host's ports are looked at every second meanwhile.
inline constexpr std::int64_t kSearchAgainMs = 5000;
inline constexpr std::int64_t kPortWatchMs = 1000;

// Leaving communication mode when the thread stops: sent whenever the port opens, so it must not
// hold the close up for a controller that has gone silent (at most about 2 s in all).
inline constexpr std::int32_t kClosingLeaveTimeoutMs = 1000;
inline constexpr std::int32_t kClosingLeaveRetries = 1;

// Mode command budgets: how many times a failed enter (leave) is answered by the opposite
// command before giving up.
inline constexpr int kDetectionBudget = 2;
inline constexpr int kLeaveBudget = 3;
inline constexpr int kLinkCheckBudget = 10;
// The link check after a failed exchange in a task: a user waits for its outcome. One turn
// (enter, leave, enter, each asked three times at the mode wait) tells a silent controller or a
// pulled cable within about twenty seconds; the routine check between tasks keeps the full
// budget for a controller that takes long to come back.
inline constexpr int kTaskLinkCheckBudget = 1;
inline constexpr int kClosedModePollBudget = 3;

}  // namespace tvx::timing
