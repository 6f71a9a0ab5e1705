/*
 * Runs a whole DataManagerThread against a controller whose answer is queued while the request is
 * still being written. The responder answers a mode request with a mode answer. It answers any
 * other query with a blank payload of the table's length, filling in the software block and the
 * vehicle block. After the link reports established, the test queues a read of the company name
 * under the catalogue lock and waits for the transfer to end. It then checks the stored text and
 * the compartment count.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "data/block_table.h"
#include "data/element_ids.h"
#include "link/data_manager_thread.h"
#include "link/notification_queue.h"
#include "link/task_builders.h"
#include "support/scripted_backend.h"

namespace tvx {
namespace {

using test::AnswerFrame;
using test::Bytes;

// A controller whose answer is already on the line when the request has been written: the
// exchange must still pair the answer with its request and store it.
TEST(InstantAnswerTest, AnswerWaitingBeforeTheFirstLookIsStored) {
    TCommandList table;
    FillBlockTable(table);
    const std::string company = "QUICK FREIGHT  ";
    auto line = std::make_shared<test::ScriptedLine>();
    // The answer is queued inside the write itself, before the handler first looks at the line.
    line->responder = [&](const Bytes& w, test::ScriptedLine& l) {
        if (w[3] == 0x51 && w[4] == 0x43) {
            l.Queue(test::ModeAnswer(w[5]));
            return;
        }
        // A negative table length is clamped to 0, which gives an empty payload.
        Bytes payload(static_cast<std::size_t>(std::max(0, table.PayloadLength(w[4]))), ' ');
        if (w[4] == block::kSoftware) std::copy_n("13.01.02", 8, payload.begin());
        if (w[4] == block::kVehicle) {
            std::copy(company.begin(), company.end(), payload.begin());
            // The last vehicle byte is read as the number of compartments, which is checked as '2'
            // below.
            payload.back() = '2';
        }
        l.Queue(AnswerFrame(w[4], w[5], payload));
    };
    PortMap ports;
    ports.Assign(0, "/dev/instant");
    FakeClock clock;
    NotificationQueue notes;
    DataManagerThread thread(
        DataManagerThread::Setup{notes,
                                 clock,
                                 [line] { return std::make_unique<test::ScriptedBackend>(line); },
                                 ports,
                                 0,
                                 {}});
    ASSERT_TRUE(notes.WaitFor(IsLinkState(LinkState::kEstablished), std::chrono::seconds(60)));
    {
        // The element is looked up and the task queued under the catalogue lock, which guards the
        // catalogue shared with the worker thread.
        std::lock_guard lock(thread.CatalogueLock());
        Task read(TaskKind::kRead);
        read.AddElement(thread.Catalogue()->Find(id::kCompanyName, 0));
        thread.QueueTask(std::move(read));
    }
    const auto end = notes.WaitFor(IsTransferEnd(), std::chrono::seconds(60));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    EXPECT_EQ(thread.NumberOfCompartments(), '2');
    std::lock_guard lock(thread.CatalogueLock());
    EXPECT_EQ(thread.Catalogue()->RawText(id::kCompanyName, 0), company);
}

}  // namespace
}  // namespace tvx
