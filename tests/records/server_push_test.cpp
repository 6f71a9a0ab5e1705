// The push to the service company's server, against a real PostgreSQL server: each event once,
// whatever is cut where, with its chain as the laptop holds it.
#include "records/server_push.h"

#include <gtest/gtest.h>

#include "server_fixture.h"

namespace tvx::records::test {
namespace {

class ServerPushTest : public ServerTest {
  protected:
    // A visit of `count` events, each a page write of one value.
    void RecordEvents(int count) {
        RecordsStore& store = Store();
        if (!store.CurrentVisit()) {
            ASSERT_TRUE(store.BeginVisit(truck_, "all values").ok);
        }
        for (int i = 1; i < count; ++i) {
            Advance(1);
            ASSERT_TRUE(
                store
                    .Record(PageWrite("system: CO. NAME", std::to_string(i - 1), std::to_string(i)))
                    .ok);
        }
    }
    // The server's copy of this laptop's chain: "id|previous hash|hash" in id order.
    std::vector<std::string> ServerChain() {
        return ServerRows(QStringLiteral("SELECT id, previous_hash, hash FROM tarnovexa_events "
                                         "WHERE laptop = '%1' ORDER BY id")
                              .arg(QString::fromStdString(Store().LaptopId())));
    }
    std::vector<std::string> LocalChain() {
        std::vector<std::string> chain;
        Store().ForEachEvent([&](const StoredEvent& e) {
            chain.push_back(std::to_string(e.id) + "|" + e.previousHash + "|" + e.hash);
        });
        return chain;
    }
};

TEST_F(ServerPushTest, EventsArePushedOnceAndReadBackAsRecorded) {
    RecordEvents(4);
    const PushOutcome first = PushRecords(Store(), server_);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.pushed, 4);
    EXPECT_EQ(first.through, 4);
    EXPECT_EQ(Store().PushedThrough(), 4);
    EXPECT_EQ(ServerChain(), LocalChain());
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT element, old_text, new_text, outcome FROM "
                                        "tarnovexa_changes WHERE event = 3")),
              std::vector<std::string>{"system: CO. NAME|1|2|taken"});

    const PushOutcome again = PushRecords(Store(), server_);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.pushed, 0);
    EXPECT_EQ(ServerChain().size(), 4u);

    RecordEvents(2);
    const PushOutcome next = PushRecords(Store(), server_);
    ASSERT_TRUE(next.ok) << next.error;
    EXPECT_EQ(next.pushed, 1);
    EXPECT_EQ(ServerChain(), LocalChain());
}

TEST_F(ServerPushTest, APushCutMidwayLosesNothingAndDoublesNothing) {
    RecordEvents(30);
    PushOptions options;
    options.batch = 10;
    // Cut in the middle of the second batch: the first is on the server, the second is not.
    options.progress = [&](std::int64_t sent) {
        if (sent == 15) CutPush();
    };
    const PushOutcome cut = PushRecords(Store(), server_, options);
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.pushed, 10);
    EXPECT_NE(cut.error.find(server_.database), std::string::npos) << cut.error;
    EXPECT_EQ(ServerChain().size(), 10u);

    const PushOutcome resumed = PushRecords(Store(), server_, {.batch = 10, .progress = {}});
    ASSERT_TRUE(resumed.ok) << resumed.error;
    EXPECT_EQ(resumed.pushed, 20);
    EXPECT_EQ(ServerChain(), LocalChain());
}

TEST_F(ServerPushTest, ARecordThatNoLongerContinuesTheServersChainIsNotPushed) {
    RecordEvents(3);
    ASSERT_TRUE(PushRecords(Store(), server_).ok);
    RecordEvents(2);
    Tamper(QStringLiteral("UPDATE events SET previous_hash = 'forged' WHERE id = 4"));
    const PushOutcome refused = PushRecords(Store(), server_);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("after event 3"), std::string::npos) << refused.error;
    EXPECT_EQ(ServerChain().size(), 3u);
}

}  // namespace
}  // namespace tvx::records::test
