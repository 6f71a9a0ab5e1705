// The View menu's pictures against a simulated controller: the calibration curves with their
// marked rows, the live trend over the host's clock and the link monitor with its trace.
#include <QAccessible>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QTabBar>
#include <QValueAxis>
#include <algorithm>

#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "link/frame_trace.h"
#include "ui/arrays/array_table_model.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "ui/views/curves_window.h"
#include "ui/views/link_monitor_window.h"
#include "ui/views/live_trend_window.h"
#include "ui/views/page_curve.h"
#include "ui/views/trace_table_model.h"
#include "window_fixture.h"

namespace tvx {
namespace {

class ViewsTest : public test::WindowTest {
  protected:
    // The views need data read, so this brings a controller with two compartments on port 0 to a
    // finished read.
    void StartRead() {
        sim::SimConfig config;
        config.compartments = 2;
        controller_ = &AddController(0, config);
        StartWindow();
        WaitOnline();
        ReadAll();
    }
    // Picks the tab by its caption; if no tab has it, the ASSERT fails on the tab left current.
    void ShowTab(const QString& caption) {
        QTabBar* bar = form_->Screen().Area().TabControl1()->TabBar();
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == caption) bar->setCurrentIndex(i);
        }
        ASSERT_EQ(bar->tabText(bar->currentIndex()), caption);
    }
    // Runs `f` on the catalogue the connection thread holds, through WithCatalogue.
    void Catalogue(const std::function<void(ElementHead&)>& f) {
        form_->Connection().Thread()->WithCatalogue([&f](ElementHead& h) { f(h); });
    }
    // The level table of compartment 1 from the given (level, volume) rows.
    void SetLevelTable(const std::vector<std::pair<double, double>>& rows) {
        // Row 0 of column 0 holds the row count, and data rows start at 1. Column 1 holds the
        // level and column 2 the volume, so {100, 400} becomes row 2 with level 100 and volume
        // 400.
        Catalogue([&](ElementHead& h) {
            StoreUnsigned(*h.Find(id::kLevelTable, '1', 0, 0), static_cast<int>(rows.size()));
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const int row = static_cast<int>(i) + 1;
                StoreReal(*h.Find(id::kLevelTable, '1', 1, row), rows[i].first);
                StoreReal(*h.Find(id::kLevelTable, '1', 2, row), rows[i].second);
            }
        });
    }
    // The chart's series by name, with the number of points of each.
    static std::map<QString, qsizetype> SeriesOf(const QChartView* view) {
        // Every series is read as a QXYSeries for its point count. Series are keyed by name, so
        // two with one name would share an entry.
        std::map<QString, qsizetype> out;
        for (QAbstractSeries* s : view->chart()->series())
            out[s->name()] = static_cast<QXYSeries*>(s)->count();
        return out;
    }

    // StartRead sets it; tests that do not call StartRead leave it null.
    sim::SimController* controller_ = nullptr;
};

