// Live readings and the history log against the simulated controller: the check boxes and the
// readings they have polled, the result labels following the poll, and the log shown, saved and
// erased.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <set>

#include "data/block_table.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "link/frame.h"
#include "request_log.h"
#include "sim/line_faults.h"
#include "ui/application_title.h"
#include "window_fixture.h"

namespace tvx::test {
namespace {

// Compartment readings the catalogue has no name for elsewhere.
constexpr std::uint8_t kFiducialTicks = 24;
constexpr std::uint8_t kRawLevel = 32;

class WindowLive : public WindowTest {
  protected:
    void SetUp() override { log_ = &StartReadWithRequestLog(); }

    sim::SimController& Sim() { return *controllers_.front(); }
    void Click(const char* button) { Find<QAbstractButton>(button)->click(); }

    int BlockOf(std::uint8_t identifier) {
        return form_->Connection().Thread()->WithCatalogue(
            [identifier](ElementHead& h) { return h.Find(identifier, '1')->Block(); });
    }
    // Queries of compartment 1's live reading blocks since request `from` (the volume block
    // left out: every link check probes it).
    std::set<int> PolledSince(std::size_t from) {
        std::set<int> live;
        for (std::uint8_t reading :
             {id::kProductTemperatureRef1, id::kProductTemperatureRef2, id::kProductTemperature,
              id::kCorrectedVolume, kFiducialTicks, kRawLevel}) {
            live.insert(BlockOf(reading));
        }
        std::set<int> polled;
        for (const RequestLog::Seen& r : log_->Since(from)) {
            if (r.command == frame::kQuery && r.compartment == '1' && live.count(r.block))
                polled.insert(r.block);
        }
        return polled;
    }
    // Waits until `requests` more have reached the controller.
    void LetRequestsPass(std::size_t requests) {
        const std::size_t until = log_->Size() + requests;
        ASSERT_TRUE(WaitUntil([&] { return log_->Size() >= until; }));
    }

    RequestLog* log_ = nullptr;
};

// The boxes clicked on compartment 1's page, one after the other, what stays checked, and the
// readings then polled, one request per block.
struct LiveCase {
    const char* name;
    std::vector<const char*> clicks;
    std::vector<const char*> checked;
    std::vector<std::uint8_t> polled;
};

void PrintTo(const LiveCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kLiveBoxes[] = {
    "LevelCheckBox",          "CompensatedLevelCheckBox", "FidCheckBox",         "RawCheckBox",
    "ProdTempActualCheckBox", "ProdTemp0CheckBox",        "ProdTemp546CheckBox",
};

class WindowLiveBoxes : public WindowLive, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(WindowLiveBoxes, CheckedBoxesRuleOutTheirRivalsAndArePolledAlone) {
    const LiveCase& c = GetParam();
    ShowPage("Compartment 1");
    for (const char* box : c.clicks) {
        ASSERT_TRUE(Find<QCheckBox>(box)->isEnabled()) << box;
        Click(box);
    }
    for (const char* box : kLiveBoxes) {
        const bool wanted = std::find_if(c.checked.begin(), c.checked.end(), [box](const char* b) {
                                return std::string_view(b) == box;
                            }) != c.checked.end();
        EXPECT_EQ(Find<QCheckBox>(box)->isChecked(), wanted) << box;
    }
    // The poll list of before may still be at its last exchange: looked at from a few requests on.
    LetRequestsPass(4);
    const std::size_t from = log_->Size();
    LetRequestsPass(12);
    std::set<int> expected;
    for (std::uint8_t reading : c.polled) expected.insert(BlockOf(reading));
    EXPECT_EQ(PolledSince(from), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Exclusions, WindowLiveBoxes,
    ::testing::Values(LiveCase{"RawUnchecksLevel",
                               {"LevelCheckBox", "RawCheckBox"},
                               {"RawCheckBox"},
                               {kRawLevel}},
                      LiveCase{"FiducialAndRawRunTogether",
                               {"FidCheckBox", "RawCheckBox"},
                               {"FidCheckBox", "RawCheckBox"},
                               {kFiducialTicks, kRawLevel}},
                      LiveCase{"OneProductTemperatureAtATime",
                               {"ProdTemp0CheckBox", "ProdTemp546CheckBox"},
                               {"ProdTemp546CheckBox"},
                               {id::kProductTemperatureRef2}},
                      LiveCase{"NoBoxNoPolling", {"RawCheckBox", "RawCheckBox"}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Raw level and sensor temperature come in one block, polled through one element; the timer
// copies both into their labels, and the level moves on with every answer.
TEST_F(WindowLive, ResultLabelsFollowThePoll) {
    ShowPage("Compartment 1");
    Click("RawCheckBox");
    auto* raw = Find<QLabel>("RawResult");
    auto* sensor = Find<QLabel>("SensorTempResult");
    ASSERT_TRUE(WaitUntil([&] { return !raw->text().isEmpty() && !sensor->text().isEmpty(); }));
    const QString first = raw->text();
    EXPECT_TRUE(WaitUntil([&] { return raw->text() != first; }));

    Click("RawCheckBox");
    EXPECT_TRUE(WaitUntil([&] { return raw->text().isEmpty() && sensor->text().isEmpty(); }));
}

// A reading left on screen when the link drops is greyed and dated, not shown as the level now.
TEST_F(WindowLive, ReadingsGoStaleWhenTheLinkDrops) {
    ShowPage("Compartment 1");
    Click("RawCheckBox");
    auto* raw = Find<QLabel>("RawResult");
    ASSERT_TRUE(WaitUntil([&] { return !raw->text().isEmpty(); }));
    EXPECT_TRUE(raw->isEnabled());
    Sim().AddFaultMode(std::make_unique<sim::LoseRequests>(1.0));
    ASSERT_TRUE(WaitUntil([&] { return !form_->Connection().Online(); }));
    EXPECT_FALSE(raw->text().isEmpty());
    EXPECT_FALSE(raw->isEnabled());
    // Dated with the PC's time of the last reading.
    const auto* when = Find<QLabel>("LastReadingResult");
    EXPECT_EQ(when->text(), "Last reading 09:05:07");
    // The whole text is seen, inside its group.
    EXPECT_GE(when->x(), 0);
    EXPECT_LE(when->fontMetrics().horizontalAdvance(when->text()), when->width());
    EXPECT_LE(when->geometry().right(), when->parentWidget()->width());
}

// Coming back to the page tabs from another control of the window sets the page on screen up
// again, so its poll runs for its own compartment whatever moved the thread's in the meantime.
TEST_F(WindowLive, EnteringThePageTabsSetsThePageUpAgain) {
    ShowPage("Compartment 1");
    auto* outside = new QLineEdit(Find<QWidget>("ClientArea"));
    outside->show();
    QApplication::setActiveWindow(form_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    DataManagerThread& thread = *form_->Connection().Thread();
    outside->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return outside->hasFocus(); }));
    thread.SetCurrentCompartment(0);

    Find<QWidget>("ConversionFactorEdit")->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return Find<QWidget>("ConversionFactorEdit")->hasFocus(); }));
    EXPECT_EQ(thread.CurrentCompartment(), '1');

    // Focus moving within the tabs is no entering.
    thread.SetCurrentCompartment(0);
    Find<QWidget>("WindowEdit")->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return Find<QWidget>("WindowEdit")->hasFocus(); }));
    EXPECT_EQ(thread.CurrentCompartment(), 0);
}

