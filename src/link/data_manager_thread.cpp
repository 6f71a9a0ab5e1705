#include "link/data_manager_thread.h"

#include <algorithm>
#include <optional>
#include <set>

#include "data/activation.h"
#include "data/catalogue_build.h"
#include "data/catalogue_snapshot.h"
#include "data/changed_records.h"
#include "data/element_ids.h"
#include "link/task_builders.h"
#include "link/timing.h"

namespace tvx {

DataManagerThread::DataManagerThread(Setup setup)
    : notifier_(setup.notifier),
      clock_(setup.clock),
      backends_(std::move(setup.backends)),
      ports_(std::move(setup.ports)),
      refreshPorts_(std::move(setup.refreshPorts)),
      loadFile_(std::move(setup.loadFile)),
      exchangePauseMs_(std::max<std::int64_t>(0, setup.exchangePauseMs)),
      portNumber_(setup.portNumber),
      adapterPort_(setup.portNumber),
      thread_([this] { Run(); }) {}

DataManagerThread::~DataManagerThread() {
    Terminate();
    Wait();
}

void DataManagerThread::Wait() {
    if (thread_.joinable()) thread_.join();
}

void DataManagerThread::SetLoadFileName(std::string path) {
    std::lock_guard lock(textMutex_);
    loadFileName_ = std::move(path);
}

QueueResult DataManagerThread::Queue(std::vector<Task> tasks) {
    // Kept for later, a write would go to whoever answers when the link is back: maybe the
    // same controller restarted with other values, maybe the next truck on the same cable.
    const bool changes = std::any_of(tasks.begin(), tasks.end(),
                                     [](const Task& t) { return ChangesController(t.kind); });
    if (changes && !online_) return {QueueRefusal::kOffline};
    if (!tasks_.AppendAll(std::move(tasks))) return {QueueRefusal::kQueueFull};
    return {};
}

bool DataManagerThread::QueueTask(Task task) {
    std::vector<Task> tasks;
    tasks.push_back(std::move(task));
    return Queue(std::move(tasks)).Queued();
}

std::vector<std::uint32_t> DataManagerThread::PortsTried() const {
    std::lock_guard lock(textMutex_);
    return portsTried_;
}

ControllerIdentity DataManagerThread::Identity() const {
    std::lock_guard lock(textMutex_);
    return identity_;
}

DataManagerThread::LoadFigures DataManagerThread::LastLoadFigures() const {
    std::lock_guard lock(textMutex_);
    return loadFigures_;
}

std::string DataManagerThread::SoftwareVersionText() const {
    std::lock_guard lock(textMutex_);
    return softwareVersion_;
}

void DataManagerThread::Run() {
    FillBlockTable(table_);
    handler_ = std::make_unique<MessageHandler>(notifier_, table_, clock_, MakeAdapter(portNumber_),
                                                &counters_, &trace_);
    if (DetectUntilFound()) {
        Post(ControllerFoundNote(portNumber_));
        BuildCatalogue();
        MainLoop();
        CleanUp();
    } else {
        handler_.reset();
    }
    finished_ = true;
}

bool DataManagerThread::DetectUntilFound() {
    for (;;) {
        portChosen_ = false;
        if (Detect()) return true;
        if (terminate_) return false;
        // Told after every search, so the ports tried can be listed as they stand.
        ++searchesFailed_;
        Post(ControllerNotFoundNote());
        AwaitNextSearch();
        if (terminate_) return false;
    }
}

void DataManagerThread::AwaitNextSearch() {
    const std::int64_t until = clock_.NowMs() + timing::kSearchAgainMs;
    while (!terminate_ && !portChosen_ && clock_.NowMs() < until) {
        clock_.SleepMsUnless(timing::kPortWatchMs, [this] { return terminate_ || portChosen_; });
        if (!refreshPorts_) continue;
        // An adapter plugged in (or out) is searched at once.
        PortMap now = refreshPorts_();
        if (now == ports_) continue;
        ports_ = std::move(now);
        return;
    }
}

bool DataManagerThread::Detect() {
    const std::uint32_t saved = portNumber_;
    {
        std::lock_guard lock(textMutex_);
        portsTried_.assign(1, saved);
    }
    // A new adapter: the ports may have changed since the last search.
    handler_->Comms().Close();
    InstallAdapter(saved);
    bool found = OpenPort(saved) == OpenResult::kOpened &&
                 (terminate_ || EnterMode(timing::kDetectionBudget));
    for (std::uint32_t port = 0; !found && port < PortMap::kPortCount; ++port) {
        if (port == saved || !WaitWhileHeld()) continue;
        {
            std::lock_guard lock(textMutex_);
            portsTried_.push_back(port);
        }
        handler_->Comms().Close();
        InstallAdapter(port);
        if (OpenPort(port) == OpenResult::kOpened && EnterMode(timing::kDetectionBudget)) {
            portNumber_ = port;
            LeaveMode(timing::kLeaveBudget);
            found = true;
        }
    }
    handler_->Comms().Close();
    return found;
}

void DataManagerThread::BuildCatalogue() {
    {
        std::lock_guard lock(catalogueMutex_);
        asRead_.reset();
        head_ = tvx::BuildCatalogue();
        dependencies_ = BuildDependencies(*head_);
    }
    currentCompartment_ = 0;
    compartments_ = '9';
    valuesCurrent_ = false;
    state_ = TaskKind::kBetweenPasses;
    {
        std::lock_guard lock(textMutex_);
        softwareVersion_.clear();
    }
    ready_ = true;
}

bool DataManagerThread::WaitWhileHeld() {
    while (held_ && !terminate_) clock_.SleepMs(timing::kMainLoopPassMs);
    return !terminate_;
}

void DataManagerThread::MainLoop() {
    while (WaitWhileHeld()) {
        const Check check = !modeEntered_ && !linkFailed_ ? Check::kReported : Check::kQuiet;
        if (!LinkCheck(check)) clock_.SleepMs(timing::kFailedLinkCheckMs);
        if (!modeEntered_) continue;
        {
            std::lock_guard lock(catalogueMutex_);
            RelabelByUnits(*head_);
        }
        // A task taken runs at once: the link was checked a moment ago, and the user waits for
        // it. Idle or polling, the pass pauses, but a task queued meanwhile ends the pause.
        const bool took = TakeTask();
        if (!took) {
            clock_.SleepMsUnless(timing::kMainLoopPassMs,
                                 [this] { return !tasks_.Empty() || terminate_; });
        }
        RunState();
        // A write that never got to run (its list was empty, the thread was asked to stop)
        // took nothing.
        if (receipt_) receipt_->End(false);
        receipt_.reset();
        state_ = TaskKind::kBetweenPasses;
        CountTransferEnded();
        // Whatever the pass had to tell has been posted (a transfer that never ran tells nothing).
        CountOutcomePosted();
        if (took) ++tasksEnded_;
    }
}

namespace {

// A task list that holds no element is no list: it neither polls nor replaces the current list.
std::unique_ptr<ElementList> ListOf(Task& t) {
    if (t.elements && t.elements->Empty()) t.elements.reset();
    return std::move(t.elements);
}

}  // namespace

void DataManagerThread::CountTransferEnded() {
    if (!transferOpen_) return;
    transferOpen_ = false;
    ++transfersEnded_;
}

void DataManagerThread::CountOutcomePosted() {
    if (!outcomeOwed_) return;
    outcomeOwed_ = false;
    ++transferOutcomesPosted_;
}

TaskList::Dropped DataManagerThread::DropQueuedTasks() {
    const TaskList::Dropped dropped = tasks_.Clear();
    transfersEnded_ += dropped.transfers;
    tasksEnded_ += dropped.tasks;
    return dropped;
}

bool DataManagerThread::TakeTask() {
    std::optional<Task> t = tasks_.Take();
    if (!t) {
        state_ = pollList_             ? TaskKind::kPollList
                 : closedModePollList_ ? TaskKind::kClosedModePollList
                                       : TaskKind::kIdle;
        return false;
    }
    transferOpen_ = outcomeOwed_ = TaskList::IsTransfer(t->kind);
    receipt_ = std::move(t->receipt);
    switch (t->kind) {
        case TaskKind::kPollList:
            state_ = TaskKind::kPollList;
            pollList_ = ListOf(*t);
            break;
        case TaskKind::kClosedModePollList:
            state_ = TaskKind::kClosedModePollList;
            closedModePollList_ = ListOf(*t);
            break;
        default:
            state_ = t->kind >= TaskKind::kWrite && t->kind <= TaskKind::kRead ? t->kind
                                                                               : TaskKind::kIdle;
            if (auto list = ListOf(*t)) current_ = std::move(list);
            break;
    }
    return true;
}

void DataManagerThread::RunState() {
    switch (state_) {
        case TaskKind::kLoadFile:
            LoadFile();
            break;
        case TaskKind::kPollList:
            if (pollList_) PollLoop(*pollList_);
            break;
        case TaskKind::kClosedModePollList:
            if (closedModePollList_) PollClosedMode(*closedModePollList_);
            break;
        case TaskKind::kWrite:
        case TaskKind::kWriteAndReread:
        case TaskKind::kCommandList:
        case TaskKind::kRead:
            RunTransferTask(state_);
            break;
        default:
            break;
    }
}

void DataManagerThread::RunTransferTask(TaskKind kind) {
    // The link check of this pass, done just before the task was taken, is the task's own:
    // nothing was sent or waited for since. A second probe would only delay the transfer.
    if (!current_) return;
    Post(ProgressNote(ProgressKind::kTask, static_cast<std::intptr_t>(kind)));
    Post(ProgressNote(ProgressKind::kBegin, static_cast<std::intptr_t>(current_->Size())));
    bool ok = true;
    switch (kind) {
        case TaskKind::kWrite:
        case TaskKind::kWriteAndReread:
            ok = WriteList(*current_);
            break;
        case TaskKind::kCommandList:
            ok = CommandList(*current_);
            break;
        case TaskKind::kRead:
            ok = ReadList(*current_);
            if (ok && CoversFullRead(*current_)) TakeValuesAsRead();
            break;
        default:
            break;
    }
    // A write that left a record out because nobody gave one of its values names that value.
    const Element* unknown = !ok && (kind == TaskKind::kWrite || kind == TaskKind::kWriteAndReread)
                                 ? unknownValue_
                                 : nullptr;
    // Before the outcome is posted: whoever takes it reads the receipt.
    if (receipt_) receipt_->End(ok);
    receipt_.reset();
    CountTransferEnded();
    if (kind == TaskKind::kWrite || kind == TaskKind::kRead) {
        if (ok) {
            Post(TransferDoneNote());
        } else {
            Post(TransferFailedNote(kind, unknown));
        }
    } else if (!ok) {
        // A file's values that did not reach the controller, or a table it did not clear or
        // sort, must not pass unnoticed.
        Post(TransferFailedNote(kind, unknown));
    }
    Post(ProgressNote(ProgressKind::kEnd));
    CountOutcomePosted();
}

bool DataManagerThread::ReadWhatIsUnread() {
    ElementList unread;
    {
        std::lock_guard lock(catalogueMutex_);
        const Task all = FullReadTask(*head_);
        if (all.elements) {
            for (Element* e : all.elements->Items()) {
                if (!e->Received() && e->Compartment() <= compartments_) unread.Add(e);
            }
        }
    }
    if (unread.Empty()) return true;
    Post(ProgressNote(ProgressKind::kBegin, static_cast<std::intptr_t>(unread.Size())));
    const bool ok = ReadList(unread);
    Post(ProgressNote(ProgressKind::kEnd));
    if (!ok) Post(TransferFailedNote(TaskKind::kRead));
    return ok;
}

bool DataManagerThread::CoversFullRead(const ElementList& list) const {
    std::set<std::pair<std::uint8_t, std::uint8_t>> asked;
    for (const Element* e : list.Items()) {
        if (e != nullptr) asked.emplace(e->Block(), e->Compartment());
    }
    std::lock_guard lock(catalogueMutex_);
    const Task all = FullReadTask(*head_);
    if (!all.elements) return true;
    for (const Element* e : all.elements->Items()) {
        if (e->Compartment() <= compartments_ && asked.count({e->Block(), e->Compartment()}) == 0)
            return false;
    }
    return true;
}

void DataManagerThread::TakeValuesAsRead() {
    std::lock_guard lock(catalogueMutex_);
    asRead_.emplace(*head_);
    valuesCurrent_ = true;
}

bool DataManagerThread::ReadUnlessCurrent() {
    if (valuesCurrent_) return true;
    ElementList all;
    {
        std::lock_guard lock(catalogueMutex_);
        const Task full = FullReadTask(*head_);
        if (full.elements) all = *full.elements;
    }
    Post(ProgressNote(ProgressKind::kBegin, static_cast<std::intptr_t>(all.Size())));
    const bool ok = ReadList(all);
    Post(ProgressNote(ProgressKind::kEnd));
    if (!ok) {
        Post(TransferFailedNote(TaskKind::kRead));
        return false;
    }
    TakeValuesAsRead();
    return true;
}

bool DataManagerThread::QueueLoadTasks(LoadPlan& plan) {
    const bool changedOnly = plan.scope == LoadScope::kChangedOnly;
    std::vector<Task> follow;
    auto add = [&follow](TaskKind kind, ElementList& list) {
        if (list.Empty()) return;
        Task t(kind);
        t.elements = std::make_unique<ElementList>(std::move(list));
        follow.push_back(std::move(t));
    };
    // The whole file is read back by reading everything after each write; the changed records
    // by reading back each record written, once, at the end.
    const TaskKind write = changedOnly ? TaskKind::kWrite : TaskKind::kWriteAndReread;
    const LoadFigures figures{plan.scope, RecordsToWrite(plan), TablesToWrite(plan),
                              LoadSteps(plan)};
    add(TaskKind::kCommandList, plan.resets);
    add(write, plan.mainWrite);
    add(TaskKind::kCommandList, plan.sorts);
    add(write, plan.warningLevels);
    if (changedOnly && !plan.readBack.empty()) {
        std::lock_guard lock(catalogueMutex_);
        Task readBack = ReadBackTask(*head_, plan.readBack);
        if (readBack.HasElements()) follow.push_back(std::move(readBack));
    }
    {
        std::lock_guard lock(textMutex_);
        loadFigures_ = figures;
    }
    return tasks_.AppendAll(std::move(follow));
}

int DataManagerThread::LoadSteps(const LoadPlan& plan) const {
    // Counted as the transfers step: a write skips what it cannot write, a read what the
    // controller does not carry or its compartments do not reach.
    std::lock_guard lock(catalogueMutex_);
    auto writable = [](const ElementList& list) {
        int n = 0;
        for (const Element* e : list.Items())
            if (e != nullptr && e->ReadOnly() != readonly::kReadOnly && e->Present()) ++n;
        return n;
    };
    auto readable = [this](const ElementList* list) {
        int n = 0;
        if (list == nullptr) return n;
        for (const Element* e : list->Items())
            if (e != nullptr && e->Present() && e->Compartment() <= compartments_) ++n;
        return n;
    };
    int steps = static_cast<int>(plan.resets.Size() + plan.sorts.Size()) +
                writable(plan.mainWrite) + writable(plan.warningLevels);
    if (plan.scope == LoadScope::kChangedOnly) {
        if (!plan.readBack.empty())
            steps += readable(ReadBackTask(*head_, plan.readBack).elements.get());
    } else {
        // Each write of the whole file is followed by a read of everything.
        const int writes = (plan.mainWrite.Empty() ? 0 : 1) + (plan.warningLevels.Empty() ? 0 : 1);
        steps += writes * readable(FullReadTask(*head_).elements.get());
    }
    return steps;
}

void DataManagerThread::LoadFile() {
    Post(FileTaskNote());
    bool ok = false;
    const LoadScope scope = loadScope_;
    // A file sets values record by record, and a record is written whole: what the file leaves
    // out of it, or gives a value the record refuses, goes out as the controller's own value,
    // which must therefore be known before the file is read in. Writing only what differs needs
    // every value as the controller holds it now.
    const bool known = scope == LoadScope::kChangedOnly ? ReadUnlessCurrent() : ReadWhatIsUnread();
    if (loadFile_ && known) {
        std::string path;
        {
            std::lock_guard lock(textMutex_);
            path = loadFileName_;
        }
        LoadPlan plan;
        {
            std::lock_guard lock(catalogueMutex_);
            plan = loadFile_(path, *head_, terminate_);
            if (plan.ok && scope == LoadScope::kChangedOnly && asRead_)
                KeepChangedRecords(plan, *head_, *asRead_);
        }
        if (plan.ok) ok = QueueLoadTasks(plan);
    }
    CountTransferEnded();
    Post(FileLoadedNote(ok));
    Post(FileTaskNote());
    CountOutcomePosted();
}

void DataManagerThread::CleanUp() {
    // A controller whose answer to the last probe was lost may still be in communication mode,
    // so it is asked to leave whenever the port opens, whatever the thread believes. A short
    // wait, repeated once, without the turns of a budget: a controller that has gone silent
    // holds the close up by about two seconds only.
    HandleComms& comms = handler_->Comms();
    if (comms.IsOpen() || OpenPort(comms.PortNumber()) == OpenResult::kOpened) {
        ModeAttempt(frame::kLeaveMode, timing::kClosingLeaveTimeoutMs,
                    timing::kClosingLeaveRetries);
    }
    handler_.reset();
    std::optional<Task> t;
    while ((t = tasks_.Take())) {
    }
    current_.reset();
    pollList_.reset();
    closedModePollList_.reset();
}

}  // namespace tvx
