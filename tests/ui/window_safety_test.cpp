// The safety net around writes, in the window against a simulated controller: what a load would
// change shown first and nothing written on Cancel, the as-found copy saved once before the first
// write, a copy that cannot be saved stopping the write, and the restore of a copy.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include "data/element_ids.h"
#include "file/as_found_store.h"
#include "file_bytes.h"
#include "link/notifications.h"
#include "request_log.h"
#include "support/calibration_text.h"
#include "ui/compare_dialog.h"
#include "ui/window_notifier.h"
#include "window_fixture.h"

namespace tvx {
namespace {

using test::ReadBytes;
using test::RequestLog;
using test::WindowTest;
using test::WithLastField;
using test::WriteBytes;
using Choice = ui::ComparisonAnswer::Choice;

const std::string kCompartment1 = "-------- START OF DATA COMPARTMENT - 1";

bool Matches(const QString& text, const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern)).match(text).hasMatch();
}

long SetsIn(const std::vector<RequestLog::Seen>& requests) {
    return std::count_if(requests.begin(), requests.end(),
                         [](const RequestLog::Seen& r) { return r.command == frame::kSet; });
}

// Every setting and table cell the controller holds, as text (its clock and readings move on).
std::vector<std::string> Snapshot(const sim::SimController& controller) {
    std::vector<std::string> values;
    for (const Element* e : controller.Catalogue().Elements())
        if (e->Class() == cls::kSystemSetting || e->Class() == cls::kCompartmentSetting)
            values.push_back(
                controller.ElementText(e->Identifier(), e->Compartment(), e->Column(), e->Row()));
    return values;
}

// The cable between PC and controller: while pulled, no request reaches the controller.
class Cable final : public sim::FaultMode {
  public:
    explicit Cable(std::shared_ptr<std::atomic<bool>> pulled) : pulled_(std::move(pulled)) {}
    std::string_view Name() const override { return "cable"; }
    bool Admit(const sim::Request&, sim::FaultContext&) override { return !*pulled_; }

  private:
    std::shared_ptr<std::atomic<bool>> pulled_;
};

class WindowSafetyTest : public WindowTest {
  protected:
    void StartRead() {
        controller_ = &StartReadOfSmallController();
        const QString path = folder_.filePath("own.tvx");
        dialogs_.ChooseFile(path);
        Action("Save")->trigger();
        asRead_ = ReadBytes(path);
        ASSERT_FALSE(asRead_.empty());
    }
    // The controller's own file with another company name and compartment height.
    std::string Changed() const {
        const std::string file = WithLastField(asRead_, "", "CO. NAME", "CHANGED FUELS");
        return WithLastField(file, kCompartment1, "C/HEIGHT [mm]", "2345");
    }
    QString FileOf(const std::string& bytes) {
        const QString path = folder_.filePath("load.tvx");
        WriteBytes(path, bytes);
        return path;
    }
    // Chooses "Load file to Sondrelix" for the bytes; `finished`: waits for the load's message.
    void Load(const std::string& bytes, bool finished) {
        dialogs_.ClearMessages();
        dialogs_.ChooseFile(FileOf(bytes));
        Action("Load")->trigger();
        if (finished) {
            ASSERT_TRUE(WaitUntil([this] { return !dialogs_.Messages().empty(); }));
            ASSERT_TRUE(WaitUntil([this] { return Action("Load")->isEnabled(); }));
        }
    }
    std::string Company() const { return Trim(controller_->ElementText(id::kCompanyName, 0)); }
    // A company name typed at the controller's own panel, unknown to the window.
    void SetCompanyAtPanel(const std::string& name) {
        std::vector<std::uint8_t> bytes = controller_->ElementBytes(id::kCompanyName, 0);
        ASSERT_GE(bytes.size(), name.size());
        std::fill(bytes.begin(), bytes.end(), ' ');
        std::copy(name.begin(), name.end(), bytes.begin());
        ASSERT_TRUE(controller_->SetElementBytes(id::kCompanyName, 0, 0, 0, bytes));
    }
    // The cable pulled until the window has seen the link go, the company changed at the panel
    // meanwhile: the pages still show the company as read.
    std::shared_ptr<std::atomic<bool>> LoseLinkAndChangeCompany(const std::string& name) {
        auto pulled = std::make_shared<std::atomic<bool>>(true);
        controller_->AddFaultMode(std::make_unique<Cable>(pulled));
        EXPECT_TRUE(WaitUntil([this] { return !form_->Connection().Online(); }));
        SetCompanyAtPanel(name);
        return pulled;
    }
    std::vector<AsFoundBackup> Backups() const {
        return AsFoundStore(DataFolder().toStdString()).List();
    }

