// Communication mode, the link check and the request-answer cycle of the worker thread.
#include <utility>

#include "data/activation.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "link/controller_identity.h"
#include "link/data_manager_thread.h"
#include "link/timing.h"

namespace tvx {

std::unique_ptr<HandleComms> DataManagerThread::MakeAdapter(std::uint32_t port) {
    return std::make_unique<HandleComms>(backends_ ? backends_() : nullptr, ports_, port);
}

void DataManagerThread::InstallAdapter(std::uint32_t port) {
    handler_->ReplaceComms(MakeAdapter(port));
    adapterPort_ = port;
}

OpenResult DataManagerThread::OpenPort(std::uint32_t port) {
    const OpenResult result = handler_->Comms().Open(port);
    adapterPort_ = port;
    return result;
}

DataManagerThread::Awaited DataManagerThread::AwaitAnswer(OnTerminate onTerminate) {
    // A frame found here is only gathered; it completes the exchange once it has been paired
    // with the request (an answer taken as done before pairing would never be stored).
    handler_->DropPartialFrame();
    handler_->ReceiveStep();
    for (;;) {
        while (handler_->ReceiveStep()) {
        }
        bool completed = false;
        while (!completed && handler_->ReceivedCount() > 0) completed = handler_->PairAnswer();
        if (completed) return Awaited::kCompleted;
        if (handler_->CheckTimeouts()) return Awaited::kExpired;
        if (handler_->Comms().Lost()) {
            // The port went away under the exchange: no answer can come through it, so the
            // link check that follows need not wait out the time-out first.
            handler_->DiscardPending();
            return Awaited::kExpired;
        }
        if (onTerminate == OnTerminate::kStop && terminate_) return Awaited::kTerminated;
        clock_.SleepMs(timing::kReceivePollMs);
    }
}

bool DataManagerThread::ModeAttempt(std::uint8_t mode, std::int32_t timeoutMs,
                                    std::int32_t retries) {
    handler_->DiscardPending();
    const bool entering = mode == frame::kEnterMode;
    if (terminate_ && entering) return false;
    handler_->DropStaleInput();
    if (handler_->SendRequest(block::kMode, mode, timeoutMs, retries, nullptr, 0, frame::kQuery))
        Post(FrameEventNote(clock_.NowMs(), FrameEvent::kRequestWritten));
    // Leaving is waited out even while stopping: it is how the controller is left tidy.
    if (AwaitAnswer(entering ? OnTerminate::kStop : OnTerminate::kWaitOut) != Awaited::kCompleted)
        return false;
    Post(FrameEventNote(clock_.NowMs(), FrameEvent::kRequestEnded));
    bool acknowledged = false;
    while (const Message* head = handler_->AnswerHead()) {
        std::unique_ptr<Message> answer = handler_->TakeAnswer(head);
        if (!acknowledged && answer->Command() == frame::kAnswer &&
            answer->Block() == block::kMode && answer->Compartment() == mode) {
            Post(FrameEventNote(clock_.NowMs(), FrameEvent::kAnswerTaken));
            acknowledged = true;
        }
    }
    if (!acknowledged) clock_.SleepMs(timing::kAfterExchangeMs);
    return acknowledged;
}

bool DataManagerThread::ModeWithBudget(std::uint8_t wanted, int budget) {
    const std::uint8_t opposite =
        wanted == frame::kEnterMode ? frame::kLeaveMode : frame::kEnterMode;
    int left = budget;
    // The budget only shrinks when both commands fail; a controller that keeps acknowledging
    // the opposite one would keep the loop turning, so the turns themselves are bounded too.
    for (int turn = 0; turn <= budget; ++turn) {
        if (wanted == frame::kEnterMode && terminate_) return false;
        if (ModeAttempt(wanted)) return true;
        if (left <= 0) return false;
        if (!ModeAttempt(opposite)) --left;
    }
    return false;
}

bool DataManagerThread::EnterMode(int budget) { return ModeWithBudget(frame::kEnterMode, budget); }

bool DataManagerThread::LeaveMode(int budget) { return ModeWithBudget(frame::kLeaveMode, budget); }

bool DataManagerThread::LinkCheck(Check check, int budget) {
    Post(LinkStateNote(check == Check::kReported ? LinkState::kCheckReported
                                                 : LinkState::kCheckQuiet));
    handler_->Comms().Close();
    if (handler_->Comms().PortNumber() != portNumber_) InstallAdapter(portNumber_);
    const OpenResult code = OpenPort(portNumber_);
    if (code == OpenResult::kOpened) {
        bool stayedInMode = true;
        if (!modeEntered_ && !terminate_) {
            // After a loss, a controller that is still in communication mode answers a query
            // of its own at once (outside the mode it would not): only the line was gone. One
            // that must be taken into the mode again was switched off or restarted meanwhile,
            // or is another.
            stayedInMode = lost_ && StillInMode();
            modeEntered_ = stayedInMode || EnterMode(budget);
            if (modeEntered_) Post(LinkStateNote(LinkState::kCheckReported));
        }
        if (modeEntered_) {
            Element* probe = nullptr;
            {
                std::lock_guard lock(catalogueMutex_);
                const std::uint8_t compartment = currentCompartment_;
                probe = compartment == 0 ? head_->Find(id::kSoftwareVersion, 0)
                                         : head_->Find(id::kVolume, compartment);
            }
            if (probe != nullptr && ElementExchange(probe, frame::kQuery, nullptr, 0)) {
                probedCompartment_ = probe->Compartment();
                if (probe->Identifier() == id::kSoftwareVersion) {
                    std::unique_lock lock(catalogueMutex_);
                    const std::string text = DisplayText(*probe);
                    if (text != SoftwareVersionText()) {
                        valuesCurrent_ = false;
                        ActivateCatalogue(*head_);
                        lock.unlock();
                        {
                            std::lock_guard textLock(textMutex_);
                            softwareVersion_ = text;
                        }
                        Post(ChoicesChangedNote());
                    }
                }
                if ((!identified_ || lost_) && !Identify(stayedInMode, probe)) {
                    LinkFailed(code);
                    return false;
                }
                online_ = true;
                Post(LinkStateNote(LinkState::kEstablished));
                return true;
            }
        }
    }
    LinkFailed(code);
    return false;
}

void DataManagerThread::LinkFailed(OpenResult code) {
    handler_->Comms().Close();
    // What identified the controller at the loss, with what was written to it since it was
    // last identified, is what the controller found next is compared with.
    if (identified_ && !lost_) {
        lost_ = true;
        std::lock_guard lock(catalogueMutex_);
        const ControllerIdentity known = IdentityOf(*head_);
        std::lock_guard textLock(textMutex_);
        identity_ = known;
    }
    online_ = false;
    Post(LinkStateNote(LinkState::kFailed, code));
    linkFailed_ = true;
    modeEntered_ = false;
    // The controller found again may have restarted, or be another one on the same cable.
    valuesCurrent_ = false;
}

bool DataManagerThread::StillInMode() {
    Element* version = nullptr;
    {
        std::lock_guard lock(catalogueMutex_);
        version = head_->Find(id::kSoftwareVersion, 0);
    }
    return version != nullptr && !terminate_ &&
           ElementExchange(version, frame::kQuery, nullptr, 0) && !terminate_;
}

bool DataManagerThread::Identify(bool stayedInMode, const Element* justRead) {
    std::vector<Element*> elements;
    {
        std::lock_guard lock(catalogueMutex_);
        elements = IdentityElements(*head_);
    }
    for (Element* e : elements) {
        if (e == justRead) continue;
        if (!ElementExchange(e, frame::kQuery, nullptr, 0) || terminate_) return false;
    }
    TakeNumberOfCompartments();
    ControllerIdentity now;
    {
        std::lock_guard lock(catalogueMutex_);
        now = IdentityOf(*head_);
    }
    ControllerIdentity before;
    {
        std::lock_guard lock(textMutex_);
        before = std::exchange(identity_, now);
    }
    const bool afterLoss = identified_ && lost_;
    identified_ = true;
    lost_ = false;
    if (!afterLoss) return true;
    const ControllerMatch match = now != before  ? ControllerMatch::kAnother
                                  : stayedInMode ? ControllerMatch::kSame
                                                 : ControllerMatch::kRestarted;
    // Whatever was queued was meant for the controller as it was: not for another, nor for one
    // whose values may have changed while it was off.
    const TaskList::Dropped dropped =
        match != ControllerMatch::kSame ? DropQueuedTasks() : TaskList::Dropped{};
    Post(ControllerIdentifiedNote(match));
    // The notice tells of the drop: whoever waits for every outcome waits for it too.
    transferOutcomesPosted_ += dropped.transfers;
    return true;
}

}  // namespace tvx
