// The vehicle record as the window keeps it, against a simulated controller: the visit a read
// begins, the writes in it with each value and what became of it, the service report naming
// the visit, and a record that cannot be written asked about before the first write.
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

#include "data/element_ids.h"
#include "file/as_found_store.h"
#include "file_bytes.h"
#include "link/frame.h"
#include "records/chain_hash.h"
#include "records/records_csv.h"
#include "records/records_store.h"
#include "sim/line_faults.h"
#include "support/calibration_text.h"
#include "ui/compare_dialog.h"
#include "ui/records/vehicle_records_dialog.h"
#include "ui/records/visit_recorder.h"
#include "window_fixture.h"

namespace tvx {
namespace {

using test::ReadBytes;
using test::WindowTest;
using test::WriteBytes;
using Choice = ui::ComparisonAnswer::Choice;

class WindowRecordsTest : public WindowTest {
  protected:
    WindowRecordsTest() {
        // The service report looks for the vehicle's as-found copies where the window keeps them.
        qputenv(Settings::kDataDirVariable, DataFolder().toLocal8Bit());
        settings_->SetTechnician(QStringLiteral("Jo Smith"));
        settings_->Sync();
    }
    ~WindowRecordsTest() override { qunsetenv(Settings::kDataDirVariable); }

    std::string Company() const { return Trim(controller_->ElementText(id::kCompanyName, 0)); }
    void ApplyCompany(const QString& name) {
        QLineEdit* company = Find<QLineEdit>("CompanyEdit");
        company->setText(name);
        QTest::keyClick(company, Qt::Key_Return);
        Find<QPushButton>("PageApply")->click();
    }
    // The events of the record's only visit, read as another program would.
    std::vector<records::StoredEvent> OnlyVisit() {
        records::RecordsStore store(DataFolder().toStdString());
        EXPECT_TRUE(store.Open().ok);
        const std::vector<records::Visit> visits = store.Visits({});
        EXPECT_EQ(visits.size(), 1u);
        return visits.empty() ? std::vector<records::StoredEvent>{}
                              : store.Events(visits.front().id);
    }
    static std::vector<std::string> Kinds(const std::vector<records::StoredEvent>& events) {
        std::vector<std::string> kinds;
        for (const records::StoredEvent& e : events) kinds.push_back(e.kind);
        return kinds;
    }

