// Editing the pages against a simulated controller: the exit check and its red mark, Apply and
// the read-back, leaving a page with changes, a new number of compartments, the controller's
// clock, and a write that does not reach the controller.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>
#include <atomic>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "link/frame.h"
#include "request_log.h"
#include "sim/line_faults.h"
#include "ui/binding/control_binder.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "window_fixture.h"

namespace tvx {
namespace {

using test::WindowTest;

const QString kKeepChanges = QStringLiteral("Confirmation: Do you wish to keep the changes made?");

// The controller answers every query but never hears a write.
class LosesWrites final : public sim::FaultMode {
  public:
    std::string_view Name() const override { return "loses-writes"; }
    bool Admit(const sim::Request& request, sim::FaultContext&) override {
        return request.command != frame::kSet;
    }
};

// Another fault, lifted while the controller runs.
class Liftable final : public sim::FaultMode {
  public:
    explicit Liftable(std::unique_ptr<sim::FaultMode> inner) : inner_(std::move(inner)) {}
    std::string_view Name() const override { return inner_->Name(); }
    bool Admit(const sim::Request& request, sim::FaultContext& context) override {
        return !on_ || inner_->Admit(request, context);
    }
    void Lift() { on_ = false; }

  private:
    std::unique_ptr<sim::FaultMode> inner_;
    std::atomic<bool> on_{true};
};

class WindowEditingTest : public WindowTest {
  protected:
    void ReadController(sim::SimConfig config = {}) {
        sim_ = &AddController(0, config);
        StartWindow();
        WaitOnline();
        ReadAll();
    }
    QTabBar* Tabs() const { return form_->Screen().Area().TabControl1()->TabBar(); }
    int TabIndex(const QString& caption) const {
        for (int i = 0; i < Tabs()->count(); ++i)
            if (Tabs()->tabText(i) == caption) return i;
        ADD_FAILURE() << "no tab " << caption.toStdString();
        return -1;
    }
    void SelectPage(const QString& caption) { Tabs()->setCurrentIndex(TabIndex(caption)); }
    // Types the text over the field's and presses Enter.
    void Type(const char* field, const QString& text) {
        QLineEdit* edit = Find<QLineEdit>(field);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void Apply() { Find<QPushButton>("PageApply")->click(); }
    bool Marked(const char* field) const { return ui::HasPendingMark(*Find<QWidget>(field)); }
    QString Text(const char* field) const { return Find<QLineEdit>(field)->text(); }
    std::string AtController(std::uint8_t identifier, std::uint8_t compartment = 0) const {
        return Trim(sim_->ElementText(identifier, compartment));
    }
    std::string InWindow(std::uint8_t identifier) const {
        return form_->Connection().Thread()->WithCatalogue(
            [identifier](ElementHead& h) { return Trim(DisplayText(*h.Find(identifier, 0))); });
    }
    bool WarnedWith(const QString& start) const {
        for (const auto& m : dialogs_.Messages())
            if (m.caption == QLatin1String("Warning") && m.text.startsWith(start)) return true;
        return false;
    }

    sim::SimController* sim_ = nullptr;
};

TEST_F(WindowEditingTest, AnAcceptedEditIsRedUntilTheControllerHasIt) {
    ReadController();
    const std::uint8_t t4 = 95;
    auto* list = Find<QComboBox>("T4Connection");
    ASSERT_GT(list->count(), 1);
    const QString other = list->itemText((list->currentIndex() + 1) % list->count());
    const auto listBefore = sim_->ElementBytes(t4, 0);

    Type("CompanyEdit", "NEWCO");
    EXPECT_TRUE(Marked("CompanyEdit"));
    list->setCurrentText(other);
    EXPECT_TRUE(Marked("T4Connection"));
    EXPECT_NE(AtController(id::kCompanyName), "NEWCO");  // nothing goes out before Apply

    Apply();
    ASSERT_TRUE(WaitUntil([&] {
        return AtController(id::kCompanyName) == "NEWCO" && !Marked("CompanyEdit") &&
               !Marked("T4Connection");
    })) << ShownMessages();
    EXPECT_NE(sim_->ElementBytes(t4, 0), listBefore);
    EXPECT_EQ(Text("CompanyEdit"), "NEWCO");
    EXPECT_EQ(list->currentText(), other);
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
}

TEST_F(WindowEditingTest, ARefusedValueIsPutBackWithItsWarning) {
    ReadController();
    struct Case {
        const char* page;
        const char* field;
        const char* typed;
        const char* warning;
    };
    const Case cases[] = {
        {"Compartment 1", "CompartmentHeightEdit", "300", "300  is out of range."},
        {"Compartment 1", "WindowEdit", "abc", "'abc' is not a number"},
        // One byte: 300 would have been stored as its low byte, 44, and written.
        {"Compartment 1", "WindowEdit", "300", "300  is out of range."},
        // This controller counts its sealing margins in litres: at least 5.
        {"K.O.R.T.", "SealingMargin1", "4", "'4' is out of range."},
    };
    for (const Case& c : cases) {
        SelectPage(c.page);
        const QString before = Text(c.field);
        dialogs_.ClearMessages();
        Type(c.field, c.typed);
        EXPECT_EQ(Text(c.field), before) << c.field;
        EXPECT_FALSE(Marked(c.field)) << c.field;
        ASSERT_EQ(dialogs_.Messages().size(), 1u) << c.field;
        EXPECT_EQ(dialogs_.Messages()[0].caption, "Warning");
        EXPECT_EQ(dialogs_.Messages()[0].icon, ui::Dialogs::Icon::kWarning);
        // The documented text first; the next line names the field and what it takes.
        EXPECT_EQ(dialogs_.Messages()[0].text.section(QLatin1Char('\n'), 0, 0), c.warning);
    }
    // A margin that is taken shows three digits.
    Type("SealingMargin1", "5");
    EXPECT_EQ(Text("SealingMargin1"), "005");
    EXPECT_TRUE(Marked("SealingMargin1"));
}

// A warning level typed above the one over it is asked about before anything is written, No the
// default: No keeps the typed level on the page, marked, to be corrected; Yes writes it.
TEST_F(WindowEditingTest, AWarningLevelAboveTheOneOverItAsksBeforeItIsWritten) {
    ReadController();
    SelectPage("Compartment 1");
    const auto l3 = static_cast<std::uint8_t>(id::kWarningLevelFirst + 1);
    const auto atController = [&] { return sim_->ElementReal(l3, '1').value_or(-1); };
    const float held = atController();
    ASSERT_LT(held, 99999);
    Type("L3Edit", "99999");
    ASSERT_TRUE(Marked("L3Edit")) << ShownMessages();

    dialogs_.AnswerNext(false);
    Apply();
    ASSERT_EQ(dialogs_.Questions().size(), 1);
    const QString asked = dialogs_.Questions().back();
    EXPECT_TRUE(asked.startsWith("Confirmation: Compartment 1: L3")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("99999 is above L2")) << asked.toStdString();
    const std::int64_t until = clock_.NowMs() + 3000;
    ASSERT_TRUE(WaitUntil([&] { return clock_.NowMs() > until; }));
    EXPECT_EQ(atController(), held);
    EXPECT_TRUE(Marked("L3Edit"));
    EXPECT_EQ(Text("L3Edit").trimmed(), "99999");

    dialogs_.AnswerNext(true);
    Apply();
    ASSERT_TRUE(WaitUntil([&] { return atController() == 99999 && !Marked("L3Edit"); }))
        << ShownMessages();
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();
}

TEST_F(WindowEditingTest, LeavingAPageWithChangesAsksFirst) {
    ReadController();
    const std::string company = AtController(id::kCompanyName);

    // No: the other page comes, and the edit is gone.
    Type("CompanyEdit", "NOPE");
    dialogs_.AnswerNext(false);
    SelectPage("Compartment 1");
    EXPECT_EQ(Tabs()->currentIndex(), TabIndex("Compartment 1"));
    SelectPage("System Data");
    EXPECT_EQ(Text("CompanyEdit").toStdString(), company);
    EXPECT_FALSE(Marked("CompanyEdit"));
    EXPECT_EQ(dialogs_.Questions(), QStringList{kKeepChanges});

    // Yes: the page stays on screen and its changes are written.
    Type("CompanyEdit", "KEPT");
    dialogs_.AnswerNext(true);
    SelectPage("Compartment 1");
    EXPECT_EQ(Tabs()->currentIndex(), TabIndex("System Data"));
    ASSERT_TRUE(WaitUntil([&] { return AtController(id::kCompanyName) == "KEPT"; }))
        << ShownMessages();
    ASSERT_TRUE(WaitUntil([&] { return !Marked("CompanyEdit"); }));

    // Without changes the page changes at once.
    SelectPage("Compartment 1");
    EXPECT_EQ(Tabs()->currentIndex(), TabIndex("Compartment 1"));
    EXPECT_EQ(dialogs_.Questions().size(), 2);
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty());
}

TEST_F(WindowEditingTest, ANewNumberOfCompartmentsReadsEverythingAgain) {
    ReadController();
    // Changed behind the window's back, in a record the write leaves alone: only a full read
    // brings it.
    const std::string samples = AtController(id::kSamples) == "7" ? "8" : "7";
    ASSERT_TRUE(sim_->SetElementBytes(id::kSamples, 0, 0, 0, {std::uint8_t(samples[0])}));

    Find<QComboBox>("CompartmentCombo")->setCurrentText("2");
    EXPECT_TRUE(Marked("CompartmentCombo"));
    Apply();
    EXPECT_TRUE(Find<QWidget>("TabControl1")->isHidden());
    ASSERT_TRUE(WaitUntil([&] { return !Find<QWidget>("TabControl1")->isHidden(); }))
        << ShownMessages();
    EXPECT_EQ(AtController(id::kNumberOfCompartments), "2");
    EXPECT_EQ(Tabs()->count(), 4);
    EXPECT_EQ(Tabs()->tabText(3), "Compartment 2");
    EXPECT_EQ(Text("NoofSamples").toStdString(), samples);
    EXPECT_EQ(Find<QComboBox>("CompartmentCombo")->currentText(), "2");
}

// Digits typed into a clock box take effect at once, wherever the click put the cursor: at the
// end of "09:05" the box used to refuse every digit until a section was selected.
TEST_F(WindowEditingTest, TheClockBoxesTakeTypedDigitsAtOnce) {
    ReadController();
    ShowPage("System Data");
    QApplication::setActiveWindow(form_.get());
    auto* time = Find<QTimeEdit>("DateTimePicker1");
    auto* date = Find<QDateEdit>("DateTimePicker2");
    time->setTime(QTime(9, 5));
    date->setDate(QDate(2027, 3, 3));
    auto typeAt = [this](QAbstractSpinBox* box, int x, const char* digits) {
        auto* line = box->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
        ASSERT_TRUE(WaitUntil([box] { return box->hasFocus(); }));
        QCoreApplication::processEvents();
        QTest::keyClicks(box, QString::fromLatin1(digits));
    };
    // A click after the text: the minutes are typed over.
    typeAt(time, time->findChild<QLineEdit*>()->width() - 2, "30");
    EXPECT_EQ(time->time(), QTime(9, 30));
    // A click on the hours: hours, then minutes.
    typeAt(time, 3, "1412");
    EXPECT_EQ(time->time(), QTime(14, 12));
    // The date's day.
    typeAt(date, 3, "15");
    EXPECT_EQ(date->date(), QDate(2027, 3, 15));
}

TEST_F(WindowEditingTest, TheControllersClockIsSetFromTheHostAndFromThePickers) {
    ReadController();
    // The PC's clock is shown as it runs; the pickers start from the controller's clock.
    EXPECT_EQ(Find<QLabel>("HostDateString")->text(), "03/03/27");
    EXPECT_EQ(Find<QLabel>("HostTimeString")->text(), "09:05:07");
    auto* datePicker = Find<QDateEdit>("DateTimePicker2");
    auto* timePicker = Find<QTimeEdit>("DateTimePicker1");
    const std::string readDate = InWindow(id::kDate);
    const std::string readTime = InWindow(id::kTime);
    EXPECT_EQ(datePicker->date().toString("ddMMyy").toStdString(), readDate);
    EXPECT_EQ(timePicker->time().toString("HHmm").toStdString(), readTime.substr(0, 4));

    const auto dateFormat = sim_->ElementBytes(id::kDateFormat, 0);
    hostNow_ = QDateTime(QDate(2027, 3, 3), QTime(14, 37, 52));
    Find<QPushButton>("TimeButtonControl")->click();
    // The pages take input again once the write has ended.
    ASSERT_TRUE(WaitUntil([&] {
        return AtController(id::kDate) == "030327" && Find<QWidget>("TabControl1")->isEnabled();
    })) << ShownMessages();
    // Seconds go out as 00; the controller's clock runs on from there.
    EXPECT_EQ(AtController(id::kTime).substr(0, 4), "1437");
    EXPECT_EQ(sim_->ElementBytes(id::kDateFormat, 0), dateFormat);

    // Enter in a picker shows the picked value as the controller's and writes nothing.
    datePicker->setDate(QDate(2010, 1, 1));
    timePicker->setTime(QTime(9, 5));
    QTest::keyClick(timePicker, Qt::Key_Return);
    QTest::keyClick(datePicker, Qt::Key_Return);
    EXPECT_EQ(Find<QLabel>("SondrelixTime")->text(), "09:05:00");
    EXPECT_EQ(Find<QLabel>("SondrelixDate")->text(), "01/01/10");
    // Every clock label shows its whole text, not the width of the "/" it started with.
    for (const char* name :
         {"SondrelixDate", "SondrelixTime", "HostDateString", "HostTimeString"}) {
        const QLabel* label = Find<QLabel>(name);
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << name;
    }
    EXPECT_EQ(AtController(id::kDate), "030327");

    // Years away from the computer's clock: asked first.
    dialogs_.AnswerNext(true);
    Find<QPushButton>("SetDT")->click();
    ASSERT_FALSE(dialogs_.Questions().isEmpty());
    EXPECT_TRUE(
        dialogs_.Questions().back().contains(QStringLiteral("hours away from this "
                                                            "computer's clock")))
        << dialogs_.Questions().back().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return AtController(id::kDate) == "010110"; })) << ShownMessages();
    EXPECT_EQ(AtController(id::kTime).substr(0, 4), "0905");
    EXPECT_EQ(sim_->ElementBytes(id::kDateFormat, 0), dateFormat);
}

