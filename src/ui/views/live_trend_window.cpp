/*
 * Plots the on-screen compartment's readings against the host clock in a Qt chart. Each row of
 * kTrendRows becomes one line series, attached to the shared time axis and to one of three value
 * axes. A timer, running only while the window is shown, calls Sample each second. Sample restarts
 * the plot if the page's compartment changed, appends a point for each polled reading whose value
 * is received and numeric, drops points older than kSpanMs, and calls Redraw. Redraw copies each
 * trace's deque into its series, fits each value axis to its points, and hides series and axes
 * that have nothing to draw. Catalogue reads go through the CatalogueAccess callback, which can
 * skip the call entirely.
 */
#include "ui/views/live_trend_window.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTimer>
#include <QValueAxis>
#include <algorithm>

#include "data/element_head.h"
#include "data/element_ids.h"
#include "data/text_encoding.h"
#include "data/value_codec.h"

namespace tvx::ui {

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 560;

using Axis = LiveTrendWindow::Axis;

// The readings the trend plots, with the check box that switches the polling of each.
struct TrendRow {
    // Looked up with ElementHead::Find together with the current compartment.
    std::uint8_t identifier;
    // Object name handed to polled_; both raw-level rows use "RawCheckBox", so they are polled and
    // sampled together.
    const char* checkBox;
    Axis axis;
};

// The raw level and the sensor's temperature are polled together, by one box.
constexpr std::uint8_t kRawLevel = 32;
constexpr std::uint8_t kSensorTemperature = 33;

// Order matters: traces_, colours and legend follow it, and Restart titles the volume and
// raw-level axes from the first row on each.
constexpr TrendRow kTrendRows[] = {
    {id::kVolume, "LevelCheckBox", Axis::kVolume},
    {id::kCorrectedVolume, "CompensatedLevelCheckBox", Axis::kVolume},
    {kRawLevel, "RawCheckBox", Axis::kRawLevel},
    {kSensorTemperature, "RawCheckBox", Axis::kTemperature},
    {id::kProductTemperatureRef1, "ProdTemp0CheckBox", Axis::kTemperature},
    {id::kProductTemperatureRef2, "ProdTemp546CheckBox", Axis::kTemperature},
    {id::kProductTemperature, "ProdTempActualCheckBox", Axis::kTemperature},
};

// One colour per row; the modulo in the constructor reuses them if rows outnumber colours.
const QColor kColours[] = {QColor(0, 90, 180), QColor(0, 150, 70),  QColor(90, 90, 90),
                           QColor(200, 60, 0), QColor(150, 0, 150), QColor(120, 90, 0),
                           QColor(220, 0, 60)};

// low > high is Redraw's mark for an axis with no points, which gets 0 to 1. A flat line gets 10%
// of its size, at least 1: a constant 20 gives 18 to 22 and a constant 0 gives -1 to 1. A spread
// gets 10% of its span on each side: 100 to 200 gives 90 to 210, both before nice numbers.
void Fit(QValueAxis& axis, double low, double high) {
    if (low > high) {
        axis.setRange(0, 1);
        return;
    }
    const double margin = high > low ? (high - low) * 0.1 : std::max(1.0, std::abs(high) * 0.1);
    axis.setRange(low - margin, high + margin);
    axis.applyNiceNumbers();
}

}  // namespace