    sim::SimController* controller_ = nullptr;
    std::string asRead_;
};

TEST_F(WindowSafetyTest, TheLoadShowsWhatItWouldChangeAndCancelWritesNothing) {
    StartRead();
    // The page's poll lists may still wait for the thread: count what is queued from here.
    const std::uint64_t queued = form_->Connection().Thread()->TasksQueuedSoFar();
    const std::vector<std::string> before = Snapshot(*controller_);
    dialogs_.AnswerComparison({Choice::kCancel, false});
    Load(Changed(), false);

    ASSERT_EQ(dialogs_.Comparisons().size(), 1u);
    const ui::ComparisonRequest& shown = dialogs_.Comparisons().front();
    EXPECT_TRUE(shown.beforeLoad);
    ASSERT_EQ(shown.rows.size(), 2u) << shown.intro.toStdString();
    EXPECT_EQ(shown.rows[0].page, "System Data");
    EXPECT_EQ(shown.rows[0].field, "Company Name");
    EXPECT_EQ(shown.rows[0].controller, QString::fromStdString(Company()));
    EXPECT_EQ(shown.rows[0].file, "CHANGED FUELS");
    EXPECT_EQ(shown.rows[1].page, "Compartment 1");
    EXPECT_EQ(shown.rows[1].file, "2345");

    // Nothing was queued, nothing reached the controller, no copy was needed.
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
    EXPECT_EQ(form_->Connection().Thread()->TasksQueuedSoFar(), queued);
    const std::int64_t until = clock_.NowMs() + 3000;
    ASSERT_TRUE(WaitUntil([&] { return clock_.NowMs() > until; }));
    EXPECT_EQ(Snapshot(*controller_), before);
    EXPECT_TRUE(Backups().empty());
    EXPECT_TRUE(Action("Load")->isEnabled());
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();

    // The controller's own file would change nothing, and says so.
    dialogs_.AnswerComparison({Choice::kCancel, false});
    Load(asRead_, false);
    ASSERT_EQ(dialogs_.Comparisons().size(), 2u);
    EXPECT_TRUE(dialogs_.Comparisons().back().rows.empty());
    EXPECT_TRUE(dialogs_.Comparisons().back().intro.contains("would change nothing"));
}

