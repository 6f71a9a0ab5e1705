// A program stopped dead in the middle of writing the record (as by a power cut) loses at most
// the event it was writing: every event it had written is there, whole, and the chain holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "records_fixture.h"

namespace tvx::records::test {
namespace {

TEST_F(RecordsTest, AWriterKilledMidWriteLosesAtMostThatEvent) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(TARNOVEXA_RECORDS_WRITER, TARNOVEXA_RECORDS_WRITER, folder_.Path().c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::FILE* written = fdopen(out[0], "r");
    ASSERT_NE(written, nullptr);
    // Killed as soon as it reports its 25th event: it is then already writing the 26th.
    long long last = 0;
    while (last < 25 && std::fscanf(written, "%lld", &last) == 1) {
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::fclose(written);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(last, 25);

    const Verification v = Store().Verify();
    EXPECT_TRUE(v.ok) << (v.faults.empty() ? v.error : v.faults.front().what);
    EXPECT_GE(v.events, last);
    const std::vector<Visit> visits = Store().Visits({});
    ASSERT_EQ(visits.size(), 1u);
    std::size_t changes = 0;
    const std::vector<StoredEvent> events = Store().Events(visits[0].id);
    for (const StoredEvent& e : events) {
        changes += e.changes.size();
        if (e.kind == kind::kLoad) {
            EXPECT_EQ(e.changes.size(), 40u) << "event " << e.id;
        }
    }
    // The visit's summary lost the event with it, no more and no less.
    EXPECT_EQ(visits[0].events, static_cast<int>(events.size()));
    EXPECT_EQ(visits[0].changes, static_cast<int>(changes));
    // The record takes the next event where the killed writer stopped.
    ASSERT_TRUE(Store().BeginVisit(truck_, "all values").ok);
    EXPECT_TRUE(Store().Verify().ok);
}

}  // namespace
}  // namespace tvx::records::test
