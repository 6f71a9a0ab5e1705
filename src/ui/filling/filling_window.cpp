/*
 * Runs one calibration by filling in a dialog. A timer ticks every kTickMs, passing any new raw
 * level of the compartment from the catalogue to the session, which judges whether the surface has
 * settled, and queueing the level poll again when readings stop. The buttons take, undo and
 * correct points through the session and redraw the list and the curve, with the controller's
 * current level table drawn beside them. Finish compares the result with the held table and queues
 * the replacement writes; the ticks then wait for the transfers to end and compare the table read
 * back with what was written, and only a matching read-back discards the saved points.
 */
#include "ui/filling/filling_window.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "data/curve_check.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "edit/filling_link.h"
#include "edit/table_cells.h"
#include "link/clock.h"
#include "link/data_manager_thread.h"
#include "link/write_receipt.h"
#include "ui/dialogs.h"
#include "ui/text.h"

namespace tvx::ui {

namespace {

// The most rows the session's result may keep; more points than this are thinned down to it.
constexpr std::size_t kTableRows = 200;

QString Number(double value, int decimals = 1) { return FromWire(FormatFixed(value, decimals)); }

// Milliseconds shown as seconds with one decimal: 2500 becomes 2.5.
QString Seconds(std::int64_t ms) { return Number(static_cast<double>(ms) / 1000.0); }

// Room above the highest value, so the curve's end does not sit on the frame.
void Fit(QValueAxis& axis, double high) {
    // A high value of zero (no points, no table) still gives a range of 0 to 1; otherwise 200
    // becomes 210 before the axis rounds to nice ticks.
    axis.setRange(0, high > 0 ? high * 1.05 : 1.0);
    axis.applyNiceNumbers();
}

// Cells are trimmed before the read-back comparison, so surrounding blanks in the held text do not
// count as a difference.
TableCells Trimmed(TableCells rows) {
    for (auto& row : rows)
        for (std::string& cell : row) cell = Trim(cell);
    return rows;
}

}  // namespace

FillingWindow::FillingWindow(FillingLink link, Dialogs& dialogs, FillingSession session,
                             bool resumed, QWidget* parent)
    : QDialog(parent), link_(std::move(link)), dialogs_(dialogs), session_(std::move(session)) {
    setObjectName(QStringLiteral("FillingWindow"));
    // Compartment() holds a digit character; subtracting '0' shows '3' as 3.
    setWindowTitle(
        QStringLiteral("Calibrate by filling - Compartment %1").arg(Compartment() - '0'));
    Build();
    ShowPoints();
    ShowNextTotal();
    if (resumed) {
        Tell(QStringLiteral("Resumed: the %1 points taken before are kept. Go on from the last.")
                 .arg(session_.Points().size()),
             false);
    } else {
        Tell(QStringLiteral("Start with the compartment empty: take the first point at 0 L, then "
                            "let in a metered volume, wait until the surface has settled and "
                            "take the next."),
             false);
    }
    // The timer is a child of the window, so it goes with it.
    timer_ = new QTimer(this);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &FillingWindow::Tick);
    timer_->start();
    // The first tick runs at once, so the state label and the first poll do not wait one interval.
    Tick();
}

FillingWindow::~FillingWindow() = default;

