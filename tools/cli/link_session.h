#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "link/clock.h"
#include "link/data_manager_thread.h"
#include "link/notification_queue.h"
#include "link/port_map.h"

class QCoreApplication;

namespace tvx::cli {

// How the link talks for one run: "--exchange-pause MS" and "--verbose".
struct LinkOptions {
    // The pause after each exchange; without the option, the settings file's "ExchangePause".
    std::optional<std::int64_t> exchangePauseMs;
    // One line of the link's counters on stderr at the end.
    bool verbose = false;
};

// Where to look for the controller: one port the user named, or the saved port and then
// COM1 .. COM9 as the desktop program does; and how to talk to it.
struct PortChoice {
    PortMap ports;
    std::uint32_t savedPort = 0;
    bool named = false;    // the user named the one port to use
    std::string describe;  // for messages: the device path or COMn
    LinkOptions link;
};

// Takes "--port P" out of the arguments (P a device path or COM1 .. COM9), and the link options
// wherever they stand. Without --port, the settings file's saved port and COM mapping are used.
// Nothing when P or an option is unusable; `error` says why.
std::optional<PortChoice> TakePortChoice(Args& args, bool required, std::string& error);

// The worker thread of the desktop program, driven from the command line: detection, the
// first link check, tasks queued and waited for. Progress goes to stderr.
class LinkSession {
  public:
    explicit LinkSession(PortChoice choice);
    ~LinkSession();

    // The calibration-file reader the worker thread runs for a load task; set before Connect.
    void SetLoadFileHook(LoadFileHook hook) { loadFile_ = std::move(hook); }

    // Finds the controller and establishes the link; kExitOk, or kExitLink after one line on
    // stderr.
    int Connect();
    // Queues the task built (under the catalogue lock) and waits for its end: kExitOk when it
    // was done, kExitLink after one line on stderr when it failed.
    int Run(const std::function<Task(ElementHead&)>& build, const char* what);
    // Queues the tasks built (under the catalogue lock) together and waits until they and the
    // tasks they queue in turn (a write's read-back) have all ended: kExitOk when none failed,
    // kExitLink after one line on stderr otherwise.
    int RunTogether(const std::function<std::vector<Task>(ElementHead&)>& build, const char* what);
    // Connect, then a read of everything.
    int ConnectAndRead();

    DataManagerThread& Thread() { return *thread_; }
    std::uint32_t FoundPort() const { return foundPort_; }
    // Why a transfer failed, from its MSG_TRANSFER_FAILED lParam: a value nobody gave, which
    // kept its record from being written, or a controller that did not answer.
    std::string FailureReason(std::intptr_t reason);
    // The next notification that matches (see NotificationQueue::WaitFor), and all so far.
    std::optional<Notification> WaitFor(const NotificationQueue::Match& match,
                                        std::chrono::milliseconds timeout) {
        return notes_.WaitFor(match, timeout);
    }
    std::vector<Notification> Notifications() const { return notes_.All(); }
    NotificationQueue& Notes() { return notes_; }
    // The clock the worker thread runs on.
    const Clock& LinkClock() const { return clock_; }
    const PortChoice& Choice() const { return choice_; }

  private:
    void ShowProgress(const Notification& n);

    std::unique_ptr<QCoreApplication> application_;
    PortChoice choice_;
    SteadyClock clock_;
    NotificationQueue notes_;
    LoadFileHook loadFile_;
    std::unique_ptr<DataManagerThread> thread_;
    std::uint32_t foundPort_ = 0;
    bool terminal_ = false;
    int maximum_ = 0;
    int done_ = 0;
    int lastShown_ = -1;
};

// The link's counters as the one line --verbose shows.
std::string CountersLine(const LinkCounters& c);

// "COMn" for port numbers 0..8, else "port n".
std::string ComName(std::uint32_t port);
// The element's compartment as the output shows it: "0" for the system, "1" .. "9".
std::string CompartmentText(std::uint8_t code);

}  // namespace tvx::cli
