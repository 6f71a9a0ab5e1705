#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <string>

#include "records/server_address.h"
#include "records_fixture.h"

namespace tvx::records::test {

// The PostgreSQL server scripts/test starts for the run (TARNOVEXA_TEST_POSTGRES); each test
// gets a database of its own on it, dropped afterwards, so that tests run side by side.
class ServerTest : public RecordsTest {
  protected:
    static constexpr const char* kServerVariable = "TARNOVEXA_TEST_POSTGRES";

    void SetUp() override {
        const QString url = qEnvironmentVariable(kServerVariable);
        if (url.isEmpty()) {
            GTEST_SKIP() << kServerVariable << " names no server (scripts/test starts one)";
        }
        std::string error;
        const auto admin = ParseServerAddress(url.toStdString(), error);
        ASSERT_TRUE(admin) << error;
        admin_ = *admin;
        server_ = admin_;
        server_.database =
            "tvx_" + QUuid::createUuid().toString(QUuid::Id128).left(16).toStdString();
        ASSERT_TRUE(Admin(
            QStringLiteral("CREATE DATABASE %1").arg(QString::fromStdString(server_.database))));
    }
    void TearDown() override {
        if (server_.database.empty()) return;
        if (QSqlDatabase::contains(kReader)) QSqlDatabase::removeDatabase(kReader);
        Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                  .arg(QString::fromStdString(server_.database)));
    }

    // A statement on the server's own database, from a connection of the test's.
    bool Admin(const QString& statement) { return Run(admin_, statement, "admin"); }
    // Ends the pushing program's connection, as a cut network or a stopped server would.
    bool CutPush() {
        return Run(admin_,
                   QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                  "datname = '%1' AND application_name = 'tarnovexa-records'")
                       .arg(QString::fromStdString(server_.database)),
                   "cut");
    }
    // Reads from the test's database on the server: the rows `select` gives, as one text each.
    std::vector<std::string> ServerRows(const QString& select) {
        QSqlDatabase db = Open(server_, kReader);
        std::vector<std::string> rows;
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(select)) << q.lastError().text().toStdString();
        while (q.next()) {
            std::string row;
            for (int i = 0; i < q.record().count(); ++i)
                row += (i ? "|" : "") + q.value(i).toString().toStdString();
            rows.push_back(row);
        }
        return rows;
    }

    ServerAddress admin_;
    ServerAddress server_;

  private:
    static constexpr const char* kReader = "reader";
    static QSqlDatabase Open(const ServerAddress& a, const char* name) {
        QSqlDatabase db = QSqlDatabase::contains(name)
                              ? QSqlDatabase::database(name)
                              : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(QString::fromStdString(a.host));
        db.setPort(a.port);
        db.setDatabaseName(QString::fromStdString(a.database));
        db.setUserName(QString::fromStdString(a.user));
        db.setPassword(QString::fromStdString(a.password));
        if (!db.isOpen()) {
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        }
        return db;
    }
    static bool Run(const ServerAddress& a, const QString& statement, const char* name) {
        bool ok = false;
        {
            QSqlDatabase db = Open(a, name);
            QSqlQuery q(db);
            ok = q.exec(statement);
            EXPECT_TRUE(ok) << statement.toStdString() << ": "
                            << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }
};

}  // namespace tvx::records::test
