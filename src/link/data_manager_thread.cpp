#include "link/data_manager_thread.h"

#include "data/activation.h"
#include "data/catalogue_build.h"
#include "link/task_builders.h"
#include "link/timing.h"

namespace tvx {

DataManagerThread::DataManagerThread(Setup setup)
    : notifier_(setup.notifier),
      clock_(setup.clock),
      backends_(std::move(setup.backends)),
      ports_(std::move(setup.ports)),
      loadFile_(std::move(setup.loadFile)),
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

std::string DataManagerThread::SoftwareVersionText() const {
    std::lock_guard lock(textMutex_);
    return softwareVersion_;
}

void DataManagerThread::Run() {
    FillBlockTable(table_);
    handler_ = std::make_unique<MessageHandler>(notifier_, table_, clock_, MakeAdapter(portNumber_),
                                                &counters_);
    if (Detect()) {
        Post(MSG_CONTROLLER_FOUND, portNumber_, 0);
        BuildCatalogue();
        MainLoop();
        CleanUp();
    } else {
        Post(MSG_CONTROLLER_NOT_FOUND, 0, 0);
        handler_.reset();
    }
    finished_ = true;
}

bool DataManagerThread::Detect() {
    const std::uint32_t saved = portNumber_;
    bool found = OpenPort(saved) == open_result::kOpened &&
                 (terminate_ || EnterMode(timing::kDetectionBudget));
    for (std::uint32_t port = 0; !found && port < PortMap::kPortCount; ++port) {
        if (port == saved) continue;
        handler_->Comms().Close();
        InstallAdapter(port);
        if (OpenPort(port) == open_result::kOpened && EnterMode(timing::kDetectionBudget)) {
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
        head_ = tvx::BuildCatalogue();
        dependencies_ = BuildDependencies(*head_);
    }
    currentCompartment_ = 0;
    compartments_ = '9';
    state_ = task::kBetweenPasses;
    {
        std::lock_guard lock(textMutex_);
        softwareVersion_.clear();
    }
    ready_ = true;
}

void DataManagerThread::MainLoop() {
    while (!terminate_) {
        if (!LinkCheck(!modeEntered_ && !linkFailed_)) clock_.SleepMs(timing::kFailedLinkCheckMs);
        if (!modeEntered_) continue;
        {
            std::lock_guard lock(catalogueMutex_);
            RelabelByUnits(*head_);
        }
        const bool took = TakeTask();
        clock_.SleepMs(timing::kMainLoopPassMs);
        RunState();
        state_ = task::kBetweenPasses;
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

bool DataManagerThread::TakeTask() {
    std::optional<Task> t = tasks_.Take();
    if (!t) {
        state_ = pollList_             ? task::kPollList
                 : closedModePollList_ ? task::kClosedModePollList
                                       : task::kIdle;
        return false;
    }
    switch (t->kind) {
        case task::kPollList:
            state_ = task::kPollList;
            pollList_ = ListOf(*t);
            break;
        case task::kClosedModePollList:
            state_ = task::kClosedModePollList;
            closedModePollList_ = ListOf(*t);
            break;
        default:
            state_ = t->kind >= task::kWrite && t->kind <= task::kRead ? t->kind : task::kIdle;
            if (auto list = ListOf(*t)) current_ = std::move(list);
            break;
    }
    return true;
}

void DataManagerThread::RunState() {
    switch (state_) {
        case task::kLoadFile:
            LoadFile();
            break;
        case task::kPollList:
            if (pollList_) PollLoop(*pollList_);
            break;
        case task::kClosedModePollList:
            if (closedModePollList_) PollClosedMode(*closedModePollList_);
            break;
        case task::kWrite:
        case task::kWriteAndReread:
        case task::kCommandList:
        case task::kRead:
            RunTransferTask(state_);
            break;
        default:
            break;
    }
}

void DataManagerThread::RunTransferTask(std::uint8_t kind) {
    if (!LinkCheck(false)) {
        // The thread stays at work: the task is reported and dropped, and the next pass goes
        // on checking the link until the controller is back.
        Post(MSG_TRANSFER_FAILED, kind, 0);
        return;
    }
    if (!current_) return;
    Post(MSG_PROGRESS, 0, static_cast<std::intptr_t>(current_->Size()));
    bool ok = true;
    switch (kind) {
        case task::kWrite:
        case task::kWriteAndReread:
            ok = WriteList(*current_);
            break;
        case task::kCommandList:
            ok = CommandList(*current_);
            break;
        case task::kRead:
            ok = ReadList(*current_);
            break;
    }
    // A write that left a record out because nobody gave one of its values names that value.
    const std::intptr_t reason = !ok && (kind == task::kWrite || kind == task::kWriteAndReread)
                                     ? reinterpret_cast<std::intptr_t>(unknownValue_)
                                     : 0;
    if (kind == task::kWrite || kind == task::kRead) {
        if (ok) {
            Post(MSG_TRANSFER_DONE, 0, 0);
        } else {
            Post(MSG_TRANSFER_FAILED, kind, reason);
        }
    } else if (!ok) {
        // A file's values that did not reach the controller, or a table it did not clear or
        // sort, must not pass unnoticed.
        Post(MSG_TRANSFER_FAILED, kind, reason);
    }
    Post(MSG_PROGRESS, 1, 0);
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
    Post(MSG_PROGRESS, 0, static_cast<std::intptr_t>(unread.Size()));
    const bool ok = ReadList(unread);
    Post(MSG_PROGRESS, 1, 0);
    if (!ok) Post(MSG_TRANSFER_FAILED, task::kRead, 0);
    return ok;
}

void DataManagerThread::LoadFile() {
    Post(MSG_FILE_TASK, task::kLoadFile, 0);
    bool ok = false;
    // A file sets values record by record, and a record is written whole: what the file leaves
    // out of it, or gives a value the record refuses, goes out as the controller's own value,
    // which must therefore be known before the file is read in.
    if (loadFile_ && ReadWhatIsUnread()) {
        std::string path;
        {
            std::lock_guard lock(textMutex_);
            path = loadFileName_;
        }
        LoadPlan plan;
        {
            std::lock_guard lock(catalogueMutex_);
            plan = loadFile_(path, *head_, terminate_);
        }
        if (plan.ok) {
            std::vector<Task> follow;
            auto add = [&follow](std::uint8_t kind, ElementList& list) {
                if (list.Empty()) return;
                Task t(kind);
                t.elements = std::make_unique<ElementList>(std::move(list));
                follow.push_back(std::move(t));
            };
            add(task::kCommandList, plan.resets);
            add(task::kWriteAndReread, plan.mainWrite);
            add(task::kCommandList, plan.sorts);
            add(task::kWriteAndReread, plan.warningLevels);
            ok = tasks_.AppendAll(std::move(follow));
        }
    }
    Post(MSG_FILE_LOADED, ok ? 1 : 0, 0);
    Post(MSG_FILE_TASK, task::kLoadFile, 0);
}

void DataManagerThread::CleanUp() {
    // A controller whose answer to the last probe was lost may still be in communication mode,
    // so it is asked to leave whenever the port opens, whatever the thread believes. A short
    // wait, repeated once, without the turns of a budget: a controller that has gone silent
    // holds the close up by about two seconds only.
    HandleComms& comms = handler_->Comms();
    if (comms.IsOpen() || OpenPort(comms.PortNumber()) == open_result::kOpened) {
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
