#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/block_table.h"
#include "data/catalogue_snapshot.h"
#include "data/dependency_list.h"
#include "data/element_head.h"
#include "data/element_list.h"
#include "data/load_plan.h"
#include "link/clock.h"
#include "link/controller_identity.h"
#include "link/message_handler.h"
#include "link/notifier.h"
#include "link/port_map.h"
#include "link/serial_backend.h"
#include "link/task_list.h"
#include "link/timing.h"
#include "link/write_receipt.h"

namespace tvx {

// Reads a calibration file into the catalogue (with the catalogue lock held) and says which
// tasks bring the controller in line with it. Injected: the file layer does not know the link.
using LoadFileHook = std::function<LoadPlan(const std::string& path, ElementHead& head,
                                            const std::atomic<bool>& terminate)>;

// The one thread that talks to the controller: finds it, builds the catalogue, keeps the link
// checked and works through the task queue, telling the window everything through the notifier
// and never waiting for it. Starts working when constructed; the destructor asks it to stop,
// waits, and leaves communication mode on the way out.
class DataManagerThread {
  public:
    struct Setup {
        Notifier& notifier;
        Clock& clock;
        SerialBackendFactory backends;
        PortMap ports;
        std::uint32_t portNumber = 0;  // the saved port, tried first
        LoadFileHook loadFile;
        // Pause after every completed exchange ("ExchangePause").
        std::int64_t exchangePauseMs = timing::kAfterExchangeMs;
        // The COM ports as the host has them now; asked again while no controller is found,
        // so an adapter plugged in meanwhile is looked at at once. None: the ports stay as given.
        std::function<PortMap()> refreshPorts = nullptr;
    };

    explicit DataManagerThread(Setup setup);
    ~DataManagerThread();
    DataManagerThread(const DataManagerThread&) = delete;
    DataManagerThread& operator=(const DataManagerThread&) = delete;

    void Terminate() { terminate_ = true; }
    // Waits until the thread's work has ended (after Terminate, or when no controller was found).
    void Wait();
    bool Finished() const { return finished_; }

    // Queues the tasks, all or none. A task that would change the controller is refused while
    // no controller is connected (see QueueRefusal::kOffline).
    QueueResult Queue(std::vector<Task> tasks);
    // False when the task was refused and discarded (see Queue).
    bool QueueTask(Task task);
    bool QueueTasks(std::vector<Task> tasks) { return Queue(std::move(tasks)).Queued(); }
    std::size_t QueuedTasks() const { return tasks_.Size(); }
    // Tasks queued since the thread began; what a click queued is the difference.
    std::uint64_t TasksQueuedSoFar() const { return tasks_.AppendedSoFar(); }
    // Drops every task still waiting, counted as ended: what a load that was given up left
    // queued must not run by surprise when the link comes back. Returns how many there were.
    std::size_t DiscardQueuedTasks() {
        const TaskList::Dropped dropped = DropQueuedTasks();
        // Dropped on the caller's word: nothing is told of them.
        transferOutcomesPosted_ += dropped.transfers;
        return dropped.tasks;
    }
    // Every task queued so far has run (done, failed or dropped), with the tasks those queued in
    // turn (the read-back after a write). A task queues its follow-ups before it counts as
    // ended, so the ended count is taken first: the queued count taken after it holds them.
    bool AllTasksEnded() const {
        const std::uint64_t ended = tasksEnded_.load();
        return ended >= tasks_.AppendedSoFar();
    }
    // The same for the tasks that transfer data, poll lists left out: a poll runs until other
    // work is queued, so it never keeps the line from what the user asks next. A transfer counts
    // as ended before its outcome is posted: whoever takes the outcome knows from this whether
    // more transfers are still to come. That the outcome is posted, TransferOutcomesPosted() says.
    bool TransfersEnded() const {
        const std::uint64_t ended = transfersEnded_.load();
        return ended >= tasks_.TransfersAppendedSoFar();
    }
    // Every transfer queued so far has ended and everything it tells has been posted: its
    // outcome (done, failed, the file's verdict) and the end of its progress. Whoever reads true
    // here finds all of it waiting in the notifier, and can drain that to know how the transfers
    // went. A transfer dropped unrun counts once what tells of the drop is posted (the
    // controller found restarted or another); one that ends with nothing to tell counts when it
    // ends.
    bool TransferOutcomesPosted() const {
        const std::uint64_t posted = transferOutcomesPosted_.load();
        return posted >= tasks_.TransfersAppendedSoFar();
    }