LiveTrendWindow::LiveTrendWindow(CatalogueAccess catalogue,
                                 std::function<std::uint8_t()> compartment,
                                 std::function<bool(const char*)> polled, HostClock clock,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      catalogue_(std::move(catalogue)),
      compartmentOnScreen_(std::move(compartment)),
      polled_(std::move(polled)),
      clock_(std::move(clock)) {
    setObjectName(QStringLiteral("LiveTrendWindow"));
    setWindowTitle(QStringLiteral("Live trend"));
    resize(kWidth, kHeight);

    // Created without a parent; the QChartView built below takes ownership of it.
    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignBottom);
    time_ = new QDateTimeAxis;
    time_->setFormat(QStringLiteral("HH:mm:ss"));
    time_->setTitleText(QStringLiteral("Time on this computer"));
    time_->setTickCount(6);
    chart_->addAxis(time_, Qt::AlignBottom);
    // Each axis carries one quantity: the volume (or, in a controller that counts in
    // millimetres, the level), the raw level in millimetres, and the temperatures.
    for (QValueAxis*& axis : axes_) axis = new QValueAxis;
    // Only the temperature axis gets a fixed title; Restart titles the other two from the
    // readings' labels.
    axes_[static_cast<int>(Axis::kTemperature)]->setTitleText(QStringLiteral("Temperature (°C)"));
    chart_->addAxis(axes_[static_cast<int>(Axis::kVolume)], Qt::AlignLeft);
    chart_->addAxis(axes_[static_cast<int>(Axis::kRawLevel)], Qt::AlignLeft);
    chart_->addAxis(axes_[static_cast<int>(Axis::kTemperature)], Qt::AlignRight);
    std::size_t colour = 0;
    for (const TrendRow& row : kTrendRows) {
        auto* series = new QLineSeries;
        series->setPen(QPen(kColours[colour++ % std::size(kColours)], 2));
        chart_->addSeries(series);
        series->attachAxis(time_);
        series->attachAxis(axes_[static_cast<int>(row.axis)]);
        // Points start empty; Sample fills them.
        traces_.push_back({row.identifier, row.checkBox, row.axis, series, {}});
    }
    auto* view = new QChartView(chart_, this);
    view->setObjectName(QStringLiteral("LiveTrendChart"));
    view->setAccessibleName(QStringLiteral("Live readings over the last ten minutes"));
    view->setRenderHint(QPainter::Antialiasing);

    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("LiveTrendState"));
    state_->setWordWrap(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("LiveTrendClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(state_, 1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view, 1);
    layout->addLayout(bottom);

    timer_ = new QTimer(this);
    timer_->setInterval(kSampleMs);
    connect(timer_, &QTimer::timeout, this, &LiveTrendWindow::Sample);
    // Starts in the no-compartment state; the first Sample picks up the page's compartment and
    // restarts for it.
    Restart(0);
}

// Returns the first match; each identifier appears once in kTrendRows.
const QLineSeries* LiveTrendWindow::Series(std::uint8_t identifier) const {
    for (const Trace& t : traces_) {
        if (t.identifier == identifier) return t.series;
    }
    return nullptr;
}

void LiveTrendWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Samples at once on show rather than waiting a second for the timer.
    Sample();
    timer_->start();
}

void LiveTrendWindow::hideEvent(QHideEvent* event) {
    timer_->stop();
    QWidget::hideEvent(event);
}

// Clears every point on a compartment change so lines from two compartments never mix.
void LiveTrendWindow::Restart(std::uint8_t compartment) {
    compartment_ = compartment;
    for (Trace& t : traces_) {
        t.points.clear();
        t.series->clear();
    }
    // With no compartment, the catalogue is not read and the series lose their names.
    if (compartment == 0) {
        setWindowTitle(QStringLiteral("Live trend"));
        for (Trace& t : traces_) t.series->setName(QString());
        return;
    }
    // The compartment code is a character: '1' - '0' gives "Compartment 1".
    setWindowTitle(QStringLiteral("Live trend - Compartment %1").arg(compartment - '0'));
    catalogue_([&](ElementHead& head) {
        for (Trace& t : traces_) {
            // A reading missing from this compartment leaves its series unnamed.
            const Element* e = head.Find(t.identifier, compartment);
            t.series->setName(e != nullptr ? QString::fromStdString(Windows1252ToUtf8(e->Label()))
                                           : QString());
        }
    });
    // The axes are named as the first reading on each: "Volume (L)" or "Level (mm)" as the
    // controller's units have it, "Raw Level (mm)".
    for (const Axis axis : {Axis::kVolume, Axis::kRawLevel}) {
        // Relies on kTrendRows having a row on each of these two axes; without one, find_if
        // returns end() and it is dereferenced.
        const auto first = std::find_if(traces_.begin(), traces_.end(),
                                        [axis](const Trace& t) { return t.axis == axis; });
        axes_[static_cast<int>(axis)]->setTitleText(first->series->name());
    }
}