    sim::SimController* controller_ = nullptr;
};

TEST_F(WindowRecordsTest, ReadApplyLoadAndReportMakeOneVisitWithTheirValues) {
    controller_ = &StartReadOfSmallController();
    const std::string found = Company();
    const QString own = folder_.filePath("own.tvx");
    dialogs_.ChooseFile(own);
    Action("Save")->trigger();
    const std::string asRead = ReadBytes(own);
    ASSERT_FALSE(asRead.empty());

    ApplyCompany(QStringLiteral("APPLIED CO"));
    ASSERT_TRUE(WaitUntil([this] { return Company() == "APPLIED CO"; })) << ShownMessages();
    Settle();

    const QString load = folder_.filePath("load.tvx");
    WriteBytes(load, test::WithLastField(asRead, "-------- START OF DATA COMPARTMENT - 1",
                                         "C/HEIGHT [mm]", "2345"));
    dialogs_.AnswerComparison({Choice::kLoad, false});
    dialogs_.ChooseFile(load);
    Action("Load")->trigger();
    ASSERT_TRUE(WaitUntil([this] { return !dialogs_.Messages().empty(); }));
    ASSERT_TRUE(WaitUntil([this] { return Action("Load")->isEnabled(); }));

    const QString report = folder_.filePath("report.txt");
    dialogs_.ChooseFile(report);
    Action("ServiceReport")->trigger();
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();

    const std::vector<records::StoredEvent> events = OnlyVisit();
    ASSERT_EQ(Kinds(events),
              (std::vector<std::string>{"read", "as-found copy", "page", "load", "report"}));
    for (const records::StoredEvent& e : events) {
        EXPECT_EQ(e.technician, "Jo Smith") << e.kind;
        EXPECT_EQ(e.hostUser, records::HostUserName()) << e.kind;
        EXPECT_EQ(e.controller.serialNumber,
                  Trim(controller_->ElementText(id::kSerialNumber, '1')));
    }
    EXPECT_EQ(events[1].subject.find("backups"), std::string::npos) << "the copy's name alone";

    // The page write: the one value it changed, with the text it replaced.
    const records::StoredEvent& page = events[2];
    EXPECT_EQ(page.subject, "System Data");
    EXPECT_EQ(page.outcome, records::Outcome::kTaken);
    ASSERT_EQ(page.changes.size(), 1u);
    EXPECT_EQ(page.changes[0].element, "system: CO. NAME");
    EXPECT_EQ(page.changes[0].before, found);
    EXPECT_EQ(page.changes[0].after, "APPLIED CO");
    EXPECT_EQ(page.changes[0].outcome, records::Outcome::kTaken);

    // The load: the file, and the values it changed, the company back to the file's own.
    const records::StoredEvent& loaded = events[3];
    EXPECT_EQ(loaded.subject, load.toStdString());
    EXPECT_EQ(loaded.outcome, records::Outcome::kTaken);
    EXPECT_FALSE(loaded.fileHash.empty());
    ASSERT_EQ(loaded.changes.size(), 2u);
    EXPECT_EQ(loaded.changes[0].element, "system: CO. NAME");
    EXPECT_EQ(loaded.changes[0].before, "APPLIED CO");
    EXPECT_EQ(loaded.changes[0].after, found);
    EXPECT_EQ(loaded.changes[1].element, "compartment 1: C/HEIGHT [mm]");
    EXPECT_EQ(loaded.changes[1].after, "2345");

    // The report names its visit, and the visit names the report.
    EXPECT_EQ(events[4].subject, report.toStdString());
    EXPECT_NE(ReadBytes(report).find("Vehicle record:\tvisit " + std::to_string(events[0].visit) +
                                     "\r\n"),
              std::string::npos)
        << ReadBytes(report);

    records::RecordsStore store(DataFolder().toStdString());
    ASSERT_TRUE(store.Open().ok);
    EXPECT_TRUE(store.Verify().ok);
}

// A write goes out record by record: what the controller took is recorded as taken, what it
// never answered as failed, never the whole apply as one.
TEST_F(WindowRecordsTest, AWriteRecordsWhatTheControllerTookAndWhatFailed) {
    controller_ = &StartReadOfSmallController();
    const std::string found = Company();
    auto* printer = Find<QComboBox>("PrinterTypeCombo");
    ASSERT_GT(printer->count(), 1);
    const QString printerBefore = printer->currentText();
    const QString otherPrinter =
        printer->itemText((printer->currentIndex() + 1) % printer->count());
    sim::RequestFilter writesOfBlock4;  // the printer's record; the company's is block 3
    writesOfBlock4.command = frame::kSet;
    writesOfBlock4.block = 4;
    controller_->AddFaultMode(std::make_unique<sim::LoseRequests>(1.0, writesOfBlock4));

    Find<QLineEdit>("CompanyEdit")->setText(QStringLiteral("NEWCO"));
    printer->setCurrentText(otherPrinter);
    Find<QPushButton>("PageApply")->click();
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& m : dialogs_.Messages())
            if (m.text.startsWith(QStringLiteral("Writing to the Sondrelix did not complete")))
                return true;
        return false;
    })) << ShownMessages();
    Settle();
    ASSERT_EQ(Company(), "NEWCO");

    const std::vector<records::StoredEvent> events = OnlyVisit();
    ASSERT_EQ(Kinds(events), (std::vector<std::string>{"read", "as-found copy", "page"}));
    const records::StoredEvent& page = events[2];
    EXPECT_EQ(page.outcome, records::Outcome::kFailed);
    ASSERT_EQ(page.changes.size(), 2u);
    EXPECT_EQ(page.changes[0].element, "system: CO. NAME");
    EXPECT_EQ(page.changes[0].before, found);
    EXPECT_EQ(page.changes[0].after, "NEWCO");
    EXPECT_EQ(page.changes[0].outcome, records::Outcome::kTaken);
    EXPECT_EQ(page.changes[1].before, printerBefore.toStdString());
    EXPECT_EQ(page.changes[1].after, otherPrinter.toStdString());
    EXPECT_EQ(page.changes[1].outcome, records::Outcome::kFailed);
}