// The log's lines in the memo, saved byte for byte (over a longer file that was there), and
// erased only when the technician says so.
TEST_F(WindowLive, HistoryIsShownSavedAndErased) {
    ShowPage("K.O.R.T.");
    Click("HistoryRefresh");
    Settle();
    QStringList expected;
    const int entries = Sim().RowsInUse(block::kHistory, 0);
    ASSERT_GE(entries, 4) << "a log the memo fill can tell from an empty one";
    for (int i = 1; i <= entries; ++i) {
        const std::string entry = Trim(Sim().ElementText(id::kHistory, 0, 1, i));
        if (!entry.empty()) expected.push_back(QString::fromLatin1(entry.c_str()));
    }
    auto* memo = Find<QPlainTextEdit>("HistoryMemo");
    EXPECT_EQ(memo->toPlainText(), expected.join(QLatin1Char('\n')));

    const QString path = folder_.filePath(QStringLiteral("log.his"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(20000, 'x'));
    }
    dialogs_.ChooseFile(path);
    Click("HistorySave");
    ASSERT_FALSE(dialogs_.FileDialogs().empty());
    EXPECT_TRUE(dialogs_.FileDialogs().back().suggestedName.startsWith(QStringLiteral("History ")));
    EXPECT_TRUE(
        dialogs_.FileDialogs().back().suggestedName.endsWith(QStringLiteral(" 2027-03-03.his")))
        << dialogs_.FileDialogs().back().suggestedName.toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), (expected.join(QStringLiteral("\r\n")) + "\r\n").toLatin1());
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();

    // A file that cannot be written is told in the application's standard error box.
    dialogs_.ChooseFile(folder_.filePath(QStringLiteral("no such folder/log.his")));
    Click("HistorySave");
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages()[0].icon, ui::Dialogs::Icon::kError);
    EXPECT_EQ(dialogs_.Messages()[0].caption, ui::kApplicationTitle);
    EXPECT_FALSE(dialogs_.Messages()[0].text.isEmpty());
    EXPECT_EQ(memo->toPlainText(), expected.join(QLatin1Char('\n')));
    dialogs_.ClearMessages();

    // A copy is offered first; declined, and then the erase itself is declined too.
    std::size_t before = log_->Size();
    dialogs_.ReplyNext(ui::Dialogs::Reply::kNo);
    dialogs_.AnswerNext(false);
    Click("HistoryReset");
    Settle();
    ASSERT_GE(dialogs_.Questions().size(), 2);
    EXPECT_EQ(dialogs_.Questions()[dialogs_.Questions().size() - 2],
              QStringLiteral("Confirmation: Save the history log to a file before it is erased?"));
    EXPECT_EQ(dialogs_.Questions().back(),
              QStringLiteral("Confirmation: Are you sure you wish to erase the history log?"));
    EXPECT_FALSE(InOrder(log_->Since(before), {{frame::kSet, block::kEraseHistory}}));
    EXPECT_EQ(Sim().RowsInUse(block::kHistory, 0), entries);

    // The copy taken: written where the technician chose before anything is erased.
    const QString copy = folder_.filePath(QStringLiteral("before erasing.his"));
    before = log_->Size();
    dialogs_.ReplyNext(ui::Dialogs::Reply::kYes);
    dialogs_.ChooseFile(copy);
    dialogs_.AnswerNext(true);
    Click("HistoryReset");
    Settle();
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), (expected.join(QStringLiteral("\r\n")) + "\r\n").toLatin1());
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join('\n').toStdString();
    EXPECT_TRUE(InOrder(log_->Since(before),
                        {{frame::kSet, block::kEraseHistory}, {frame::kQuery, block::kHistory}}));
    EXPECT_EQ(Sim().RowsInUse(block::kHistory, 0), 0);
    EXPECT_TRUE(memo->toPlainText().isEmpty()) << "an erased log stays on screen";
}

}  // namespace
}  // namespace tvx::test