void LiveTrendWindow::Sample() {
    const std::uint8_t onScreen = compartmentOnScreen_();
    // Restarts before sampling so no point is appended under the previous compartment.
    if (onScreen != compartment_) Restart(onScreen);
    // One timestamp for the whole sample, so readings taken together share the same x.
    const qint64 now = clock_().toMSecsSinceEpoch();
    int sampled = 0;
    if (compartment_ != 0) {
        catalogue_([&](ElementHead& head) {
            for (Trace& t : traces_) {
                // An unticked reading gets no point this second, which leaves a gap.
                if (!polled_(t.checkBox)) continue;
                const Element* e = head.Find(t.identifier, compartment_);
                // Not yet received from the controller: nothing to plot.
                if (e == nullptr || !e->Received()) continue;
                // Text that does not parse as a number adds no point.
                const auto value = ParseReal(DisplayText(*e));
                if (!value) continue;
                // x is milliseconds since the epoch, the unit QDateTimeAxis reads.
                t.points.emplace_back(static_cast<qreal>(now), *value);
                ++sampled;
            }
        });
    }
    // Points are appended in time order, so pruning from the front suffices. With now = 1000000
    // the bound is 400000: a point at 399999 goes and one at 400000 stays.
    for (Trace& t : traces_) {
        while (!t.points.empty() && t.points.front().x() < static_cast<qreal>(now - kSpanMs))
            t.points.pop_front();
    }
    // sampled counts the points added this second; zero means nothing was added.
    if (compartment_ == 0) {
        state_->setText(QStringLiteral("Choose a compartment's page to see its live readings."));
    } else if (sampled == 0) {
        state_->setText(
            QStringLiteral("No reading of compartment %1 is polled: tick a reading's box in its "
                           "Dynamic Data group.")
                .arg(compartment_ - '0'));
    } else {
        state_->setText(QStringLiteral("One sample a second of the readings polled now."));
    }
    Redraw(now);
}

void LiveTrendWindow::Redraw(qint64 nowMs) {
    // low > high marks an axis with no points; the first point seeds both bounds.
    double low[kAxes] = {0, 0, 0}, high[kAxes] = {-1, -1, -1};
    for (Trace& t : traces_) {
        // Replaces the whole series each time, so pruned points leave the chart too.
        t.series->replace(QList<QPointF>(t.points.begin(), t.points.end()));
        const int axis = static_cast<int>(t.axis);
        for (const QPointF& p : t.points) {
            if (low[axis] > high[axis]) low[axis] = high[axis] = p.y();
            low[axis] = std::min(low[axis], p.y());
            high[axis] = std::max(high[axis], p.y());
        }
    }
    // The time range slides to end at now even when no point was added.
    time_->setRange(QDateTime::fromMSecsSinceEpoch(nowMs - kSpanMs),
                    QDateTime::fromMSecsSinceEpoch(nowMs));
    // Only what is drawn is named in the legend: a series without points is hidden, which takes
    // its marker out of the legend with it. An axis with nothing on it is left out, but one
    // stays so the time axis has a frame.
    bool anything = false;
    for (Trace& t : traces_) {
        // Hiding an empty series also takes its marker out of the legend.
        t.series->setVisible(!t.points.empty());
        anything = anything || !t.points.empty();
    }
    for (int axis = 0; axis < kAxes; ++axis) {
        Fit(*axes_[axis], low[axis], high[axis]);
        // If only temperatures have points, the volume and raw axes hide. If no series has points,
        // axis 0 (volume) stays so the chart keeps a frame.
        axes_[axis]->setVisible(low[axis] <= high[axis] || (axis == 0 && !anything));
    }
}

const QValueAxis* LiveTrendWindow::AxisOf(Axis axis) const { return axes_[static_cast<int>(axis)]; }

}  // namespace tvx::ui
