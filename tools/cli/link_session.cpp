/*
 * Drives the desktop program's worker thread from the command line. TakePortChoice turns "--port",
 * "--exchange-pause" and "--verbose" into a PortChoice. Connect starts a DataManagerThread, then
 * waits on the notification queue for the detection report and then for the link state. Run and
 * RunTogether build tasks under the catalogue lock, queue them, and wait for their transfer-end
 * notifications. Every notification also goes through the observer to ShowProgress, which draws a
 * bar on a terminal or writes a line every tenth of the way to a log. Connect must come before
 * Run, RunTogether, Thread or FailureReason, since those dereference thread_, which Connect
 * creates.
 */
#include "link_session.h"

#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "data/text_encoding.h"
#include "link/qt_serial_backend.h"
#include "link/task_builders.h"
#include "link/timing.h"
#include "settings/settings.h"

namespace tvx::cli {

namespace {

// Detection and the first link check are bounded by the link's own time-outs (half a minute
// for each port that opens but stays silent); these only guard against a thread that hangs.
constexpr auto kDetectionPatience = std::chrono::minutes(10);
// Bounds Run's single wait and the whole polling loop in RunTogether.
constexpr auto kTaskPatience = std::chrono::minutes(30);

// Turns the OpenResult carried by a failed link notification into text; kOpened here means the
// port opened but nothing answered. Any other value falls through to the numbered message.
std::string FailureText(OpenResult code) {
    switch (code) {
        case OpenResult::kOpened:
            return "controller not detected (no answer)";
        case OpenResult::kNotAvailable:
            return "port not available";
        case OpenResult::kInUse:
            return "port already open";
    }
    return "serial port error " + std::to_string(static_cast<int>(code));
}

// Takes "--exchange-pause MS" and "--verbose" out of the arguments.
bool TakeLinkOptions(Args& args, LinkOptions& options, std::string& error) {
    // Only the first "--verbose" is removed, wherever it stands; a second one stays in the
    // arguments.
    if (const auto v = std::find(args.begin(), args.end(), "--verbose"); v != args.end()) {
        options.verbose = true;
        args.erase(v);
    }
    const auto p = std::find(args.begin(), args.end(), "--exchange-pause");
    if (p == args.end()) return true;
    // The upper bound of the pause, in milliseconds.
    constexpr long kMostMs = 10000;
    // -1 marks a missing or unparsable value, so the single range check below rejects both cases.
    long ms = -1;
    if (p + 1 != args.end()) {
        const std::string& text = p[1];
        // The whole text must be consumed: "250ms" stops short of the end and is rejected. "-5"
        // parses, but the range check then rejects it.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
        if (ec != std::errc() || end != text.data() + text.size()) ms = -1;
    }
    if (ms < 0 || ms > kMostMs) {
        error = "--exchange-pause takes milliseconds, 0 to " + std::to_string(kMostMs);
        return false;
    }
    options.exchangePauseMs = ms;
    // The option and its value are erased only after they pass the checks; on error they stay in
    // the arguments.
    args.erase(p, p + 2);
    return true;
}

}  // namespace

// Joins every counter into one line in a fixed order, for the "--verbose" report when the session
// closes.
std::string CountersLine(const LinkCounters& c) {
    return "link: " + std::to_string(c.bytesSent) + " bytes sent, " +
           std::to_string(c.bytesReceived) + " received; " + std::to_string(c.requests) +
           " requests, " + std::to_string(c.retries) + " repeated, " + std::to_string(c.probes) +
           " probes, " + std::to_string(c.timeouts) + " time-outs, " + std::to_string(c.givenUp) +
           " given up; " + std::to_string(c.candidatesRejected) + " rejected frames, " +
           std::to_string(c.lateAnswers) + " late answers, " + std::to_string(c.rowsMerged) +
           " rows merged";
}

// Port numbers are zero-based, so 0 gives "COM1". A number at or past PortMap::kPortCount is shown
// raw, for example 12 gives "port 12".
std::string ComName(std::uint32_t port) {
    return port < PortMap::kPortCount ? "COM" + std::to_string(port + 1)
                                      : "port " + std::to_string(port);
}

// Code 0 stands for the system and prints as "0". Any other code is printed as the character it
// holds, so the byte '3' gives "3".
std::string CompartmentText(std::uint8_t code) {
    return code == 0 ? "0" : std::string(1, static_cast<char>(code));
}

std::optional<PortChoice> TakePortChoice(Args& args, bool required, std::string& error) {
    LinkOptions link;
    // Link options are taken first, so an error in them is reported before "--port" is looked at.
    if (!TakeLinkOptions(args, link, error)) return std::nullopt;
    std::optional<std::string> named;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--port") continue;
        if (i + 1 >= args.size()) {
            error = "--port needs a device path or COM1 .. COM9";
            return std::nullopt;
        }
        named = args[i + 1];
        // Removes only the first "--port" and its value; a later "--port" stays in the arguments.
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        break;
    }
    if (!named && required) {
        error = "--port is required";
        return std::nullopt;
    }
    Settings settings;
    PortChoice choice;
    choice.link = link;
    // Only an absent option falls back to the settings file. An explicit "--exchange-pause 0"
    // leaves the optional holding 0, and that value is kept.
    if (!link.exchangePauseMs) choice.link.exchangePauseMs = settings.ExchangePauseMs();
    if (!named) {
        // Without "--port", the settings' whole COM mapping and saved port are handed over, so
        // detection can try more than one port.
        choice.ports = settings.Ports();
        choice.savedPort = static_cast<std::uint32_t>(settings.Port());
        choice.describe = ComName(choice.savedPort) + " (saved), then COM1 .. COM9";
        return choice;
    }
    // One port only: every other COM number is left unmapped, so detection stays on it.
    choice.named = true;
    choice.describe = *named;
    // A negative result means the name is not a COM name, so the device-path branch is tried next.
    const int com = PortNumberFromName(*named);
    if (com >= 0) {
        const std::string path = settings.Ports().DevicePath(static_cast<std::uint32_t>(com));
        // An empty path means the settings' mapping assigns no device to that COM number on this
        // host.
        if (path.empty()) {
            error = *named + " stands for no device on this host (see 'tarnovexa-cli ports')";
            return std::nullopt;
        }
        choice.ports.Assign(static_cast<std::uint32_t>(com), path);
        choice.savedPort = static_cast<std::uint32_t>(com);
        choice.describe = *named + " (" + path + ")";
    } else if (!named->empty() && (*named)[0] == '/') {
        choice.ports.Assign(0, *named);
        choice.savedPort = 0;
    } else {
        error = "'" + *named + "' is neither a device path nor COM1 .. COM9";
        return std::nullopt;
    }
    return choice;
}