TEST_F(WindowEditingTest, AWriteThatFailsKeepsTheTypedValuesToApplyAgain) {
    ReadController();
    const std::string company = InWindow(id::kCompanyName);
    Type("CompanyEdit", "LOST");
    sim_->AddFaultMode(std::make_unique<LosesWrites>());
    Apply();
    const QString failed = QStringLiteral("Writing to the Sondrelix did not complete");
    ASSERT_TRUE(WaitUntil([&] { return WarnedWith(failed); })) << ShownMessages();

    EXPECT_EQ(Text("CompanyEdit"), "LOST");
    EXPECT_TRUE(Marked("CompanyEdit"));
    EXPECT_NE(AtController(id::kCompanyName), "LOST");
    // The element holds the controller's value again, so the page still counts as changed.
    EXPECT_EQ(InWindow(id::kCompanyName), company);
    dialogs_.ClearMessages();
    Apply();
    ASSERT_TRUE(WaitUntil([&] { return WarnedWith(failed); })) << ShownMessages();
    EXPECT_EQ(Text("CompanyEdit"), "LOST");
}

// A write goes out record by record: a record the controller acknowledged holds the new values
// even when another record of the same apply was lost, and nothing done later writes the old
// ones back over them.
TEST_F(WindowEditingTest, AFailedWritePutsBackOnlyTheRecordsTheControllerDidNotTake) {
    ReadController();
    const std::string company = AtController(id::kCompanyName);
    auto* printer = Find<QComboBox>("PrinterTypeCombo");
    ASSERT_GT(printer->count(), 1);
    const QString otherPrinter =
        printer->itemText((printer->currentIndex() + 1) % printer->count());
    const std::string printerBefore = InWindow(id::kPrinterType);
    sim::RequestFilter writesOfBlock4;
    writesOfBlock4.command = frame::kSet;
    writesOfBlock4.block = 4;
    auto lost =
        std::make_unique<Liftable>(std::make_unique<sim::LoseRequests>(1.0, writesOfBlock4));
    Liftable& fault = *lost;
    sim_->AddFaultMode(std::move(lost));

    Type("CompanyEdit", "NEWCO");           // block 3
    printer->setCurrentText(otherPrinter);  // block 4
    Apply();
    ASSERT_TRUE(WaitUntil([&] {
        return WarnedWith(QStringLiteral("Writing to the Sondrelix did not complete"));
    })) << ShownMessages();
    Settle();
    ASSERT_EQ(AtController(id::kCompanyName), "NEWCO");
    EXPECT_EQ(InWindow(id::kCompanyName), "NEWCO");
    EXPECT_FALSE(Marked("CompanyEdit"));
    // The record that was lost: its value is the controller's again, the choice kept and red.
    EXPECT_EQ(InWindow(id::kPrinterType), printerBefore);
    EXPECT_EQ(printer->currentText(), otherPrinter);
    EXPECT_TRUE(Marked("PrinterTypeCombo"));

    Find<QPushButton>("PageCancel")->click();
    EXPECT_EQ(Text("CompanyEdit"), "NEWCO");
    fault.Lift();
    dialogs_.ClearMessages();
    Type("VehicleIDEdit", "V42");  // block 3 again, written whole
    Apply();
    ASSERT_TRUE(WaitUntil([&] { return AtController(id::kVehicleId) == "V42"; }))
        << ShownMessages();
    Settle();
    EXPECT_EQ(AtController(id::kCompanyName), "NEWCO");
    EXPECT_NE(company, "NEWCO");
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
}

