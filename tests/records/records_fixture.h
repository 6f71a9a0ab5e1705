#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>
#include <string>

#include "records/records_store.h"
#include "support/temp_folder.h"

namespace tvx::records::test {

// A record in a folder of the test's own, on a clock the test moves.
class RecordsTest : public ::testing::Test {
  protected:
    std::unique_ptr<RecordsStore> MakeStore() {
        auto store = std::make_unique<RecordsStore>(std::filesystem::path(folder_.Path()),
                                                    [this] { return now_; });
        store->SetHostUser("tech1");
        return store;
    }
    RecordsStore& Store() {
        if (!store_) {
            store_ = MakeStore();
            const Written opened = store_->Open();
            EXPECT_TRUE(opened.ok) << opened.error;
        }
        return *store_;
    }
    void Advance(int minutes) { now_ = now_.addSecs(minutes * 60); }

    // A statement run on the database file directly, as someone with sqlite3 would.
    void Tamper(const QString& statement) {
        const QString name = QStringLiteral("tamper");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QString::fromStdString(Store().DatabasePath().string()));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    static EventRecord PageWrite(std::string field, std::string before, std::string after) {
        return {std::string(kind::kPage),
                "System Data",
                {},
                Outcome::kTaken,
                {{std::move(field), std::move(before), std::move(after), Outcome::kTaken}}};
    }

    tvx::test::TempFolder folder_;
    QDateTime now_ = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    std::unique_ptr<RecordsStore> store_;
    const ControllerIdentity truck_{"TRUCK 7", "SN100", "V3.10"};
    const ControllerIdentity otherTruck_{"TRUCK 9", "SN200", "V3.10"};
};

}  // namespace tvx::records::test