void FillingWindow::Build() {
    auto* layout = new QHBoxLayout(this);
    // A column of its own width, so that a longer message does not shift the list and the curve.
    auto* column = new QWidget(this);
    column->setFixedWidth(300);
    auto* left = new QVBoxLayout(column);
    left->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(column);

    const SettlingSettings& settings = session_.Settings();
    auto* subject = new QLabel(QStringLiteral("<b>Compartment %1 of vehicle %2</b>")
                                   .arg(Compartment() - '0')
                                   .arg(FromWire(session_.Subject().vehicleId).toHtmlEscaped()),
                               this);
    left->addWidget(subject);
    auto* rule = new QLabel(
        QStringLiteral("A point is taken once the raw level stays within %1 mm for %2 s.")
            .arg(Number(settings.toleranceMm), Seconds(settings.settleMs)),
        this);
    rule->setWordWrap(true);
    left->addWidget(rule);

    auto* surface = new QGroupBox(QStringLiteral("Surface"), this);
    auto* surfaceLayout = new QVBoxLayout(surface);
    levelNowLabel_ = new QLabel(surface);
    levelNowLabel_->setObjectName(QStringLiteral("FillingLevel"));
    settling_ = new QLabel(surface);
    settling_->setObjectName(QStringLiteral("FillingSettling"));
    settling_->setAlignment(Qt::AlignCenter);
    settling_->setAutoFillBackground(true);
    settling_->setMinimumHeight(28);
    QFont big = settling_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    settling_->setFont(big);
    spread_ = new QLabel(surface);
    spread_->setObjectName(QStringLiteral("FillingSpread"));
    stable_ = new QProgressBar(surface);
    stable_->setObjectName(QStringLiteral("FillingSteady"));
    stable_->setRange(0, 100);
    stable_->setTextVisible(false);
    stable_->setMaximumHeight(10);
    for (QWidget* w : {static_cast<QWidget*>(levelNowLabel_), static_cast<QWidget*>(settling_),
                       static_cast<QWidget*>(spread_), static_cast<QWidget*>(stable_)})
        surfaceLayout->addWidget(w);
    left->addWidget(surface);

    auto* next = new QGroupBox(QStringLiteral("Next point"), this);
    auto* form = new QFormLayout(next);
    total_ = new QDoubleSpinBox(next);
    total_->setObjectName(QStringLiteral("FillingTotal"));
    total_->setRange(0, 999999.9);
    total_->setDecimals(1);
    total_->setSuffix(QStringLiteral(" L"));
    auto* totalLabel = new QLabel(QStringLiteral("Metered &total:"), next);
    totalLabel->setBuddy(total_);
    form->addRow(totalLabel, total_);
    fixedStep_ = new QCheckBox(QStringLiteral("&Fixed step:"), next);
    fixedStep_->setObjectName(QStringLiteral("FillingFixedStep"));
    step_ = new QDoubleSpinBox(next);
    step_->setObjectName(QStringLiteral("FillingStep"));
    step_->setRange(0.1, 99999.9);
    step_->setDecimals(1);
    step_->setValue(100.0);
    step_->setSuffix(QStringLiteral(" L"));
    step_->setEnabled(false);
    form->addRow(fixedStep_, step_);
    left->addWidget(next);
    // Toggling the fixed step or changing its size recomputes the next total at once.
    connect(fixedStep_, &QCheckBox::toggled, this, [this] { ShowNextTotal(); });
    connect(step_, &QDoubleSpinBox::valueChanged, this, [this] { ShowNextTotal(); });

    auto button = [this](const char* name, const QString& text, void (FillingWindow::*click)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // No button becomes the dialog's default, so Enter in a spin box neither takes a point nor
        // writes the table.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, click);
        return b;
    };
    take_ = button("FillingTake", QStringLiteral("Ta&ke point"), &FillingWindow::TakeClick);
    undo_ = button("FillingUndo", QStringLiteral("&Undo last"), &FillingWindow::UndoClick);
    editVolume_ = button("FillingEditVolume", QStringLiteral("&Edit volume..."),
                         &FillingWindow::EditVolumeClick);
    pause_ = button("FillingPause", QStringLiteral("&Pause"), &FillingWindow::PauseClick);
    auto* buttons = new QGridLayout;
    buttons->addWidget(take_, 0, 0);
    buttons->addWidget(undo_, 0, 1);
    buttons->addWidget(editVolume_, 1, 0);
    buttons->addWidget(pause_, 1, 1);
    left->addLayout(buttons);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("FillingMessage"));
    message_->setWordWrap(true);
    message_->setMinimumHeight(64);
    message_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    left->addWidget(message_);
    left->addStretch();
    finish_ = button("FillingFinish", QStringLiteral("&Write table to Sondrelix..."),
                     &FillingWindow::FinishClick);
    left->addWidget(finish_);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("FillingClose"));
    close->setAutoDefault(false);
    // Close rejects the dialog, which emits finished like any other way of closing it.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    left->addWidget(close);

    points_ = new QTableWidget(0, 3, this);
    points_->setObjectName(QStringLiteral("FillingPoints"));
    points_->setHorizontalHeaderLabels(
        {QStringLiteral("#"), QStringLiteral("Volume (L)"), QStringLiteral("Level (mm)")});
    points_->verticalHeader()->setVisible(false);
    points_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    points_->setSelectionBehavior(QAbstractItemView::SelectRows);
    points_->setSelectionMode(QAbstractItemView::SingleSelection);
    points_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    points_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    points_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    points_->setMinimumWidth(240);
    layout->addWidget(points_);

    chart_ = new QChart;
    chart_->setObjectName(QStringLiteral("FillingCurve"));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    levelAxis_ = new QValueAxis;
    levelAxis_->setTitleText(QStringLiteral("Level (mm)"));
    levelAxis_->setLabelFormat(QStringLiteral("%.0f"));
    volumeAxis_ = new QValueAxis;
    volumeAxis_->setTitleText(QStringLiteral("Volume (L)"));
    volumeAxis_->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(levelAxis_, Qt::AlignBottom);
    chart_->addAxis(volumeAxis_, Qt::AlignLeft);
    // Every series shares the two axes: level along the bottom and volume up the side, so x is in
    // mm and y in litres.
    auto add = [this](QXYSeries* series) {
        chart_->addSeries(series);
        series->attachAxis(levelAxis_);
        series->attachAxis(volumeAxis_);
    };
    controller_ = new QLineSeries;
    controller_->setName(QStringLiteral("Sondrelix's table now"));
    controller_->setPen(QPen(Qt::gray, 1.5, Qt::DashLine));
    add(controller_);
    curve_ = new QLineSeries;
    curve_->setName(QStringLiteral("Points taken"));
    curve_->setPen(QPen(QColor(0, 90, 180), 2));
    add(curve_);
    marks_ = new QScatterSeries;
    marks_->setMarkerSize(7);
    marks_->setColor(QColor(0, 90, 180));
    add(marks_);
    // The marks repeat the curve's points, so their own legend entry is hidden.
    chart_->legend()->markers(marks_).front()->setVisible(false);
    auto* view = new QChartView(chart_, this);
    view->setObjectName(QStringLiteral("FillingChart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(420, 360);
    layout->addWidget(view, 1);
    resize(1120, 640);
}

void FillingWindow::Tick() {
    const std::int64_t now = link_.clock.NowMs();
    if (link_.thread.Ready()) {
        const std::uint8_t c = Compartment();
        // When no level comes back, the session gets no reading and lastReadingMs_ keeps its time,
        // which the repoll below measures from.
        const std::optional<double> level =
            link_.thread.WithCatalogue([c](ElementHead& head) { return TakeNewRawLevel(head, c); });
        if (level) {
            session_.Reading(now, *level);
            // levelNow_ keeps the last reading for the label even after readings stop.
            levelNow_ = level;
            lastReadingMs_ = now;
        }
        // The poll list is queued at the start and again when the readings stop: after a lost
        // link the main window sets up its page's lists once more.
        const std::int64_t quietSince = std::max(lastReadingMs_, polledMs_);
        if (writeState_ != WriteState::kWriting && (polledMs_ < 0 || now - quietSince > kRepollMs))
            Poll();
    }
    // CheckWrite runs on every tick, with or without a link, until it moves the state away from
    // writing.
    if (writeState_ == WriteState::kWriting) CheckWrite();
    ShowSettling();
}

void FillingWindow::Poll() {
    const std::uint8_t c = Compartment();
    Task poll =
        link_.thread.WithCatalogue([c](ElementHead& head) { return RawLevelPollTask(head, c); });
    // The time is stamped even when the task has no elements, so an empty poll is retried only
    // after kRepollMs, not on every tick.
    polledMs_ = link_.clock.NowMs();
    if (!poll.HasElements()) return;
    std::vector<Task> tasks;
    tasks.push_back(std::move(poll));
    link_.thread.QueueTasks(std::move(tasks));
}

void FillingWindow::ShowSettling() {
    const std::int64_t now = link_.clock.NowMs();
    const SettlingSettings& settings = session_.Settings();
    // The order of cases matters: Pause wins over stale readings, and no spread is shown until the
    // readings are fresh.
    const SettlingState s = session_.Settling(now);
    QString state, spread;
    QColor colour;
    if (session_.Paused()) {
        state = QStringLiteral("Paused");
        colour = QColor(220, 220, 220);
    } else if (!s.fresh) {
        state = link_.thread.Ready() ? QStringLiteral("Waiting for readings")
                                     : QStringLiteral("No link to the Sondrelix");
        colour = QColor(220, 220, 220);
    } else if (s.settled) {
        state = QStringLiteral("Settled");
        colour = QColor(150, 220, 150);
        spread = QStringLiteral("Spread %1 mm over the last %2 s")
                     .arg(Number(s.spreadMm), Seconds(settings.settleMs));
    } else {
        state = QStringLiteral("Settling...");
        colour = QColor(250, 200, 90);
        spread = QStringLiteral("Spread %1 mm; steady for %2 of %3 s")
                     .arg(Number(s.spreadMm), Seconds(std::min(s.stableMs, settings.settleMs)),
                          Seconds(settings.settleMs));
    }
    if (settling_->text() != state) settling_->setText(state);
    QPalette palette = settling_->palette();
    palette.setColor(QPalette::Window, colour);
    settling_->setPalette(palette);
    spread_->setText(spread);
    // The bar shows the steady time as a percentage, capped at 100: with settleMs 5000 and
    // stableMs 3000 it shows 60. A settleMs of zero or stale readings show 0, which also keeps the
    // division from running with a zero divisor.
    stable_->setValue(
        s.fresh && settings.settleMs > 0
            ? static_cast<int>(std::min(s.stableMs, settings.settleMs) * 100 / settings.settleMs)
            : 0);
    levelNowLabel_->setText(levelNow_ ? QStringLiteral("Raw level: %1 mm").arg(Number(*levelNow_))
                                      : QStringLiteral("Raw level: -"));
}

double FillingWindow::NextTotal() const {
    const auto& points = session_.Points();
    // With the fixed step on and a point taken, the next total is the last point's litres plus the
    // step: 300 L and a step of 100 L give 400 L. Otherwise it is the total typed in.
    if (fixedStep_->isChecked() && !points.empty()) return points.back().litres + step_->value();
    return total_->value();
}

void FillingWindow::ShowNextTotal() {
    const bool stepping = fixedStep_->isChecked() && !session_.Points().empty();
    step_->setEnabled(fixedStep_->isChecked());
    // While stepping, the total box only shows the computed value and cannot be typed into; before
    // the first point the total is still typed.
    total_->setEnabled(!stepping);
    // The box follows the computed value, so each point taken moves it on by one step.
    if (stepping) total_->setValue(NextTotal());
}

void FillingWindow::Tell(const QString& text, bool problem) {
    message_->setText(text);
    // An empty style sheet puts a message that is no problem back in the normal colour.
    message_->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QString());
}