// A file whose warning levels are out of their order says so in the comparison and is asked
// about again before anything is written, No the default; with the comparison turned off the
// question still comes.
TEST_F(WindowSafetyTest, AFileWithWarningLevelsOutOfOrderIsAskedAboutBeforeItIsLoaded) {
    StartRead();
    const std::vector<std::string> before = Snapshot(*controller_);
    const std::string file = WithLastField(asRead_, kCompartment1, "L3 [L]", "99999");
    dialogs_.AnswerComparison({Choice::kLoad, false});
    dialogs_.AnswerNext(false);
    Load(file, false);
    ASSERT_EQ(dialogs_.Comparisons().size(), 1u);
    const QString intro = dialogs_.Comparisons()[0].intro;
    EXPECT_TRUE(intro.contains("\nCompartment 1: L3")) << intro.toStdString();
    ASSERT_EQ(dialogs_.Questions().size(), 1);
    EXPECT_TRUE(dialogs_.Questions()[0].contains("99999 is above L2"))
        << dialogs_.Questions()[0].toStdString();
    const std::int64_t until = clock_.NowMs() + 3000;
    ASSERT_TRUE(WaitUntil([&] { return clock_.NowMs() > until; }));
    EXPECT_EQ(Snapshot(*controller_), before);
    EXPECT_TRUE(Backups().empty());

    // The comparison turned off with its check box (and that load cancelled): the question
    // alone stands before the write, and Yes loads.
    dialogs_.AnswerComparison({Choice::kCancel, true});
    Load(file, false);
    dialogs_.AnswerNext(true);
    Load(file, true);
    EXPECT_EQ(dialogs_.Comparisons().size(), 2u);
    ASSERT_EQ(dialogs_.Questions().size(), 2);
    EXPECT_TRUE(dialogs_.Questions()[1].contains("99999 is above L2"))
        << dialogs_.Questions()[1].toStdString();
    EXPECT_EQ(controller_->ElementReal(id::kWarningLevelFirst + 1, '1'), 99999.0f);
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();
}

TEST_F(WindowSafetyTest, TheAsFoundCopyIsSavedBeforeTheFirstWriteOnly) {
    StartRead();
    dialogs_.AnswerComparison({Choice::kLoad, false});
    Load(Changed(), true);
    EXPECT_EQ(dialogs_.Messages().back().caption, "Information") << ShownMessages();
    EXPECT_EQ(Company(), "CHANGED FUELS");

    std::vector<AsFoundBackup> backups = Backups();
    ASSERT_EQ(backups.size(), 1u);
    // The values as read, not the file's: the copy is what a save right after the read gave.
    EXPECT_EQ(ReadBytes(QString::fromStdString(backups[0].path.string())), asRead_);
    const std::string vehicle = Trim(controller_->ElementText(id::kVehicleId, 0));
    const std::string serial = Trim(controller_->ElementText(id::kSerialNumber, '1'));
    EXPECT_EQ(backups[0].vehicle, AsFoundStore::NamePart(vehicle));
    EXPECT_EQ(backups[0].serialNumber, AsFoundStore::NamePart(serial));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}$"))
                    .match(QString::fromStdString(backups[0].stamp))
                    .hasMatch());

    // Further writes to the same controller, a read between them, keep that one copy.
    ReadAll();
    dialogs_.AnswerComparison({Choice::kLoad, false});
    Load(asRead_, true);
    EXPECT_EQ(Backups().size(), 1u);
    EXPECT_TRUE(form_->GuardWrite());
    EXPECT_EQ(Backups().size(), 1u);
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();
}

// After a lost link the controller answering may not be the one the pages were read from.
TEST_F(WindowSafetyTest, AControllerFoundAfterALossIsReadAgainAndAnotherGetsItsOwnCopy) {
    StartRead();
    ASSERT_TRUE(form_->GuardWrite());
    auto told = [this](ControllerMatch match) {
        dialogs_.ClearMessages();
        const std::uint64_t queued = form_->Connection().Thread()->TasksQueuedSoFar();
        const Notification n = ControllerIdentifiedNote(match);
        ui::NotificationEvent note(n.message, n.wParam, n.lParam);
        QCoreApplication::sendEvent(form_.get(), &note);
        EXPECT_GT(form_->Connection().Thread()->TasksQueuedSoFar(), queued) << "read again";
        Settle();
    };

    // The same controller, only the line gone: read again without a word, the copy kept.
    told(ControllerMatch::kSame);
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
    Find<QLabel>("ActivityPanel")->clear();
    ASSERT_TRUE(form_->GuardWrite());
    EXPECT_FALSE(PanelText("ActivityPanel").contains(QStringLiteral("As-found copy saved")));

    // Another controller: said plainly, read, and the next write keeps a copy of its values.
    told(ControllerMatch::kAnother);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_TRUE(dialogs_.Messages()[0].text.startsWith(
        QStringLiteral("Another Sondrelix answers on this cable now.")));
    // Its as-found values are taken when the window handles the read's end, which its summary
    // shows.
    ASSERT_TRUE(PanelText("ActivityPanel").startsWith(QStringLiteral(" Company : ")))
        << PanelText("ActivityPanel").toStdString();
    Find<QLabel>("ActivityPanel")->clear();
    ASSERT_TRUE(form_->GuardWrite());
    EXPECT_TRUE(PanelText("ActivityPanel").startsWith(QStringLiteral(" As-found copy saved to ")))
        << PanelText("ActivityPanel").toStdString();
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();
}

