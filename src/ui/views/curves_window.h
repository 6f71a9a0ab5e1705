#pragma once

#include <QWidget>
#include <cstdint>

#include "ui/pages/page_area.h"
#include "ui/views/page_curve.h"

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QListWidget;

namespace tvx::ui {

class ArrayTableModel;
class Dialogs;

// "Calibration curves": a compartment's level-volume curve (level on x, volume on y) and thermal
// drift curve (temperature on x, offset on y) from the values on the page, edits not yet
// applied drawn apart from the applied ones, with every row out of order marked on the curve and
// listed under it. The picture can be saved as PNG.
class CurvesWindow : public QWidget {
  public:
    // `grid` is the compartment page's table grid, whose edits the curves show.
    CurvesWindow(CatalogueAccess catalogue, const ArrayTableModel& grid, Dialogs& dialogs,
                 QWidget* parent = nullptr);

    // Takes the compartment's values afresh (the number of compartments too) and draws them.
    void ShowCompartment(std::uint8_t compartment);
    std::uint8_t Compartment() const { return compartment_; }
    // What is drawn now: level to volume, then thermal drift.
    const PageCurve& LevelCurve() const { return level_; }
    const PageCurve& DriftCurve() const { return drift_; }
    // Saves the two charts as a PNG picture; false (and a warning) when it could not.
    bool SavePicture(const QString& path);

  private:
    struct Panel {
        QChartView* view = nullptr;
        QListWidget* faults = nullptr;
        QLabel* edits = nullptr;
    };
    Panel BuildPanel(const char* name, const QString& title, QWidget* parent);
    void Draw(Panel& panel, const PageCurve& curve, const QString& xTitle, const QString& yTitle);
    void SaveClick();

    CatalogueAccess catalogue_;
    const ArrayTableModel& grid_;
    Dialogs& dialogs_;
    std::uint8_t compartment_ = '1';
    PageCurve level_;
    PageCurve drift_;
    QComboBox* compartments_ = nullptr;
    QWidget* pictures_ = nullptr;
    Panel levelPanel_;
    Panel driftPanel_;
};

}  // namespace tvx::ui