// The calibration and trend views need a read first, while the link monitor is enabled from the
// start.
TEST_F(ViewsTest, ViewMenuStandsBeforeHelpAndOpensOnceDataIsRead) {
    sim::SimConfig config;
    config.compartments = 1;
    AddController(0, config);
    StartWindow();
    QStringList menus;
    for (QAction* a : form_->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Connection", "&Sondrelix Data", "&View", "&Help"}));
    EXPECT_FALSE(Action("CalibrationCurves")->isEnabled());
    EXPECT_FALSE(Action("LiveTrend")->isEnabled());
    EXPECT_TRUE(Action("LinkMonitor")->isEnabled()) << "the line's health matters before a read";
    WaitOnline();
    ReadAll();
    EXPECT_TRUE(Action("CalibrationCurves")->isEnabled());
    EXPECT_TRUE(Action("LiveTrend")->isEnabled());
}

TEST_F(ViewsTest, CurvesMarkRowsOutOfOrderAndDrawEditsApart) {
    StartRead();
    // Row 3's volume, 380, is below row 2's 400. That is the only fall, so one fault and a
    // one-point "Out of order" series.
    SetLevelTable({{0, 0}, {100, 400}, {200, 380}, {300, 900}, {400, 1200}});
    ShowTab(QStringLiteral("Compartment 1"));
    form_->Screen()
        .Area()
        .TabControl1()
        ->findChild<ui::TabControl*>(QStringLiteral("TabControl2"))
        ->TabBar()
        ->setCurrentIndex(1);  // the grid shows the level table

    Action("CalibrationCurves")->trigger();
    ui::CurvesWindow* curves = form_->Views().Curves();
    ASSERT_NE(curves, nullptr);
    EXPECT_TRUE(curves->isVisible());
    EXPECT_EQ(curves->Compartment(), '1');
    const auto* level = curves->findChild<QChartView*>(QStringLiteral("LevelVolumeChart"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(SeriesOf(level),
              (std::map<QString, qsizetype>{{"As applied", 5}, {"Out of order", 1}}));
    auto* faults = curves->findChild<QListWidget*>(QStringLiteral("LevelVolumeFaults"));
    ASSERT_EQ(faults->count(), 1);
    EXPECT_EQ(faults->item(0)->text(), QStringLiteral("Row 3's volume is below row 2's"));

    // The controller's row 4 changes while the grid still shows the old one: the grid's text is
    // an edit not yet applied, and the curve is drawn from the grid.
    Catalogue([](ElementHead& h) { StoreReal(*h.Find(id::kLevelTable, '1', 2, 4), 950); });
    // The curve is redrawn from the catalogue and the grid as they stand now. Row 4 differs (950
    // against the grid's 900), so it is the one edited row.
    curves->ShowCompartment('1');
    EXPECT_EQ(curves->LevelCurve().editedRows, std::vector<int>{4});
    EXPECT_EQ(
        SeriesOf(level),
        (std::map<QString, qsizetype>{
            {"As applied", 5}, {"On the page", 5}, {"Not yet applied", 1}, {"Out of order", 1}}));
    // Index 3 is row 4, since the point vectors start from row 1 at index 0.
    EXPECT_DOUBLE_EQ(curves->LevelCurve().page[3].y, 900);
    EXPECT_DOUBLE_EQ(curves->LevelCurve().applied[3].y, 950);

    const QString png = folder_.filePath("curves.png");
    // The scripted dialogs answer the save dialog with this path.
    dialogs_.ChooseFile(png);
    curves->findChild<QPushButton*>(QStringLiteral("CurvesSave"))->click();
    QFile saved(png);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The first eight bytes are the PNG file signature.
    EXPECT_EQ(saved.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(ViewsTest, LiveTrendKeepsTenMinutesOfThePolledReadings) {
    StartRead();
    ShowTab(QStringLiteral("Compartment 2"));
    // Checking the level box polls the volume, which the trend draws. The product temperature
    // stays unpolled and gets no points.
    auto* level = Find<QCheckBox>("LevelCheckBox");
    level->setChecked(true);
    Action("LiveTrend")->trigger();
    ui::LiveTrendWindow* trend = form_->Views().LiveTrend();
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->Compartment(), '2');
    const qsizetype first = trend->Series(id::kVolume)->count();
    EXPECT_EQ(trend->Series(id::kProductTemperature)->count(), 0) << "not polled";

    for (int s = 0; s < 5; ++s) {
        // The controller sends the volume as text.
        Catalogue([s](ElementHead& h) {
            StoreText(*h.Find(id::kVolume, '2'), std::to_string(1000 + s));
        });
        // The trend reads the host clock from the fixture, which the test moves by hand one minute
        // per sample.
        hostNow_ = hostNow_.addSecs(60);
        trend->Sample();
    }
    EXPECT_EQ(trend->Series(id::kVolume)->count(), first + 5);
    EXPECT_DOUBLE_EQ(trend->Series(id::kVolume)->points().back().y(), 1004);
    EXPECT_EQ(trend->Series(id::kVolume)->points().back().x(),
              static_cast<qreal>(hostNow_.toMSecsSinceEpoch()));

    // Eight minutes on, the first points are older than ten minutes.
    hostNow_ = hostNow_.addSecs(8 * 60);
    trend->Sample();
    // The samples sit at minutes 1 to 5 after the start, and now it is minute 13. The points from
    // minutes 3, 4 and 5 and the new one remain, so a point exactly ten minutes old is kept.
    EXPECT_EQ(trend->Series(id::kVolume)->count(), 4);

    level->setChecked(false);
    hostNow_ = hostNow_.addSecs(60);
    trend->Sample();
    // At minute 14 the minute 3 point drops out, and no new point comes, leaving minutes 4, 5 and
    // 13.
    EXPECT_EQ(trend->Series(id::kVolume)->count(), 3) << "a reading not polled is not sampled";

    ShowTab(QStringLiteral("Compartment 1"));
    trend->Sample();
    EXPECT_EQ(trend->Compartment(), '1');
    EXPECT_EQ(trend->Series(id::kVolume)->count(), 0) << "another compartment starts afresh";
}

// Each axis says what is drawn on it, the raw level has its own line, and the legend names the
// lines drawn and nothing else.
TEST_F(ViewsTest, LiveTrendNamesWhatItDraws) {
    // The raw box polls element 32 and element 33 on compartment 2, and their lines share the
    // raw-level axis.
    StartRead();
    ShowTab(QStringLiteral("Compartment 2"));
    Find<QCheckBox>("RawCheckBox")->setChecked(true);
    Action("LiveTrend")->trigger();
    ui::LiveTrendWindow* trend = form_->Views().LiveTrend();
    ASSERT_NE(trend, nullptr);
    Catalogue([](ElementHead& h) {
        StoreReal(*h.Find(32, '2'), 1234.5);  // the raw level
        StoreReal(*h.Find(33, '2'), 17.5);    // the sensor's temperature
    });
    trend->Sample();
    ASSERT_NE(trend->Series(32), nullptr) << "no raw level line";
    EXPECT_GT(trend->Series(32)->count(), 0);
    EXPECT_GT(trend->Series(33)->count(), 0);
    using Axis = ui::LiveTrendWindow::Axis;
    EXPECT_EQ(trend->AxisOf(Axis::kVolume)->titleText(), "Volume (L)");
    EXPECT_EQ(trend->AxisOf(Axis::kRawLevel)->titleText(), "Raw Level (mm)");
    EXPECT_TRUE(trend->AxisOf(Axis::kRawLevel)->isVisible());
    // The volume is not polled here, so its axis is hidden.
    EXPECT_FALSE(trend->AxisOf(Axis::kVolume)->isVisible()) << "nothing drawn on it";
    QStringList named;
    for (const QLegendMarker* m : trend->Chart()->legend()->markers())
        if (m->isVisible()) named << m->label();
    EXPECT_EQ(named, (QStringList{QStringLiteral("Raw Level (mm)"),
                                  QStringLiteral("Sensor Temperature (°C)")}));
}

TEST_F(ViewsTest, LinkMonitorShowsTheCountersAndSavesTheTrace) {
    StartRead();
    Action("LinkMonitor")->trigger();
    ui::LinkMonitorWindow* monitor = form_->Views().LinkMonitor();
    ASSERT_NE(monitor, nullptr);
    // Refresh reads the counters and the trace now, instead of waiting for the window's own
    // update.
    monitor->Refresh();
    // The read went by frame by frame: the trace holds the newest of them, the counters all.
    const std::size_t rows = monitor->Trace().Frames().size();
    EXPECT_GT(rows, 100u);
    // The trace is bounded by kCapacity and keeps the newest frames, while the counters count
    // every frame.
    EXPECT_LE(rows, FrameTrace::kCapacity);
    const qulonglong frames = Find<QLabel>("MonitorFrames")->text().toULongLong();
    EXPECT_GE(frames, rows / 2) << "about one answer for each request";
    // The thread's counter may have moved on since Refresh, so it is at least the number shown.
    EXPECT_GE(form_->Connection().Thread()->Counters().framesAccepted.load(), frames);
    // A counter reads out as the number it shows, its caption as what labels it.
    auto* counter = Find<QLabel>("MonitorFrames");
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(counter);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), counter->text());
    // The caption reaches the reader as a Label relation, not as the counter's name.
    const auto labels = read->relations(QAccessible::Label);
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const auto& r) {
        auto* caption = qobject_cast<QLabel*>(r.first->object());
        return caption != nullptr && caption->text().startsWith(QStringLiteral("Frames"));
    }));
    const QString path = folder_.filePath("trace.txt");
    dialogs_.ChooseFile(path);
    monitor->findChild<QPushButton*>(QStringLiteral("MonitorSave"))->click();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = saved.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    // Each line ends in "\r" because lines end in CR LF and the split is on "\n" alone.
    EXPECT_EQ(lines[0], "time\tdirection\tcommand\tblock\tcompartment\tlength\tcheck\r");
    // Times are the host's time of day, to the millisecond.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\t"))
                    .match(QString::fromLatin1(lines[1]))
                    .hasMatch())
        << lines[1].toStdString();
    // Any first row is either a request sent or an answer received.
    EXPECT_TRUE(lines[1].contains("\tsent\tQ\t") || lines[1].contains("\treceived\tR\t"))
        << lines[1].toStdString();
}