TEST_F(WindowSafetyTest, GuardWriteSaysWhereTheCopyWent) {
    StartRead();
    ASSERT_TRUE(form_->GuardWrite());
    const std::vector<AsFoundBackup> backups = Backups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(PanelText("ActivityPanel"),
              QStringLiteral(" As-found copy saved to %1 ")
                  .arg(QDir::toNativeSeparators(QString::fromStdString(backups[0].path.string()))));
}

TEST_F(WindowSafetyTest, ACopyThatCannotBeSavedStopsTheWriteUnlessTheTechnicianGoesOn) {
    StartRead();
    // The page's poll lists may still wait for the thread: count what is queued from here.
    const std::uint64_t queued = form_->Connection().Thread()->TasksQueuedSoFar();
    // A file where the backups folder should be.
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    WriteBytes(DataFolder() + QStringLiteral("/backups"), "in the way");
    const std::string before = Company();

    dialogs_.AnswerComparison({Choice::kLoad, false});
    dialogs_.AnswerNext(false);
    Load(Changed(), false);
    ASSERT_EQ(dialogs_.Questions().size(), 1u);
    EXPECT_TRUE(dialogs_.Questions().front().contains("could not be saved"))
        << dialogs_.Questions().front().toStdString();
    EXPECT_EQ(form_->Connection().Thread()->TasksQueuedSoFar(), queued);
    EXPECT_TRUE(Action("Load")->isEnabled());
    const std::int64_t until = clock_.NowMs() + 3000;
    ASSERT_TRUE(WaitUntil([&] { return clock_.NowMs() > until; }));
    EXPECT_EQ(Company(), before);

    dialogs_.AnswerComparison({Choice::kLoad, false});
    dialogs_.AnswerNext(true);
    Load(Changed(), true);
    EXPECT_EQ(Company(), "CHANGED FUELS");
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();
}

TEST_F(WindowSafetyTest, RestoreGivesTheControllerBackItsEarlierValues) {
    StartRead();
    const std::vector<std::string> before = Snapshot(*controller_);
    std::string changed = Changed();
    changed = test::WithoutRowsFrom(changed, "LEVEL. DATA -->", 4);
    // The table's capacity changes both ways and this controller's levels stand above it: the
    // warning-level question comes before the load and before the restore.
    dialogs_.AnswerNext(true);
    dialogs_.AnswerNext(true);
    dialogs_.AnswerComparison({Choice::kLoad, false});
    Load(changed, true);
    ASSERT_NE(Snapshot(*controller_), before);

    // Only what differs is written back: the company, the height and the level table whole.
    dialogs_.ChooseRow(0);
    dialogs_.AnswerComparison({Choice::kLoad, false, true});
    dialogs_.ClearMessages();
    Action("Restore")->trigger();
    ASSERT_TRUE(WaitUntil([this] { return !dialogs_.Messages().empty(); }));
    ASSERT_TRUE(WaitUntil([this] { return Action("Load")->isEnabled(); }));
    EXPECT_EQ(dialogs_.Messages().back().caption, "Information") << ShownMessages();

    ASSERT_EQ(dialogs_.Lists().size(), 1u);
    EXPECT_EQ(dialogs_.Lists().front().size(), 1);
    // The restore showed the way back: company, height and the level rows the load cleared.
    const ui::ComparisonRequest& shown = dialogs_.Comparisons().back();
    ASSERT_GE(shown.rows.size(), 3u);
    EXPECT_EQ(shown.rows[0].controller, "CHANGED FUELS");
    ASSERT_TRUE(shown.ways);
    EXPECT_TRUE(Matches(shown.ways->changedOnly, "^Write the \\d+ changed records \\(about "))
        << shown.ways->changedOnly.toStdString();
    EXPECT_EQ(Snapshot(*controller_), before);
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();
}

