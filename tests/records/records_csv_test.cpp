// The CSV export: one line per value changed, one for an event without, quoted as spreadsheets
// read it.
#include "records/records_csv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "records_fixture.h"

namespace tvx::records::test {
namespace {

TEST_F(RecordsTest, TheExportHasALinePerChangeQuotedAsSpreadsheetsReadIt) {
    RecordsStore& store = Store();
    store.SetTechnician("Smith, Ann");
    ASSERT_TRUE(store.BeginVisit(truck_, "all values").ok);
    EventRecord page = PageWrite("system: CO. NAME", "ACME \"OLD\"", "ACME\r\nNEW");
    page.changes.push_back({"system: TRUCK No.", "7", "8", Outcome::kNotTaken});
    ASSERT_TRUE(store.Record(page).ok);

    const std::string path = folder_.Path() + "/export.csv";
    std::string error;
    ASSERT_TRUE(ExportRecordsCsv(store, path, error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string csv(std::istreambuf_iterator<char>(in), {});
    const std::vector<StoredEvent> events = store.Events(1);
    ASSERT_EQ(events.size(), 2u);
    const std::string common =
        "2026-03-02T09:00:00.000Z,page,TRUCK 7,SN100,V3.10,\"Smith, Ann\","
        "tech1,System Data,taken,";
    EXPECT_EQ(csv, RecordsCsvHeader() +
                       "1,1,2026-03-02T09:00:00.000Z,read,TRUCK 7,SN100,V3.10,\"Smith, Ann\","
                       "tech1,all values,,,,,,," +
                       events[0].hash + "\r\n" + "1,2," + common +
                       "system: CO. NAME,\"ACME \"\"OLD\"\"\",\"ACME\r\nNEW\",taken,," +
                       events[1].hash + "\r\n" + "1,2," + common +
                       "system: TRUCK No.,7,8,not taken,," + events[1].hash + "\r\n");
}

}  // namespace
}  // namespace tvx::records::test