// A record that cannot be written is asked about before the first write, as the as-found copy
// is: No writes nothing, Yes writes without the record and is not asked again.
TEST_F(WindowRecordsTest, ARecordThatCannotBeWrittenIsAskedAboutOnce) {
    // A folder where the database should be.
    ASSERT_TRUE(QDir().mkpath(DataFolder() + QStringLiteral("/") +
                              QString::fromLatin1(records::RecordsStore::kFileName)));
    controller_ = &StartReadOfSmallController();
    const std::string found = Company();
    const std::uint64_t queued = form_->Connection().Thread()->TasksQueuedSoFar();

    dialogs_.AnswerNext(false);
    ApplyCompany(QStringLiteral("NOT WRITTEN"));
    ASSERT_EQ(dialogs_.Questions().size(), 1u);
    EXPECT_TRUE(dialogs_.Questions().front().contains(
        QStringLiteral("The vehicle record could not be written: ")))
        << dialogs_.Questions().front().toStdString();
    EXPECT_EQ(form_->Connection().Thread()->TasksQueuedSoFar(), queued);
    EXPECT_EQ(Company(), found);

    dialogs_.AnswerNext(true);
    Find<QPushButton>("PageApply")->click();
    ASSERT_TRUE(WaitUntil([this] { return Company() == "NOT WRITTEN"; })) << ShownMessages();
    Settle();
    ApplyCompany(QStringLiteral("ALSO WRITTEN"));
    ASSERT_TRUE(WaitUntil([this] { return Company() == "ALSO WRITTEN"; })) << ShownMessages();
    EXPECT_EQ(dialogs_.Questions().size(), 2u);
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();
}

// Two earlier visits to vehicle TK 1, each with its as-found copy, kept on another day by
// another technician, beside the visit the window makes now.
class VehicleRecordsDialogTest : public WindowRecordsTest {
  protected:
    void SetUp() override {
        controller_ = &StartReadOfSmallController();
        const QString own = folder_.filePath("own.tvx");
        dialogs_.ChooseFile(own);
        Action("Save")->trigger();
        const std::string asRead = ReadBytes(own);
        ASSERT_FALSE(asRead.empty());
        copies_[0] = test::WithLastField(asRead, "", "CO. NAME", "FIRST FUELS");
        copies_[1] = test::WithLastField(asRead, "", "CO. NAME", "SECOND FUELS");

        const AsFoundStore kept(DataFolder().toStdString());
        QDateTime at(QDate(2026, 1, 10), QTime(9, 0), Qt::UTC);
        records::RecordsStore store(DataFolder().toStdString(), [&at] { return at; });
        ASSERT_TRUE(store.Open().ok);
        const char* technicians[2] = {"Ann", "Bob"};
        for (int i = 0; i < 2; ++i) {
            const AsFoundStore::Written copy =
                kept.Write({"TK 1", "SN9", copies_[i]}, {2026, 1 + i, 10, 9, 0, 0});
            ASSERT_TRUE(copy.ok) << copy.error;
            copyPaths_[i] = copy.path;
            store.SetTechnician(technicians[i]);
            ASSERT_TRUE(store.BeginVisit({"TK 1", "SN9", "V3.10"}, "all values").ok);
            visits_[i] = *store.CurrentVisit();
            ASSERT_TRUE(store
                            .Record({"as-found copy",
                                     copy.path.filename().string(),
                                     records::Sha256Hex(copies_[i]),
                                     records::Outcome::kNone,
                                     {}})
                            .ok);
            ASSERT_TRUE(store
                            .Record({"page",
                                     "System Data",
                                     "",
                                     records::Outcome::kTaken,
                                     {{"system: OFFSET", "1.0", "1.5", records::Outcome::kTaken},
                                      {"compartment 1: LEVEL. DATA --> 2", "10\t20", "11\t21",
                                       records::Outcome::kNotTaken}}})
                            .ok);
            at = at.addDays(41);
        }
        Action("VehicleRecords")->trigger();
        dialog_ = form_->findChild<ui::VehicleRecordsDialog*>(QStringLiteral("VehicleRecords"));
        ASSERT_NE(dialog_, nullptr);
        visits_view_ = dialog_->findChild<QTableView*>(QStringLiteral("Visits"));
        ASSERT_NE(visits_view_, nullptr);
    }