TEST_F(WindowSafetyTest, AnAppliedPageKeepsItsCopyFirstAndRestorePutsItBack) {
    StartRead();
    const std::vector<std::string> before = Snapshot(*controller_);
    QLineEdit* company = Find<QLineEdit>("CompanyEdit");
    company->setText(QStringLiteral("APPLIED CO"));
    QTest::keyClick(company, Qt::Key_Return);
    Find<QPushButton>("PageApply")->click();
    ASSERT_TRUE(WaitUntil([this] { return Company() == "APPLIED CO"; })) << ShownMessages();
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_EQ(ReadBytes(QString::fromStdString(Backups()[0].path.string())), asRead_);

    dialogs_.ChooseRow(0);
    dialogs_.AnswerComparison({Choice::kLoad, false});
    Action("Restore")->trigger();
    ASSERT_TRUE(WaitUntil([this] { return !dialogs_.Messages().empty(); }));
    ASSERT_TRUE(WaitUntil([this] { return Action("Load")->isEnabled(); }));
    EXPECT_EQ(Snapshot(*controller_), before) << ShownMessages();
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();
}

TEST_F(WindowSafetyTest, CompareWithFileSavesItsReport) {
    StartRead();
    // The page's poll lists may still wait for the thread: count what is queued from here.
    const std::uint64_t queued = form_->Connection().Thread()->TasksQueuedSoFar();
    const QString report = folder_.filePath("report.txt");
    dialogs_.ChooseFile(FileOf(Changed()));
    dialogs_.AnswerComparison({Choice::kSaveReport, false});
    dialogs_.ChooseFile(report);
    Action("Compare")->trigger();
    ASSERT_EQ(dialogs_.Comparisons().size(), 1u);
    EXPECT_FALSE(dialogs_.Comparisons().front().beforeLoad);
    EXPECT_EQ(dialogs_.Comparisons().front().rows.size(), 2u);
    const QString text = QString::fromStdString(ReadBytes(report));
    EXPECT_TRUE(text.contains("2 differences")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("system\tCompany Name\tCO. NAME\t%1\tCHANGED FUELS")
                                  .arg(QString::fromStdString(Company()))))
        << text.toStdString();
    EXPECT_TRUE(Backups().empty());
    EXPECT_EQ(form_->Connection().Thread()->TasksQueuedSoFar(), queued);
}

// The catalogue holds what was read before the link was lost: a comparison made with it would
// call stale values the controller's. Both the comparison and the one before a load wait for
// the controller to be read again.
TEST_F(WindowSafetyTest, ACompareAfterALostLinkReadsTheControllerFirst) {
    StartRead();
    for (const bool load : {false, true}) {
        SCOPED_TRACE(load ? "before a load" : "compare with file");
        const std::string panel = load ? "PANEL TWO" : "PANEL ONE";
        const std::shared_ptr<std::atomic<bool>> pulled = LoseLinkAndChangeCompany(panel);
        dialogs_.AnswerComparison({Choice::kCancel, false});
        dialogs_.ChooseFile(FileOf(Changed()));
        const std::size_t shownBefore = dialogs_.Comparisons().size();
        Action(load ? "Load" : "Compare")->trigger();
        EXPECT_EQ(dialogs_.Comparisons().size(), shownBefore)
            << "compared before the controller was read";

        *pulled = false;
        ASSERT_TRUE(WaitUntil([&] { return dialogs_.Comparisons().size() > shownBefore; }));
        const ui::ComparisonRequest& shown = dialogs_.Comparisons().back();
        EXPECT_EQ(shown.beforeLoad, load);
        ASSERT_FALSE(shown.rows.empty());
        EXPECT_EQ(shown.rows[0].field, "Company Name");
        EXPECT_EQ(shown.rows[0].controller, QString::fromStdString(panel));
        Settle();
        EXPECT_EQ(Company(), panel) << "cancelled: nothing written";
    }
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();
}