LinkSession::LinkSession(PortChoice choice)
    : choice_(std::move(choice)), terminal_(isatty(STDERR_FILENO) == 1) {}

LinkSession::~LinkSession() {
    // No thread exists when Connect was never called, so there is nothing to stop.
    if (!thread_) return;
    // Leaving communication mode can take a few seconds when the controller is slow to answer.
    if (thread_->Ready()) std::fprintf(stderr, "closing the connection...\n");
    // Terminate, then Wait: the counters are read only after the thread has stopped.
    thread_->Terminate();
    thread_->Wait();
    if (choice_.link.verbose)
        std::fprintf(stderr, "%s\n", CountersLine(thread_->Counters()).c_str());
    thread_.reset();
}

int LinkSession::Connect() {
    // Qt's serial port wants an application object, though the command line runs no event loop.
    static int argc = 1;
    static char name[] = "tarnovexa-cli";
    static char* argv[] = {name, nullptr};
    // An application object that already exists is reused; application_ owns one only when this
    // session created it.
    if (QCoreApplication::instance() == nullptr)
        application_ = std::make_unique<QCoreApplication>(argc, argv);
    // The observer is set before the thread is created, so no early progress notification is
    // missed.
    notes_.SetObserver([this](const Notification& n) { ShowProgress(n); });
    std::fprintf(stderr, "looking for the controller on %s...\n", choice_.describe.c_str());
    thread_ = std::make_unique<DataManagerThread>(
        DataManagerThread::Setup{notes_, clock_, [] { return std::make_unique<QtSerialBackend>(); },
                                 choice_.ports, choice_.savedPort, loadFile_,
                                 choice_.link.exchangePauseMs.value_or(timing::kAfterExchangeMs)});
    const auto report = notes_.WaitFor(IsDetectionReport(), kDetectionPatience);
    // Both a time-out and any detection report other than MSG_CONTROLLER_FOUND end the session
    // with kExitLink.
    if (!report || report->message != MSG_CONTROLLER_FOUND) {
        std::fprintf(stderr, "tarnovexa-cli: no controller found on %s\n",
                     choice_.describe.c_str());
        return kExitLink;
    }
    // The detection report carries the port number in wParam.
    foundPort_ = static_cast<std::uint32_t>(report->wParam);
    // Waits for whichever comes first, success or failure, so a failed link is reported at once
    // rather than after the full patience.
    const auto link = notes_.WaitFor(
        [](const Notification& n) {
            return Is(n, LinkState::kEstablished) || Is(n, LinkState::kFailed);
        },
        kDetectionPatience);
    if (!link || !Is(*link, LinkState::kEstablished)) {
        std::fprintf(stderr, "tarnovexa-cli: link to the controller failed: %s\n",
                     link ? FailureText(FailureOf(*link)).c_str() : "no answer");
        return kExitLink;
    }
    return kExitOk;
}