    QAbstractItemModel& Visits() const { return *visits_view_->model(); }
    QString Cell(const QAbstractItemModel& model, int row, int column) const {
        return model.data(model.index(row, column)).toString();
    }
    std::vector<QString> Column(const QAbstractItemModel& model, int column) const {
        std::vector<QString> cells;
        for (int r = 0; r < model.rowCount(); ++r) cells.push_back(Cell(model, r, column));
        return cells;
    }
    void Select(std::initializer_list<std::int64_t> ids) {
        visits_view_->clearSelection();
        for (int r = 0; r < Visits().rowCount(); ++r) {
            for (std::int64_t id : ids)
                if (Cell(Visits(), r, 0) == QString::number(id))
                    visits_view_->selectionModel()->select(
                        Visits().index(r, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    void Click(const char* button) {
        QPushButton* b = dialog_->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }

    std::string copies_[2];
    std::filesystem::path copyPaths_[2];
    std::int64_t visits_[2] = {0, 0};
    ui::VehicleRecordsDialog* dialog_ = nullptr;
    QTableView* visits_view_ = nullptr;
};

TEST_F(VehicleRecordsDialogTest, ListsFiltersAndShowsAVisitsValues) {
    // Newest in the record first: the two kept after the window's own visit began.
    ASSERT_EQ(Visits().rowCount(), 3);
    const QString live = Cell(Visits(), 2, 0);
    EXPECT_EQ(Cell(Visits(), 0, 0), QString::number(visits_[1]));
    EXPECT_EQ(Cell(Visits(), 0, 1), "TK 1");
    EXPECT_EQ(Cell(Visits(), 0, 2), "SN9");
    EXPECT_EQ(Cell(Visits(), 0, 3).left(10), "2026-02-20");
    EXPECT_EQ(Cell(Visits(), 0, 4), "Bob");
    EXPECT_EQ(Cell(Visits(), 0, 5), "2 values: page");
    EXPECT_EQ(Cell(Visits(), 2, 5), "nothing written");
    EXPECT_EQ(Cell(Visits(), 2, 4), "Jo Smith");
    // The newest visit is chosen on opening, its events shown.
    const QAbstractItemModel& events =
        *dialog_->findChild<QTableView*>(QStringLiteral("VisitEvents"))->model();
    EXPECT_EQ(Column(events, 1), (std::vector<QString>{"read", "as-found copy", "page", "page"}));

    auto filtered = [&](const char* name, const QString& text) {
        auto* edit = dialog_->findChild<QLineEdit*>(QString::fromLatin1(name));
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        return Column(Visits(), 0);
    };
    EXPECT_EQ(filtered("VehicleFilter", "TK 1"),
              (std::vector<QString>{QString::number(visits_[1]), QString::number(visits_[0])}));
    EXPECT_EQ(filtered("TechnicianFilter", "Ann"),
              (std::vector<QString>{QString::number(visits_[0])}));
    filtered("TechnicianFilter", "");
    // The last day chosen counts whole; the first visit was on 10 January.
    auto* to = dialog_->findChild<QDateEdit*>(QStringLiteral("ToDate"));
    to->setDate(QDate(2026, 1, 10));
    EXPECT_EQ(Column(Visits(), 0), (std::vector<QString>{QString::number(visits_[0])}));
    to->setDate(QDate(2026, 1, 9));
    EXPECT_EQ(Visits().rowCount(), 0);
    EXPECT_EQ(dialog_->findChild<QLabel*>(QStringLiteral("RecordsSummary"))->text(), "0 visits");
    to->setDate(to->minimumDate());
    auto* from = dialog_->findChild<QDateEdit*>(QStringLiteral("FromDate"));
    from->setDate(QDate(2026, 2, 1));
    EXPECT_EQ(Column(Visits(), 0), (std::vector<QString>{QString::number(visits_[1])}));

    // A visit's events, a row for each value with its old and new text, table cells apart.
    Select({visits_[1]});
    EXPECT_EQ(Column(events, 1), (std::vector<QString>{"read", "as-found copy", "page", "page"}));
    EXPECT_EQ(Cell(events, 3, 3), "compartment 1: LEVEL. DATA --> 2");
    EXPECT_EQ(Cell(events, 3, 4), "10  |  20");
    EXPECT_EQ(Cell(events, 3, 5), "11  |  21");
    EXPECT_EQ(Cell(events, 3, 6), "not taken");
}

TEST_F(VehicleRecordsDialogTest, ComparesTwoVisitsOpensACopyAndExports) {
    Select({visits_[0], visits_[1]});
    dialogs_.AnswerComparison({Choice::kCancel, false});
    Click("CompareVisits");
    ASSERT_EQ(dialogs_.Comparisons().size(), 1u);
    const ui::ComparisonRequest& shown = dialogs_.Comparisons().back();
    ASSERT_EQ(shown.rows.size(), 1u) << shown.intro.toStdString();
    EXPECT_EQ(shown.rows[0].field, "CO. NAME");
    EXPECT_EQ(shown.rows[0].controller, "FIRST FUELS");
    EXPECT_EQ(shown.rows[0].file, "SECOND FUELS");
    ASSERT_TRUE(shown.sides);
    EXPECT_EQ(shown.sides->first, QStringLiteral("Visit %1 found").arg(visits_[0]));

    // The copy is opened on the pages, as a calibration file is.
    Select({visits_[0]});
    Click("OpenAsFound");
    ASSERT_NE(form_->OpenedFile().File(), nullptr) << ShownMessages();
    EXPECT_EQ(form_->OpenedFile().File()->Name(),
              QString::fromStdString(copyPaths_[0].filename().string()));

    // A copy changed since the record kept it is not passed off as the one found.
    WriteBytes(QString::fromStdString(copyPaths_[1].string()), copies_[0]);
    Select({visits_[1]});
    Click("OpenAsFound");
    ASSERT_FALSE(dialogs_.Messages().empty());
    EXPECT_TRUE(dialogs_.Messages().back().text.contains("changed since")) << ShownMessages();

    const QString csv = folder_.filePath("records.csv");
    dialogs_.ChooseFile(csv);
    Click("ExportCsv");
    const std::string exported = ReadBytes(csv);
    EXPECT_EQ(exported.substr(0, records::RecordsCsvHeader().size()), records::RecordsCsvHeader());
    EXPECT_NE(exported.find("SN9"), std::string::npos);
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();
}

// In a depot without the network the service company's server is named but cannot be reached:
// the push at start tells so, and closing the window does not wait for the server once more.
TEST_F(WindowRecordsTest, AClosingWindowDoesNotWaitAgainForAServerNotReached) {
    QStringList told;
    QWidget parent;
    {
        ui::VisitRecorder recorder(
            {DataFolder().toStdString(), dialogs_, &parent, [] { return std::string("Jo Smith"); },
             [&told](const QString& text) { told << text; },
             // Nothing listens on port 1: the connection is refused at once.
             [] { return std::string("postgresql://tarnovexa@127.0.0.1:1/fleet"); },
             [](const QString&) {}});
        ASSERT_TRUE(WaitUntil([&] { return !told.isEmpty() && !recorder.PushUnderWay(); }));
        EXPECT_TRUE(told.front().contains(QStringLiteral("not pushed")))
            << told.front().toStdString();
    }
    // A push on closing would have told its failure to the still living parent by now.
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), 1) << told.join('\n').toStdString();
}

}  // namespace
}  // namespace tvx