    // The port the link uses, changed at the next link check; while no controller is found, the
    // search starts again at once on this port.
    void SetPortNumber(std::uint32_t port) {
        portNumber_ = port;
        portChosen_ = true;
    }
    std::uint32_t PortNumber() const { return portNumber_; }
    // The port of the adapter in use: stays valid while the thread replaces its adapter.
    std::uint32_t AdapterPortNumber() const { return adapterPort_; }
    void SetCurrentCompartment(std::uint8_t code) { currentCompartment_ = code; }
    std::uint8_t CurrentCompartment() const { return currentCompartment_; }
    // Set before the load task is queued.
    void SetLoadFileName(std::string path);
    // How much of the file the next load task writes; kWholeFile unless set.
    void SetLoadScope(LoadScope scope) { loadScope_ = scope; }
    // What the last load task queued, once its reader took the file (before MSG_FILE_LOADED).
    struct LoadFigures {
        LoadScope scope = LoadScope::kWholeFile;
        int records = 0;  // block records to write (a table's rows each count)
        int tables = 0;   // tables cleared (or, for the product list, rewritten) and sorted
        // The progress steps its tasks are expected to take: each clear, record written, sort
        // and record read back.
        int steps = 0;
    };
    LoadFigures LastLoadFigures() const;
    // While held the thread leaves the line alone: no link check, no task, no poll; the port
    // stays as it is and the queue waits. Released, the next link check finds the controller
    // again. The window holds it while the pages show a calibration file instead.
    void SetHeld(bool held) { held_ = held; }

    bool Ready() const { return ready_; }
    // The link is established: the last link check found the controller answering.
    bool Online() const { return online_; }
    // The ports the last search for the controller tried, in the order tried (0..8 for COM1 ..
    // COM9, or the saved port as it was given).
    std::vector<std::uint32_t> PortsTried() const;
    // How many searches have found no controller so far; the search goes on by itself.
    std::uint32_t SearchesFailed() const { return searchesFailed_; }
    // The controller as it was last identified; empty texts before the first time.
    ControllerIdentity Identity() const;
    bool ModeEntered() const { return modeEntered_; }
    std::uint8_t NumberOfCompartments() const { return compartments_; }
    // Every value has been read since the controller was found, the link has not failed and
    // nothing has been written since: the catalogue holds what the controller holds, and a load
    // of the changed records needs no read first.
    bool ValuesCurrent() const { return valuesCurrent_; }
    // The pause after each exchange.
    std::int64_t ExchangePauseMs() const { return exchangePauseMs_; }
    std::string SoftwareVersionText() const;
    // Bytes, frames, check-byte rejections, time-outs and retries since the thread started.
    const LinkCounters& Counters() const { return counters_; }
    // The last frames on the line; safe to read from any thread.
    const FrameTrace& Trace() const { return trace_; }
    // The kind of task being run.
    TaskKind State() const { return state_; }

    // Guards the catalogue and every element in it. The catalogue exists once Ready() is true
    // and lives as long as this object, so element pointers stay valid meanwhile.
    std::mutex& CatalogueLock() const { return catalogueMutex_; }
    ElementHead* Catalogue() const { return ready_ ? head_.get() : nullptr; }
    // Calls `f` with the catalogue, under its lock; only once Ready() is true.
    template <typename F>
    auto WithCatalogue(F f) const {
        std::lock_guard lock(catalogueMutex_);
        return f(*Catalogue());
    }

  private:
    enum class Awaited { kCompleted, kExpired, kTerminated };
    // How long an exchange waits for its answer: the line's and the controller's usual time,
    // repeated when lost; or the long time a reset, sort or erase may take, repeated only when
    // the link probe shows that its answer was lost.
    enum class Patience { kShort, kLong };
    // Whether the user is told when a link check fails (the first check, and the one after a
    // failed exchange in a read or write), or the check is a routine one.
    enum class Check { kQuiet, kReported };
    // Whether a request to terminate ends the wait for an answer, or it is waited out.
    enum class OnTerminate { kStop, kWaitOut };

    void Run();
    bool Detect();
    // Searches until a controller is found (true) or the thread is asked to stop (false),
    // pausing between searches until the pause ends, a port is chosen or the ports change.
    bool DetectUntilFound();
    void AwaitNextSearch();
    // Reads what identifies the controller; after a loss, tells the window whether it is the one
    // from before, and forgets what was queued for another. False when the link failed.
    // `justRead`: the probe's element, not asked for twice.
    bool Identify(bool stayedInMode, const Element* justRead);
    void BuildCatalogue();
    void MainLoop();
    bool TakeTask();            // false when the queue was empty
    void CountTransferEnded();  // once per transfer taken
    // Once per transfer taken, after the last notification it posts.
    void CountOutcomePosted();
    // Drops every task still waiting, counted as ended; the caller counts the transfers among
    // them as told once it has told of the drop.
    TaskList::Dropped DropQueuedTasks();
    // Sleeps pass by pass while the thread is held; false when it was asked to stop meanwhile.
    bool WaitWhileHeld();
    void RunState();
    void RunTransferTask(TaskKind kind);
    void LoadFile();
    // Reads every block of the full read that has not been received; false when that failed.
    bool ReadWhatIsUnread();
    // Reads everything when the catalogue may not hold what the controller holds.
    bool ReadUnlessCurrent();
    // Queues the tasks that carry out a plan read from a file.
    bool QueueLoadTasks(LoadPlan& plan);
    // The progress steps the plan's tasks are expected to take (LoadFigures::steps).
    int LoadSteps(const LoadPlan& plan) const;
    // Whether a read list asked for every record a full read asks for.
    bool CoversFullRead(const ElementList& list) const;
    // After a full read: the values are the controller's.
    void TakeValuesAsRead();
    void CleanUp();