void FillingWindow::TakeClick() {
    // The session decides whether the surface is settled and the total acceptable; a refusal comes
    // back as a reason text and nothing is redrawn.
    const double total = NextTotal();
    const FillingSession::Outcome taken = session_.Take(total, link_.clock.NowMs());
    if (!taken.ok) {
        Tell(QStringLiteral("Not taken: %1.").arg(FromWire(taken.why)), true);
        return;
    }
    const FillingPoint& p = session_.Points().back();
    Tell(QStringLiteral("Point %1 taken: %2 L at %3 mm.")
             .arg(session_.Points().size())
             .arg(Number(p.litres), Number(p.levelMm)),
         false);
    ShowPoints();
    ShowNextTotal();
}

void FillingWindow::UndoClick() {
    if (session_.Points().empty()) return;
    // The last point is copied before the undo removes it, so the message can still show its
    // values; its number is the new count plus one.
    const FillingPoint last = session_.Points().back();
    const FillingSession::Outcome undone = session_.UndoLast();
    if (!undone.ok) {
        Tell(QStringLiteral("Not undone: %1.").arg(FromWire(undone.why)), true);
        return;
    }
    Tell(QStringLiteral("Point %1 (%2 L at %3 mm) undone.")
             .arg(session_.Points().size() + 1)
             .arg(Number(last.litres), Number(last.levelMm)),
         false);
    ShowPoints();
    ShowNextTotal();
}

