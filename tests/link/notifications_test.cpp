#include "link/notifications.h"

#include <gtest/gtest.h>

#include "data/catalogue_build.h"
#include "data/element_head.h"
#include "data/element_ids.h"
#include "link/notification_queue.h"

namespace tvx {
namespace {

// The window reads these numbers off the wire: they must stay as the controller's program has
// always posted them.
TEST(NotificationsTest, CarryTheirCodesWhereTheWindowLooksForThem) {
    struct Case {
        Notification note;
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    } cases[] = {
        {LinkStateNote(LinkState::kCheckQuiet), MSG_LINK_STATE, 0, 0},
        {LinkStateNote(LinkState::kCheckReported), MSG_LINK_STATE, 0, 1},
        {LinkStateNote(LinkState::kEstablished), MSG_LINK_STATE, 0, 2},
        {LinkStateNote(LinkState::kFailed, OpenResult::kInUse), MSG_LINK_STATE, 5, 3},
        {LinkStateNote(LinkState::kFailed, OpenResult::kNotAvailable), MSG_LINK_STATE, 2, 3},
        {FrameEventNote(1234, FrameEvent::kAnswerStored), MSG_FRAME_EVENT, 1234, 5},
        {ProgressNote(ProgressKind::kBegin, 40), MSG_PROGRESS, 0, 40},
        {ProgressNote(ProgressKind::kEnd), MSG_PROGRESS, 1, 0},
        {ProgressNote(ProgressKind::kMaximum, 12), MSG_PROGRESS, 2, 12},
        {ProgressNote(ProgressKind::kStep), MSG_PROGRESS, 4, 0},
        {TransferDoneNote(), MSG_TRANSFER_DONE, 0, 0},
        {TransferFailedNote(TaskKind::kRead), MSG_TRANSFER_FAILED, 11, 0},
        {TransferFailedNote(TaskKind::kWriteAndReread), MSG_TRANSFER_FAILED, 6, 0},
        {FileTaskNote(), MSG_FILE_TASK, 8, 0},
        {FileLoadedNote(true), MSG_FILE_LOADED, 1, 0},
        {FileLoadedNote(false), MSG_FILE_LOADED, 0, 0},
        {ControllerFoundNote(4), MSG_CONTROLLER_FOUND, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.note.message, c.message);
        EXPECT_EQ(c.note.wParam, c.wParam) << std::hex << c.message;
        EXPECT_EQ(c.note.lParam, c.lParam) << std::hex << c.message;
    }
    EXPECT_EQ(MSG_LINK_STATE, 0x8190u);
    EXPECT_EQ(MSG_HISTORY_RESET, 0x81BAu);
}

TEST(NotificationsTest, ReadersDoNotMistakeOneMessageForAnother) {
    // A frame event and a link state share the lParam 2; a progress step and a failed write
    // share nothing but must not pass for each other either.
    const Notification ended = FrameEventNote(0, FrameEvent::kRequestEnded);
    EXPECT_TRUE(Is(ended, FrameEvent::kRequestEnded));
    EXPECT_FALSE(Is(ended, LinkState::kEstablished));
    EXPECT_FALSE(Is(LinkStateNote(LinkState::kEstablished), FrameEvent::kRequestEnded));
    EXPECT_FALSE(Is(TransferFailedNote(TaskKind::kRead), ProgressKind::kStep));
    EXPECT_EQ(FailureOf(LinkStateNote(LinkState::kFailed, OpenResult::kInUse)), OpenResult::kInUse);
    EXPECT_EQ(FailedTaskOf(TransferFailedNote(TaskKind::kWrite)), TaskKind::kWrite);
    EXPECT_TRUE(FileLoaded(FileLoadedNote(true)));
    EXPECT_FALSE(FileLoaded(FileLoadedNote(false)));
    EXPECT_FALSE(FileLoaded(TransferDoneNote()));
}

TEST(NotificationsTest, ElementReferenceIsTrustedOnlyForAnElementOfTheCatalogue) {
    const auto head = BuildCatalogue();
    const auto rebuilt = BuildCatalogue();
    Element* label = head->Find(id::kCompanyName, 0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(ProgressElementOf(ProgressItemNote(label), *head), label);
    // The same element of a catalogue built afresh: the old reference must not be followed.
    EXPECT_EQ(ProgressElementOf(ProgressItemNote(label), *rebuilt), nullptr);
    EXPECT_EQ(ElementOf(0, *head), nullptr);
    EXPECT_EQ(ElementOf(ElementReference(label) + 1, *head), nullptr);
    // Only an item names an element: a count that happens to hold the same number does not.
    EXPECT_EQ(ProgressElementOf(ProgressNote(ProgressKind::kBegin, ElementReference(label)), *head),
              nullptr);
}

// The command line's progress is drawn by the observer: each line must be out before the main
// thread, waiting for the outcome, prints the result.
TEST(NotificationQueueTest, TheObserverSeesANotificationBeforeAnyWaiterCan) {
    NotificationQueue notes;
    std::vector<std::size_t> waitingThen;
    notes.SetObserver([&](const Notification&) { waitingThen.push_back(notes.All().size()); });
    Notifier& poster = notes;
    poster.Post(TransferDoneNote());
    poster.Post(ProgressNote(ProgressKind::kEnd));
    EXPECT_EQ(waitingThen, (std::vector<std::size_t>{0, 1}));
    EXPECT_TRUE(notes.WaitFor(IsMessage(MSG_TRANSFER_DONE), std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace tvx
