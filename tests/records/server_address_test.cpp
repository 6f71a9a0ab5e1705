// The server named in the settings file: what is taken from the address, what is refused, and
// the password never shown.
#include <gtest/gtest.h>

#include "records/records_store.h"
#include "records/server_push.h"
#include "support/temp_folder.h"

namespace tvx::records {
namespace {

struct AddressCase {
    const char* text;
    const char* host;
    int port;
    const char* database;
    const char* user;
    const char* shown;
};

class ServerAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddressTest, TakesHostPortDatabaseAndUser) {
    const AddressCase& c = GetParam();
    std::string error;
    const auto a = ParseServerAddress(c.text, error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port);
    EXPECT_EQ(a->database, c.database);
    EXPECT_EQ(a->user, c.user);
    EXPECT_EQ(a->Shown(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ServerAddressTest,
    ::testing::Values(AddressCase{"postgresql://db.depot.example/fleet", "db.depot.example", 5432,
                                  "fleet", "", "postgresql://db.depot.example/fleet"},
                      AddressCase{"postgres://ann:s3cret@10.0.0.5:6543/fleet", "10.0.0.5", 6543,
                                  "fleet", "ann", "postgresql://ann@10.0.0.5:6543/fleet"},
                      AddressCase{"postgresql://ann@localhost/fleet?host=/run/pg&port=5439",
                                  "/run/pg", 5439, "fleet", "ann",
                                  "postgresql://ann@/fleet?host=/run/pg&port=5439"}));

TEST(ServerAddress, WhatIsNoServerAddressIsRefused) {
    for (const char* text : {"", "http://host/db", "postgresql://host", "postgresql://host/",
                             "postgresql://host/a/b", "postgresql://host/db?port=x"}) {
        std::string error;
        EXPECT_FALSE(ParseServerAddress(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(ServerAddress, AnUnreachableServerIsToldWithoutThePassword) {
    test::TempFolder folder;
    RecordsStore store(folder.Path());
    ASSERT_TRUE(store.Open().ok);
    std::string error;
    const auto server = ParseServerAddress(
        "postgresql://ann:s3cret@localhost/fleet?host=" + folder.Path() + "/no-server", error);
    ASSERT_TRUE(server) << error;
    const PushOutcome outcome = PushRecords(store, *server);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("cannot be reached"), std::string::npos) << outcome.error;
    EXPECT_EQ(outcome.error.find("s3cret"), std::string::npos) << outcome.error;
}

}  // namespace
}  // namespace tvx::records