void FillingWindow::EditVolumeClick() {
    const int row = points_->currentRow();
    // currentRow is -1 when nothing is selected; a row past the session's points is refused too.
    if (row < 0 || row >= static_cast<int>(session_.Points().size())) {
        Tell(QStringLiteral("Choose the point to correct in the list first."), true);
        return;
    }
    const auto index = static_cast<std::size_t>(row);
    const QString text =
        dialogs_.AskText(this, QStringLiteral("Edit volume"),
                         QStringLiteral("Metered total of point %1 (L):").arg(row + 1),
                         Number(session_.Points()[index].litres));
    // An empty answer leaves the point unchanged without a message.
    if (text.isEmpty()) return;
    const std::optional<double> litres = ParseReal(ToWire(text.trimmed()));
    if (!litres) {
        Tell(QStringLiteral("Not changed: '%1' is not a number.").arg(text), true);
        return;
    }
    const FillingSession::Outcome edited = session_.EditVolume(index, *litres);
    if (!edited.ok) {
        Tell(QStringLiteral("Not changed: %1.").arg(FromWire(edited.why)), true);
        return;
    }
    Tell(QStringLiteral("Point %1 now %2 L.").arg(row + 1).arg(Number(*litres)), false);
    ShowPoints();
    // ShowPoints rebuilds every row, so the edited row is selected again for further corrections.
    points_->selectRow(row);
    ShowNextTotal();
}