int LinkSession::Run(const std::function<Task(ElementHead&)>& build, const char* what) {
    {
        std::lock_guard lock(thread_->CatalogueLock());
        Task task = build(*thread_->Catalogue());
        // A task with no elements means the catalogue holds nothing of the kind that `what` names.
        if (!task.HasElements()) {
            std::fprintf(stderr, "tarnovexa-cli: the controller's software has no %s\n", what);
            return kExitLink;
        }
        std::vector<Task> tasks;
        tasks.push_back(std::move(task));
        const QueueResult queued = thread_->Queue(std::move(tasks));
        if (!queued.Queued()) {
            std::fprintf(stderr, "tarnovexa-cli: %s was not started: %s\n", what,
                         queued.Reason().c_str());
            return kExitLink;
        }
    }
    // Only the first transfer end counts. Any message other than MSG_TRANSFER_DONE is a failure,
    // and its lParam gives the reason; a time-out passes reason 0.
    const auto end = notes_.WaitFor(IsTransferEnd(), kTaskPatience);
    if (!end || end->message != MSG_TRANSFER_DONE) {
        // On a terminal, a leading newline moves off the progress bar's line before the error is
        // printed.
        std::fprintf(stderr, "%starnovexa-cli: %s failed: %s\n", terminal_ ? "\n" : "", what,
                     FailureReason(end ? end->lParam : 0).c_str());
        return kExitLink;
    }
    return kExitOk;
}