    // Link and communication mode.
    std::unique_ptr<HandleComms> MakeAdapter(std::uint32_t port);
    void InstallAdapter(std::uint32_t port);
    OpenResult OpenPort(std::uint32_t port);
    bool ModeAttempt(std::uint8_t mode, std::int32_t timeoutMs = timing::kModeTimeoutMs,
                     std::int32_t retries = timing::kModeRetries);
    bool EnterMode(int budget);
    bool LeaveMode(int budget);
    bool ModeWithBudget(std::uint8_t wanted, int budget);
    // `budget`: how many turns entering communication mode may take. A check on behalf of a
    // task a user waits for gives a silent controller up sooner than the routine check.
    bool LinkCheck(Check check, int budget = timing::kLinkCheckBudget);
    // The failed check's report; the first failure after the controller was identified keeps
    // what identified it.
    void LinkFailed(OpenResult code);
    // After a loss: whether the controller answers a query without being taken into
    // communication mode again.
    bool StillInMode();

    // The request-answer cycle and the transfers built on it.
    Awaited AwaitAnswer(OnTerminate onTerminate);
    bool ElementExchange(Element* element, std::uint8_t command, const std::uint8_t* payload,
                         int payloadLength, Patience patience = Patience::kShort);
    void StoreAnswer(const Message& answer);
    bool ExchangeWithRecovery(Element* element, std::uint8_t command, const std::uint8_t* payload,
                              int payloadLength, bool& lost, Patience patience = Patience::kShort);
    bool ReadList(const ElementList& list);
    bool WriteList(const ElementList& list);
    bool CommandList(const ElementList& list);
    bool Poll(const ElementList& list);
    bool PollClosedMode(const ElementList& list);
    bool PollLoop(const ElementList& list);
    void TakeNumberOfCompartments();
    int CountReadable(const ElementList& list) const;
    void Post(const Notification& n) { notifier_.Post(n); }

    Notifier& notifier_;
    Clock& clock_;
    SerialBackendFactory backends_;
    PortMap ports_;
    std::function<PortMap()> refreshPorts_;
    LoadFileHook loadFile_;
    const std::int64_t exchangePauseMs_;

    std::atomic<bool> terminate_{false};
    std::atomic<bool> finished_{false};
    std::atomic<TaskKind> state_{TaskKind::kIdle};
    std::atomic<std::uint64_t> tasksEnded_{0};
    std::atomic<std::uint64_t> transfersEnded_{0};
    std::atomic<std::uint64_t> transferOutcomesPosted_{0};
    bool transferOpen_ = false;  // a transfer was taken and is not yet counted as ended
    bool outcomeOwed_ = false;   // ... and is not yet counted as told
    TCommandList table_;
    LinkCounters counters_;
    FrameTrace trace_;
    std::unique_ptr<MessageHandler> handler_;
    mutable std::mutex catalogueMutex_;
    std::unique_ptr<ElementHead> head_;
    DependancyList dependencies_;
    TaskList tasks_;
    std::unique_ptr<ElementList> current_;
    // The receipt of the write being run, told of every record the controller acknowledges.
    std::shared_ptr<WriteReceipt> receipt_;
    std::unique_ptr<ElementList> pollList_;
    std::unique_ptr<ElementList> closedModePollList_;
    std::atomic<bool> modeEntered_{false};
    std::atomic<std::uint8_t> currentCompartment_{0};
    // The compartment whose probe the last exchange on the line was, when it was answered.
    std::optional<std::uint8_t> probedCompartment_;
    std::atomic<std::uint8_t> compartments_{'9'};
    std::atomic<std::uint32_t> portNumber_;
    std::atomic<std::uint32_t> adapterPort_;
    mutable std::mutex textMutex_;  // the two texts below, and the load figures
    std::string loadFileName_;
    std::string softwareVersion_;
    bool linkFailed_ = false;
    std::atomic<bool> online_{false};
    std::atomic<bool> portChosen_{false};
    std::atomic<std::uint32_t> searchesFailed_{0};
    std::vector<std::uint32_t> portsTried_;  // under textMutex_
    // Identified since the controller was found; lost: a link check failed since then, so the
    // next established link identifies the controller again before anything else.
    bool identified_ = false;
    bool lost_ = false;
    ControllerIdentity identity_;  // under textMutex_
    // The first value the last write could not send its record for (nobody gave it), or null.
    const Element* unknownValue_ = nullptr;
    std::atomic<bool> ready_{false};
    std::atomic<bool> held_{false};
    std::atomic<bool> valuesCurrent_{false};
    // The settings as the last full read left them, while they are current: what a load of the
    // changed records compares the file with, whatever the catalogue was given since.
    std::optional<CatalogueSnapshot> asRead_;  // under catalogueMutex_
    std::atomic<LoadScope> loadScope_{LoadScope::kWholeFile};
    LoadFigures loadFigures_;  // under textMutex_

    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace tvx