void FillingWindow::PauseClick() {
    if (session_.Paused()) {
        session_.Resume();
        pause_->setText(QStringLiteral("&Pause"));
        Tell(QStringLiteral("Resumed: the surface is watched afresh."), false);
    } else {
        session_.Pause();
        pause_->setText(QStringLiteral("&Resume"));
        Tell(QStringLiteral("Paused: no point is taken until Resume."), false);
    }
    // The state label changes at once instead of waiting for the next tick.
    ShowSettling();
}

void FillingWindow::ShowPoints() {
    const auto& points = session_.Points();
    // The list and both series are rebuilt from the session each time; rows beyond the new count
    // are dropped by setRowCount.
    points_->setRowCount(static_cast<int>(points.size()));
    QList<QPointF> curve;
    double highLevel = 0, highVolume = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int row = static_cast<int>(i);
        auto item = [](const QString& text) {
            auto* it = new QTableWidgetItem(text);
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return it;
        };
        points_->setItem(row, 0, item(QString::number(row + 1)));
        points_->setItem(row, 1, item(Number(points[i].litres)));
        points_->setItem(row, 2, item(Number(points[i].levelMm)));
        curve.append(QPointF(points[i].levelMm, points[i].litres));
        highLevel = std::max(highLevel, points[i].levelMm);
        highVolume = std::max(highVolume, points[i].litres);
    }
    if (!points.empty()) points_->scrollToBottom();
    curve_->replace(curve);
    marks_->replace(curve);
    const std::uint8_t c = Compartment();
    // The controller's table is read only while the link is ready; otherwise its dashed line is
    // cleared.
    const std::vector<CurvePoint> table = link_.thread.Ready()
                                              ? link_.thread.WithCatalogue([c](ElementHead& head) {
                                                    return CurvePointsOf(head, id::kLevelTable, c);
                                                })
                                              : std::vector<CurvePoint>();
    QList<QPointF> held;
    for (const CurvePoint& p : table) {
        held.append(QPointF(p.x, p.y));
        highLevel = std::max(highLevel, p.x);
        highVolume = std::max(highVolume, p.y);
    }
    controller_->replace(held);
    // Both axes span the points taken and the held table, so neither curve is cut off.
    Fit(*levelAxis_, highLevel);
    Fit(*volumeAxis_, highVolume);
    undo_->setEnabled(!points.empty());
    editVolume_->setEnabled(!points.empty());
    // A table needs at least two points, so Finish stays disabled until then.
    finish_->setEnabled(points.size() >= 2);
}