int LinkSession::RunTogether(const std::function<std::vector<Task>(ElementHead&)>& build,
                             const char* what) {
    {
        std::lock_guard lock(thread_->CatalogueLock());
        std::vector<Task> tasks = build(*thread_->Catalogue());
        if (tasks.empty()) {
            std::fprintf(stderr, "tarnovexa-cli: the controller's software has no %s\n", what);
            return kExitLink;
        }
        const QueueResult queued = thread_->Queue(std::move(tasks));
        if (!queued.Queued()) {
            std::fprintf(stderr, "tarnovexa-cli: %s was not started: %s\n", what,
                         queued.Reason().c_str());
            return kExitLink;
        }
    }
    // Prints the failure with its reason and gives the exit code, for both an early failure and a
    // time-out.
    auto failed = [&](std::intptr_t reason) {
        std::fprintf(stderr, "%starnovexa-cli: %s failed: %s\n", terminal_ ? "\n" : "", what,
                     FailureReason(reason).c_str());
        return kExitLink;
    };
    // A sort or a clear posts only its failure, so the end of the whole is told by the thread's
    // count of transfers whose outcomes are posted. Taken before the notifications are looked
    // through, it promises that every failure is among them: a worker held up between ending a
    // transfer and posting its failure cannot have that failure pass for success.
    const auto deadline = std::chrono::steady_clock::now() + kTaskPatience;
    // For example: while told is false, each pass waits up to 100 ms and skips any
    // MSG_TRANSFER_DONE. Once told is true, the rest of the queue is drained with no wait, and the
    // first empty look returns success. Any other transfer end returns failure at once.
    while (std::chrono::steady_clock::now() < deadline) {
        const bool told = thread_->TransferOutcomesPosted();
        const auto n = notes_.WaitFor(
            IsTransferEnd(), told ? std::chrono::milliseconds(0) : std::chrono::milliseconds(100));
        if (n && n->message != MSG_TRANSFER_DONE) return failed(n->lParam);
        if (!n && told) return kExitOk;
    }
    // The patience ran out before every outcome was posted; the failure is given reason 0.
    return failed(0);
}

std::string LinkSession::FailureReason(std::intptr_t reason) {
    // The reason is resolved to an element under the catalogue lock. When no element matches, the
    // generic "did not answer" text is used.
    const std::string unknown = thread_->WithCatalogue([reason](ElementHead& h) -> std::string {
        const Element* e = ElementOf(reason, h);
        if (e == nullptr) return {};
        // Compartment 0 gets no suffix; other compartments add " of compartment N".
        const std::string where = e->Compartment() == 0 ? ""
                                                        : std::string(" of compartment ") +
                                                              CompartmentText(e->Compartment());
        // Appended, not added to a literal: GCC 12 warns falsely (-Wrestrict) on that once inlined.
        return std::string("'")
            .append(Windows1252ToUtf8(e->Label()))
            .append("'")
            .append(where)
            .append(" was never read from the controller nor given, so its record was not written");
    });
    return unknown.empty() ? "the controller did not answer" : unknown;
}

void LinkSession::ShowProgress(const Notification& n) {
    // kBegin starts a new transfer: it sets the total, clears the count, and forgets what was last
    // shown.
    if (Is(n, ProgressKind::kBegin)) {
        maximum_ = static_cast<int>(n.lParam);
        done_ = 0;
        lastShown_ = -1;
    } else if (Is(n, ProgressKind::kMaximum)) {
        maximum_ = static_cast<int>(n.lParam);
    } else if (Is(n, ProgressKind::kStep)) {
        ++done_;
    } else if (Is(n, ProgressKind::kEnd)) {
        // A newline ends the bar's line, but only if a bar was drawn.
        if (terminal_ && lastShown_ >= 0) std::fprintf(stderr, "\n");
        lastShown_ = -1;
        return;
    } else {
        return;
    }
    // With no total yet, nothing is drawn, which also keeps the division below from dividing by
    // zero.
    if (maximum_ <= 0) return;
    // Capped at 100 in case the steps outrun the total. For example, 30 steps of 120 give 25%,
    // which fills 10 of the 40 cells.
    const int percent = std::min(100, done_ * 100 / maximum_);
    if (terminal_) {
        constexpr int kWidth = 40;
        const int filled = percent * kWidth / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%% %d/%d", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '.').c_str(), percent, done_, maximum_);
        lastShown_ = percent;
    } else if (percent / 10 != lastShown_ / 10 || lastShown_ < 0) {
        // Plain lines for logs: one every tenth of the way.
        std::fprintf(stderr, "progress: %d%% (%d of %d)\n", percent, done_, maximum_);
        lastShown_ = percent;
    }
}

int LinkSession::ConnectAndRead() {
    // The read runs only when the link was established; otherwise Connect's exit code is returned
    // unchanged.
    if (const int rc = Connect(); rc != kExitOk) return rc;
    return Run([](ElementHead& h) { return FullReadTask(h); }, "the read");
}

}  // namespace tvx::cli