// The question before an Apply writes a table out of order: No writes nothing, a table in order
// is not asked about.
TEST(TableOrderQuestion, IsAskedOnlyForATableOutOfOrder) {
    // A catalogue built without a controller or a window, filled by hand with four rows. Row 3's
    // volume of 380 is below row 2's 400.
    auto head = BuildCatalogue();
    const double volumes[] = {0, 400, 380, 900};
    StoreUnsigned(*head->Find(id::kLevelTable, '1', 0, 0), 4);
    for (int row = 1; row <= 4; ++row) {
        StoreReal(*head->Find(id::kLevelTable, '1', 1, row), 100.0 * row);
        StoreReal(*head->Find(id::kLevelTable, '1', 2, row), volumes[row - 1]);
    }
    ui::ArrayTableModel grid(2);
    ASSERT_TRUE(grid.FillCompartmentTable(*head, id::kLevelTable, '1'));
    test::ScriptedDialogs dialogs;
    dialogs.AnswerNext(false);
    // A No answer makes ConfirmTableOrder return false; the caller writes nothing.
    EXPECT_FALSE(ui::ConfirmTableOrder(grid, dialogs, nullptr));
    dialogs.AnswerNext(true);
    EXPECT_TRUE(ui::ConfirmTableOrder(grid, dialogs, nullptr));
    // Both calls asked the same question once each.
    EXPECT_EQ(dialogs.Questions(),
              QStringList(2, QStringLiteral(
                                 "Confirmation: Row 3's volume is below row 2's: apply anyway?")));

    // At 450 the volumes rise on every row, so the table is in order.
    StoreReal(*head->Find(id::kLevelTable, '1', 2, 3), 450);
    ASSERT_TRUE(grid.FillCompartmentTable(*head, id::kLevelTable, '1'));
    EXPECT_TRUE(ui::ConfirmTableOrder(grid, dialogs, nullptr));
    // The table is in order, so the call returns true without asking, and the count of questions
    // stays at two.
    EXPECT_EQ(dialogs.Questions().size(), 2) << "a table in order is written without a question";
}

}  // namespace
}  // namespace tvx
