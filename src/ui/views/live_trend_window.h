#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "ui/pages/page_area.h"
#include "ui/views/host_clock.h"

class QChart;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QTimer;
class QValueAxis;

namespace tvx::ui {

// "Live trend": the live readings of the compartment on screen (level, corrected level and the
// temperatures) plotted over the last ten minutes against the host's clock, one sample a second
// while the window is open. A reading is sampled only while it is polled (its check box on the
// compartment page is ticked), so a reading that is not polled leaves a gap rather than a line
// of stale values.
class LiveTrendWindow : public QWidget {
  public:
    // The value axes, one per quantity.
    enum class Axis { kVolume = 0, kRawLevel = 1, kTemperature = 2 };
    static constexpr int kAxes = 3;
    static constexpr qint64 kSpanMs = 10 * 60 * 1000;
    static constexpr int kSampleMs = 1000;

    // `compartment`: the compartment code of the page on screen (0 for the other pages).
    // `polled`: whether the reading behind a check box of that name is being polled now.
    LiveTrendWindow(CatalogueAccess catalogue, std::function<std::uint8_t()> compartment,
                    std::function<bool(const char* checkBox)> polled, HostClock clock,
                    QWidget* parent = nullptr);

    // One sample of every polled reading at the host's time; older points than ten minutes go.
    void Sample();
    // The plotted series of a reading's identifier; none for a reading the trend does not show.
    const QLineSeries* Series(std::uint8_t identifier) const;
    std::uint8_t Compartment() const { return compartment_; }
    const QValueAxis* AxisOf(Axis axis) const;
    const QChart* Chart() const { return chart_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    struct Trace {
        std::uint8_t identifier = 0;
        const char* checkBox = nullptr;
        Axis axis = Axis::kVolume;
        QLineSeries* series = nullptr;
        std::deque<QPointF> points;
    };
    void Restart(std::uint8_t compartment);
    void Redraw(qint64 nowMs);

    CatalogueAccess catalogue_;
    std::function<std::uint8_t()> compartmentOnScreen_;
    std::function<bool(const char*)> polled_;
    HostClock clock_;
    std::uint8_t compartment_ = 0;
    std::vector<Trace> traces_;
    QChart* chart_ = nullptr;
    QDateTimeAxis* time_ = nullptr;
    QValueAxis* axes_[kAxes] = {};
    QLabel* state_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace tvx::ui
