// "Calibrate by filling..." against the in-process simulator's filling model on the virtual clock:
// points taken only on a settled surface, kept through a lost link and a closed program, and the
// table written exactly as taken.
#include "ui/filling/filling_window.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

#include "data/block_table.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "edit/filling_points_file.h"
#include "link/data_manager_thread.h"
#include "records/records_store.h"
#include "sim/filling_model.h"
#include "ui/filling/filling_launcher.h"
#include "window_fixture.h"

namespace tvx::test {
namespace {

constexpr double kStepLitres = 200.0;

class FillingWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        sim::SimConfig config;
        config.filling = sim::FillingConfig{};
        AddController(0, config);
        Start();
    }
    void Start() {
        StartWindow();
        WaitOnline();
        ReadAll();
        ShowPage("Compartment 1");
    }
    sim::SimController& Sim() { return *controllers_.front(); }

    ui::FillingWindow& Open() {
        Find<QPushButton>("CalibrateByFilling")->click();
        ui::FillingWindow* w = form_->Filling()->Window();
        EXPECT_NE(w, nullptr) << ShownMessages();
        return *w;
    }
    ui::FillingWindow& Window() { return *form_->Filling()->Window(); }
    template <typename T>
    T* In(const char* name) {
        T* found = Window().findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) ADD_FAILURE() << "no control named " << name;
        return found;
    }
    SettlingState Surface() { return Window().Session().Settling(clock_.NowMs()); }
    // The window's own look at the readings, as often as the event loop turns.
    bool TickUntil(const std::function<bool()>& done) {
        return WaitUntil([&] {
            Window().Tick();
            return done();
        });
    }
    // Settled at a level clearly above the last point's: the liquid let in has come to rest.
    bool WaitSettledAboveLastPoint() {
        const auto& points = Window().Session().Points();
        const double last = points.empty() ? -1e9 : points.back().levelMm;
        return TickUntil([&] {
            const SettlingState s = Surface();
            return s.settled && s.levelMm > last + 1.0;
        });
    }
    void Fill(double litres) { ASSERT_TRUE(Sim().AddFilling(litres, clock_.NowMs())); }
    std::size_t Points() { return Window().Session().Points().size(); }
    void Take() { In<QPushButton>("FillingTake")->click(); }
    // One step: let the liquid in; a Take while the surface still moves takes nothing; once it
    // has settled the point is taken.
    void Step() {
        const std::size_t before = Points();
        Fill(kStepLitres);
        ASSERT_TRUE(TickUntil([&] { return Surface().fresh && !Surface().settled; }));
        Take();
        EXPECT_EQ(Points(), before) << "taken while the surface moved";
        EXPECT_TRUE(In<QLabel>("FillingMessage")->text().startsWith(QStringLiteral("Not taken")));
        ASSERT_TRUE(WaitSettledAboveLastPoint());
        Take();
        ASSERT_EQ(Points(), before + 1) << In<QLabel>("FillingMessage")->text().toStdString();
    }
};