TEST_F(WindowEditingTest, AChangeAppliedWhileOfflineStaysOnThePageUntilConnected) {
    ReadController();
    const std::string company = AtController(id::kCompanyName);
    auto silence = std::make_unique<Liftable>(std::make_unique<sim::LoseRequests>(1.0));
    Liftable& cut = *silence;
    sim_->AddFaultMode(std::move(silence));
    auto log = std::make_unique<test::RequestLog>();
    const test::RequestLog& requests = *log;
    sim_->AddFaultMode(std::move(log));
    ASSERT_TRUE(WaitUntil([&] { return !form_->Connection().Thread()->Online(); }));

    Type("CompanyEdit", "NEWCO");
    Apply();
    ASSERT_TRUE(WaitUntil([&] { return !dialogs_.Messages().empty(); }));
    EXPECT_TRUE(WarnedWith(QStringLiteral("Not connected: the change stays on the page, marked")))
        << ShownMessages();
    EXPECT_EQ(InWindow(id::kCompanyName), company);
    EXPECT_EQ(Text("CompanyEdit"), "NEWCO");
    EXPECT_TRUE(Marked("CompanyEdit"));

    // Back online, nothing is written by itself.
    cut.Lift();
    ASSERT_TRUE(WaitUntil([&] { return form_->Connection().Thread()->Online(); }));
    Settle();
    EXPECT_EQ(AtController(id::kCompanyName), company);
    // Readings may have waited out the cut (the live poll goes on), but no write did.
    for (const test::RequestLog::Seen& r : requests.Since(0))
        EXPECT_NE(r.command, frame::kSet) << "a write to block " << r.block;
}

}  // namespace
}  // namespace tvx