// A load is one progress from its start to its end, its phase named, not one bar per task that
// starts again from nothing each time.
TEST_F(WindowSafetyTest, ALoadShowsOneProgressWithItsPhaseNamed) {
    StartRead();
    dialogs_.AnswerComparison({Choice::kLoad, false});
    dialogs_.ClearMessages();
    dialogs_.ChooseFile(FileOf(Changed()));
    Action("Load")->trigger();
    struct Seen {
        int value;
        int maximum;
        QString phase;
    };
    std::vector<Seen> seen;
    ASSERT_TRUE(WaitUntil([&] {
        if (auto* gauge = form_->findChild<QProgressBar*>(QStringLiteral("Gauge"))) {
            const Seen now{gauge->value(), gauge->maximum(), gauge->format().section(':', 0, 0)};
            if (seen.empty() || now.value != seen.back().value || now.phase != seen.back().phase)
                seen.push_back(now);
        }
        return !dialogs_.Messages().empty();
    }));
    EXPECT_EQ(dialogs_.Messages().back().caption, "Information") << ShownMessages();
    ASSERT_GE(seen.size(), 3u);
    QStringList phases;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (phases.isEmpty() || phases.back() != seen[i].phase) phases << seen[i].phase;
        if (i == 0) continue;
        EXPECT_GE(seen[i].value, seen[i - 1].value) << "step " << i << " went back";
        EXPECT_GE(seen[i].maximum, seen[i - 1].maximum) << "step " << i;
    }
    // Tables cleared, values written, tables sorted (the warning levels written after them),
    // and at the end everything read back; a short phase may pass between two looks.
    const QStringList named{"Reading the controller first", "Clearing tables", "Writing values",
                            "Sorting tables", "Checking by reading back"};
    const std::string all = phases.join(", ").toStdString();
    for (const QString& p : phases) EXPECT_TRUE(named.contains(p)) << all;
    EXPECT_TRUE(phases.contains("Writing values")) << all;
    EXPECT_EQ(phases.back(), "Checking by reading back") << all;
    EXPECT_EQ(phases.count("Checking by reading back"), 1) << all;
}

TEST_F(WindowSafetyTest, TheCheckBoxStopsTheComparisonForGood) {
    StartRead();
    const std::string before = Company();
    dialogs_.AnswerComparison({Choice::kLoad, true});
    Load(Changed(), true);
    EXPECT_FALSE(Settings(SettingsFile()).CompareBeforeLoad());
    Load(asRead_, true);
    EXPECT_EQ(dialogs_.Comparisons().size(), 1u);
    EXPECT_EQ(Company(), before);
}