void FillingWindow::FinishClick() {
    // A click while the writes are under way is ignored.
    if (writeState_ == WriteState::kWriting) return;
    // The session returns at most kTableRows rows, with any curve faults and the largest deviation
    // of the points thinned out.
    const FillingSession::Table table = session_.Result(kTableRows);
    if (table.rows.size() < 2) {
        dialogs_.Warning(this, QStringLiteral("A table needs at least two points."));
        return;
    }
    if (!table.faults.empty()) {
        QString text = QStringLiteral("The points do not make a table the Sondrelix can use:\n");
        for (const CurveFault& f : table.faults) text += FromWire(FaultText(f)) + QLatin1Char('\n');
        dialogs_.Warning(this, text + QStringLiteral("Undo or correct those points first."));
        return;
    }
    // The checks run in order: too few rows, a faulty curve, a calibration file open, no link;
    // each keeps the points and writes nothing.
    if (link_.elsewhere()) {
        dialogs_.Warning(this, QStringLiteral("A calibration file is open: close it, then write "
                                              "the table to the Sondrelix. The points are kept."));
        return;
    }
    if (!link_.thread.Ready()) {
        dialogs_.Warning(this, QStringLiteral("Not connected: the table can be written once the "
                                              "Sondrelix answers again. The points are kept."));
        return;
    }
    const std::uint8_t c = Compartment();
    const TableCells held = link_.thread.WithCatalogue(
        [c](ElementHead& head) { return TableRowsText(head, TableKind::kLevelVolume, c); });
    ComparisonRequest request;
    request.caption = QStringLiteral("Write level-volume table");
    request.intro = QStringLiteral(
                        "Compartment %1: the Sondrelix's level-volume table and the "
                        "table of the %2 points taken.")
                        .arg(c - '0')
                        .arg(session_.Points().size());
    // Fewer rows than points means the session thinned them, and the intro then says how far the
    // left-out points may lie off the table.
    if (table.rows.size() < session_.Points().size()) {
        request.intro += QStringLiteral(
                             " The points were thinned to %1 rows; none of those left "
                             "out lies more than %2 L off the table.")
                             .arg(table.rows.size())
                             .arg(Number(table.thinned.maxDeviationLitres));
    }
    request.intro += QStringLiteral(" Load erases the Sondrelix's table and writes the new one.");
    auto side = [](const TableCells& rows, std::size_t i) {
        return i < rows.size() ? FromWire(rows[i][0]) + QStringLiteral(" mm  |  ") +
                                     FromWire(rows[i][1]) + QStringLiteral(" L")
                               : QString();
    };
    // One comparison row per table row, as many as the longer table has; the shorter side shows
    // empty text.
    for (std::size_t i = 0; i < std::max(held.size(), table.rows.size()); ++i) {
        request.rows.push_back({QStringLiteral("Compartment %1").arg(c - '0'),
                                QStringLiteral("Row %1").arg(i + 1), side(held, i),
                                side(table.rows, i)});
    }
    const ComparisonAnswer answer = dialogs_.ShowComparison(this, request);
    if (answer.choice != ComparisonAnswer::Choice::kLoad) return;
    // Only the Load choice goes on, and then only when the write guard allows writing now.
    if (!link_.guardWrite()) return;
    link_.replacingTable(c);
    // written_ keeps the rows sent, so the read-back check later compares against exactly these.
    written_.assign(table.rows.begin(), table.rows.end());
    ApplyOutcome outcome = link_.thread.WithCatalogue(
        [&](ElementHead& head) { return LevelTableReplaceTasks(head, c, written_); });
    // A row the catalogue refuses stops everything before any task is queued, so nothing has been
    // written.
    if (outcome.problem) {
        dialogs_.Warning(this, QStringLiteral("Row %1: %2")
                                   .arg(outcome.problem->row)
                                   .arg(FromWire(outcome.problem->message)));
        return;
    }
    // Each write carries its receipt, as a grid's apply does: the vehicle record tells from it
    // which rows the controller took.
    for (Task& task : outcome.tasks) TrackWrite(task);
    // When the writes cannot be queued, the state stays as it was and no message is shown here.
    if (!link_.queueWrites(std::move(outcome.tasks))) return;
    // The state changes only after the tasks were queued; from here each tick calls CheckWrite.
    writeState_ = WriteState::kWriting;
    Tell(QStringLiteral("Writing the table to the Sondrelix..."), false);
}

void FillingWindow::CheckWrite() {
    // Nothing is compared until the link reports every transfer ended.
    if (!link_.thread.TransfersEnded()) return;
    const std::uint8_t c = Compartment();
    const TableCells held = link_.thread.WithCatalogue(
        [c](ElementHead& head) { return TableRowsText(head, TableKind::kLevelVolume, c); });
    // The held table is read again and compared cell by cell with the rows written, both trimmed;
    // any difference keeps the points for another write.
    if (Trimmed(held) != Trimmed(TableCells(written_.begin(), written_.end()))) {
        writeState_ = WriteState::kDiffers;
        Tell(QStringLiteral("The table read back from the Sondrelix is not the one written. The "
                            "points are kept: write the table again."),
             true);
        return;
    }
    writeState_ = WriteState::kVerified;
    const QString done =
        QStringLiteral("Written and read back: compartment %1 holds the new table of %2 rows.")
            .arg(c - '0')
            .arg(written_.size());
    // Done: the saved points go, so the calibration is not offered again.
    const FillingSession::Outcome discarded = session_.Discard();
    Tell(discarded.ok ? done : done + QStringLiteral(" ") + FromWire(discarded.why), !discarded.ok);
    // ShowPoints redraws from the session and the table the controller now holds.
    ShowPoints();
    dialogs_.Message(this, Dialogs::Icon::kInformation, QStringLiteral("Calibrate by filling"),
                     done);
}

}  // namespace tvx::ui