TEST_F(FillingWindowTest, TwentyStepsFollowTheShapeAndTheWriteLeavesExactlyThatTable) {
    Open();
    In<QCheckBox>("FillingFixedStep")->setChecked(true);
    In<QDoubleSpinBox>("FillingStep")->setValue(kStepLitres);
    ASSERT_TRUE(WaitSettledAboveLastPoint());
    Take();  // the empty compartment at 0 L
    ASSERT_EQ(Points(), 1u);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        Step();
        if (HasFatalFailure()) return;
    }
    const auto& points = Window().Session().Points();
    const sim::FillingShape shape;
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_DOUBLE_EQ(points[i].litres, kStepLitres * static_cast<double>(i));
        EXPECT_NEAR(points[i].levelMm, sim::ShapeLevelMm(shape, points[i].litres), 1.0) << i;
    }
    EXPECT_EQ(In<QTableWidget>("FillingPoints")->rowCount(), 21);

    // The table goes through the comparison, the as-found copy, the clear, the rows, the sort
    // and the read-back, and is then verified.
    const FillingSession::Table table = Window().Session().Result();
    dialogs_.AnswerComparison(ui::ComparisonAnswer(ui::ComparisonAnswer::Choice::kLoad));
    In<QPushButton>("FillingFinish")->click();
    ASSERT_EQ(dialogs_.Comparisons().size(), 1u);
    EXPECT_EQ(dialogs_.Comparisons()[0].rows.size(),
              std::max<std::size_t>(
                  21, static_cast<std::size_t>(Sim().RowsInUse(block::kLevelTable, '1'))));
    ASSERT_TRUE(
        TickUntil([&] { return Window().Writing() != ui::FillingWindow::WriteState::kWriting; }));
    EXPECT_EQ(Window().Writing(), ui::FillingWindow::WriteState::kVerified) << ShownMessages();
    ASSERT_EQ(Sim().RowsInUse(block::kLevelTable, '1'), 21);
    for (int row = 1; row <= 21; ++row) {
        const auto& cells = table.rows[static_cast<std::size_t>(row - 1)];
        EXPECT_NEAR(Sim().ElementReal(id::kLevelTable, '1', 1, row).value_or(-1),
                    *ParseReal(cells[0]), 0.01)
            << row;
        EXPECT_NEAR(Sim().ElementReal(id::kLevelTable, '1', 2, row).value_or(-1),
                    *ParseReal(cells[1]), 0.01)
            << row;
    }
    EXPECT_FALSE(
        std::filesystem::is_empty(std::filesystem::path(DataFolder().toStdString()) / "backups"))
        << "the as-found copy is kept before the write";
    EXPECT_FALSE(std::filesystem::exists(Window().Session().Path()))
        << "a calibration written is not offered again";

    // The vehicle record names the table written, as an array editor's write.
    records::RecordsStore store(DataFolder().toStdString());
    ASSERT_TRUE(store.Open().ok);
    std::vector<records::Visit> visits;
    std::vector<records::StoredEvent> events;
    const auto tableWrite = [&events] {
        return std::find_if(events.begin(), events.end(), [](const auto& e) {
            return e.subject == "compartment 1: level-volume table";
        });
    };
    // The filling window sees the transfers end on its own tick; the record is kept once the
    // main window has taken the thread's notice of that end, which may come a moment later.
    WaitUntil([&] {
        visits = store.Visits({});
        events =
            visits.empty() ? std::vector<records::StoredEvent>{} : store.Events(visits.front().id);
        return tableWrite() != events.end();
    });
    ASSERT_EQ(visits.size(), 1u);
    const auto write = tableWrite();
    ASSERT_NE(write, events.end());
    EXPECT_EQ(write->kind, "array");
    EXPECT_EQ(write->outcome, records::Outcome::kTaken);
    // One change a row, its cells joined by a TAB, each taken.
    ASSERT_FALSE(write->changes.empty());
    for (const records::Change& change : write->changes)
        EXPECT_EQ(change.outcome, records::Outcome::kTaken) << change.element;
    EXPECT_EQ(write->changes.back().after.substr(0, write->changes.back().after.find('\t')),
              Trim(table.rows.back()[0]));
}

TEST_F(FillingWindowTest, ALinkLostBetweenTwoPointsKeepsThePointsAndPollingResumes) {
    Open();
    ASSERT_TRUE(WaitSettledAboveLastPoint());
    Take();
    ASSERT_EQ(Points(), 1u);
    simPorts_.SetPlugged(Device(0), false);
    Fill(kStepLitres);
    In<QDoubleSpinBox>("FillingTotal")->setValue(kStepLitres);
    ASSERT_TRUE(TickUntil([&] { return !Surface().fresh; }));
    Take();
    EXPECT_EQ(Points(), 1u) << "no point without readings";
    EXPECT_EQ(LoadFillingRecord(Window().Session().Path()).record.points.size(), 1u);
    simPorts_.SetPlugged(Device(0), true);
    ASSERT_TRUE(WaitSettledAboveLastPoint()) << ShownMessages();
    Take();
    EXPECT_EQ(Points(), 2u) << In<QLabel>("FillingMessage")->text().toStdString();
}

TEST_F(FillingWindowTest, ACalibrationLeftOpenIsOfferedAtTheNextStartAndGoesOn) {
    Open();
    ASSERT_TRUE(WaitSettledAboveLastPoint());
    Take();
    Fill(kStepLitres);
    ASSERT_TRUE(WaitSettledAboveLastPoint());
    In<QDoubleSpinBox>("FillingTotal")->setValue(kStepLitres);
    Take();
    ASSERT_EQ(Points(), 2u);
    CloseWindow();
    form_.reset();

    dialogs_.AnswerNext(true);
    Start();
    ASSERT_TRUE(WaitUntil([this] { return form_->Filling()->Window() != nullptr; }))
        << dialogs_.Questions().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        dialogs_.Questions().back().contains(QStringLiteral("left unfinished with 2 points")))
        << dialogs_.Questions().back().toStdString();
    EXPECT_EQ(Points(), 2u);
    Fill(kStepLitres);
    ASSERT_TRUE(WaitSettledAboveLastPoint());
    In<QDoubleSpinBox>("FillingTotal")->setValue(2 * kStepLitres);
    Take();
    EXPECT_EQ(Points(), 3u);
}

}  // namespace
}  // namespace tvx::test