// Both ways of loading are offered with their durations, the whole file first until the
// technician chooses otherwise; the choice is kept in the settings file for the next load, and
// the changed records are all that is written.
TEST_F(WindowSafetyTest, TheLoadOffersTheChangedRecordsOrTheWholeFileAndKeepsTheChoice) {
    StartRead();
    auto log = std::make_unique<RequestLog>();
    RequestLog& requests = *log;
    controller_->AddFaultMode(std::move(log));

    std::size_t from = requests.Size();
    dialogs_.AnswerComparison({Choice::kLoad, false, true});
    Load(Changed(), true);
    EXPECT_EQ(dialogs_.Messages().back().caption, "Information") << ShownMessages();
    EXPECT_EQ(Company(), "CHANGED FUELS");
    ASSERT_EQ(dialogs_.Comparisons().size(), 1u);
    const std::optional<ui::LoadWays> first = dialogs_.Comparisons().front().ways;
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->changedOnlyFirst);
    // The company's record and compartment 1's record hold the two values.
    EXPECT_TRUE(Matches(first->changedOnly, "^Write the 2 changed records \\(about \\d+ s\\)$"))
        << first->changedOnly.toStdString();
    EXPECT_TRUE(Matches(first->wholeFile, "^Write the whole file \\(about \\d+ (s|min)\\)$"))
        << first->wholeFile.toStdString();
    EXPECT_EQ(SetsIn(requests.Since(from)), 2);
    EXPECT_TRUE(Settings(SettingsFile()).LoadChangedOnly());

    // The next load offers the changed records first; the whole file chosen writes every record.
    from = requests.Size();
    dialogs_.AnswerComparison({Choice::kLoad, false, false});
    Load(asRead_, true);
    ASSERT_EQ(dialogs_.Comparisons().size(), 2u);
    ASSERT_TRUE(dialogs_.Comparisons().back().ways);
    EXPECT_TRUE(dialogs_.Comparisons().back().ways->changedOnlyFirst);
    EXPECT_TRUE(Matches(dialogs_.Comparisons().back().ways->changedOnly,
                        "^Write the 2 changed records \\(about \\d+ s\\)$"));
    EXPECT_GT(SetsIn(requests.Since(from)), 10);
    EXPECT_FALSE(Settings(SettingsFile()).LoadChangedOnly());

    // Without the comparison, a load goes the way last chosen.
    settings_->SetCompareBeforeLoad(false);
    settings_->SetLoadChangedOnly(true);
    from = requests.Size();
    Load(Changed(), true);
    EXPECT_EQ(dialogs_.Comparisons().size(), 2u);
    EXPECT_EQ(Company(), "CHANGED FUELS");
    EXPECT_EQ(SetsIn(requests.Since(from)), 2);
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();
}

TEST(CompareDialogTest, OffersBothWaysBeforeALoadAndAnswersTheOneChosen) {
    ui::ComparisonRequest request{
        QStringLiteral("Load file to Sondrelix"),
        QStringLiteral("intro"),
        {},
        true,
        ui::LoadWays{QStringLiteral("Write the 3 changed records (about 4 s)"),
                     QStringLiteral("Write the whole file (about 2 min)"), false}};
    ui::CompareDialog dialog(request);
    auto* changed = dialog.findChild<QRadioButton*>(QStringLiteral("ChangedOnlyRadio"));
    auto* whole = dialog.findChild<QRadioButton*>(QStringLiteral("WholeFileRadio"));
    ASSERT_NE(changed, nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(changed->text(), "Write the 3 changed records (about 4 s)");
    EXPECT_EQ(whole->text(), "Write the whole file (about 2 min)");
    EXPECT_TRUE(whole->isChecked());
    changed->click();
    dialog.findChild<QPushButton*>(QStringLiteral("LoadButton"))->click();
    EXPECT_EQ(dialog.Answer().choice, Choice::kLoad);
    EXPECT_TRUE(dialog.Answer().changedOnly);

    // Cancel stays what Enter does, whichever way is chosen.
    request.ways->changedOnlyFirst = true;
    ui::CompareDialog again(request);
    EXPECT_TRUE(again.findChild<QRadioButton*>(QStringLiteral("ChangedOnlyRadio"))->isChecked());
    EXPECT_TRUE(again.findChild<QPushButton*>(QStringLiteral("CancelButton"))->isDefault());

    // A plain comparison offers no way of loading.
    request.beforeLoad = false;
    ui::CompareDialog plain(request);
    EXPECT_EQ(plain.findChild<QRadioButton*>(), nullptr);
}

}  // namespace
}  // namespace tvx
