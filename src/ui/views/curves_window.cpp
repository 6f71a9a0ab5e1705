/*
 * Shows one compartment's level-volume and thermal drift curves side by side, built from the
 * page's values and the grid's unapplied edits. ShowCompartment reads the number of compartments
 * and both curves inside the catalogue access. Draw then replaces each panel's chart, sets the
 * axes around the points, and fills the fault list and the edit note. The compartment combo box
 * and the Refresh button both go through ShowCompartment, whose compartment is the character '1'
 * to '9'. Saving grabs the widget holding both panels as a single PNG.
 */
#include "ui/views/curves_window.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>

#include "data/element_head.h"
#include "data/element_ids.h"
#include "ui/arrays/array_table_model.h"
#include "ui/dialogs.h"

namespace tvx::ui {

namespace {

constexpr int kWidth = 980;
constexpr int kHeight = 640;
constexpr int kMaxCompartments = 9;
constexpr qreal kEditMarker = 9;
constexpr qreal kFaultMarker = 14;
constexpr double kMargin = 0.05;  // of the span, around the points

// Keeps the points in their given order, so the line series joins them in table order.
QList<QPointF> PointsOf(const std::vector<CurvePoint>& points) {
    QList<QPointF> out;
    out.reserve(static_cast<qsizetype>(points.size()));
    for (const CurvePoint& p : points) out.append(QPointF(p.x, p.y));
    return out;
}

// The page's points of the given rows.
QList<QPointF> PointsOfRows(const std::vector<CurvePoint>& points, const std::vector<int>& rows) {
    QList<QPointF> out;
    for (const CurvePoint& p : points) {
        // A point is taken when its row is among the given rows; the result follows the order of
        // the page's points, not the order of the rows list.
        if (std::find(rows.begin(), rows.end(), p.row) != rows.end()) out.append(QPointF(p.x, p.y));
    }
    return out;
}

// Row numbers are joined with commas; rows 3 and 7 give "3, 7".
QString RowList(const std::vector<int>& rows) {
    QStringList numbers;
    for (int r : rows) numbers << QString::number(r);
    return numbers.join(QStringLiteral(", "));
}

void SetRange(QValueAxis& axis, double low, double high) {
    // low above high means no point was found (Draw then passes 0 and -1), so the axis falls back
    // to 0 to 1.
    if (low > high) {
        low = 0;
        high = 1;
    }
    // A single value has no span, so that value's size, at least 1, is used instead: low = high =
    // 50 gives a span of 50 and a range of 47.5 to 52.5 before rounding.
    const double span = high > low ? high - low : std::max(1.0, std::abs(high));
    // A curve that starts at 0 (an empty tank) keeps 0 as the axis' start.
    const double start = low >= 0 ? std::max(0.0, low - kMargin * span) : low - kMargin * span;
    // For 0 to 100 the span is 100 and the range is 0 to 105, because the start is not pushed
    // below 0; -10 to 10 gives -11 to 11. applyNiceNumbers then adjusts both ends to round tick
    // values.
    axis.setRange(start, high + kMargin * span);
    axis.applyNiceNumbers();
}

// The number of compartments is held as the digit "1" to "9".
int CompartmentsOf(const ElementHead& head) {
    // Subtracting '0' turns the digit into its number; anything outside 1 to 9 is clamped, so a
    // byte below '1' gives 1 and one above '9' gives 9.
    return std::clamp(head.FirstByte(id::kNumberOfCompartments, 0) - '0', 1, kMaxCompartments);
}

}  // namespace

CurvesWindow::CurvesWindow(CatalogueAccess catalogue, const ArrayTableModel& grid, Dialogs& dialogs,
                           QWidget* parent)
    : QWidget(parent, Qt::Window),
      catalogue_(std::move(catalogue)),
      grid_(grid),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("CurvesWindow"));
    setWindowTitle(QStringLiteral("Calibration curves"));
    resize(kWidth, kHeight);

    auto* top = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("&Compartment"), this);
    compartments_ = new QComboBox(this);
    compartments_->setObjectName(QStringLiteral("CurvesCompartment"));
    // The buddy lets the label's Alt+C shortcut move focus to the combo box.
    caption->setBuddy(compartments_);
    top->addWidget(caption);
    top->addWidget(compartments_);
    top->addStretch();

    pictures_ = new QWidget(this);
    pictures_->setObjectName(QStringLiteral("CurvesPictures"));
    // Both panels share this widget, which SavePicture grabs as a whole.
    auto* panels = new QHBoxLayout(pictures_);
    panels->setContentsMargins(0, 0, 0, 0);
    levelPanel_ = BuildPanel("LevelVolume", QStringLiteral("Level Volume Array"), pictures_);
    driftPanel_ = BuildPanel("ThermalDrift", QStringLiteral("Thermal Drift Array"), pictures_);

    auto* buttons = new QHBoxLayout;
    auto* refresh = new QPushButton(QStringLiteral("&Refresh"), this);
    refresh->setObjectName(QStringLiteral("CurvesRefresh"));
    refresh->setToolTip(QStringLiteral("Take the values on the page again"));
    auto* save = new QPushButton(QStringLiteral("&Save as PNG..."), this);
    save->setObjectName(QStringLiteral("CurvesSave"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CurvesClose"));
    buttons->addStretch();
    buttons->addWidget(refresh);
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pictures_, 1);
    layout->addLayout(buttons);

    // activated is emitted only on the user's choice, so the setCurrentIndex call in
    // ShowCompartment does not call back here; index 0 becomes '1'.
    connect(compartments_, &QComboBox::activated, this,
            [this](int index) { ShowCompartment(static_cast<std::uint8_t>('1' + index)); });
    // Refresh draws the same compartment again from the current values and edits.
    connect(refresh, &QPushButton::clicked, this, [this] { ShowCompartment(compartment_); });
    connect(save, &QPushButton::clicked, this, &CurvesWindow::SaveClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

CurvesWindow::Panel CurvesWindow::BuildPanel(const char* name, const QString& title,
                                             QWidget* parent) {
    Panel panel;
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QString::fromLatin1(name) + QStringLiteral("Group"));
    auto* layout = new QVBoxLayout(group);

    panel.view = new QChartView(group);
    panel.view->setObjectName(QString::fromLatin1(name) + QStringLiteral("Chart"));
    panel.view->setRenderHint(QPainter::Antialiasing);
    panel.view->setAccessibleName(title + QStringLiteral(" curve"));
    panel.view->setMinimumHeight(300);

    panel.edits = new QLabel(group);
    panel.edits->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edits"));
    panel.edits->setWordWrap(true);

    auto* listCaption = new QLabel(QStringLiteral("Rows out of order:"), group);
    panel.faults = new QListWidget(group);
    panel.faults->setObjectName(QString::fromLatin1(name) + QStringLiteral("Faults"));
    panel.faults->setMaximumHeight(90);
    listCaption->setBuddy(panel.faults);

    layout->addWidget(panel.view, 1);
    layout->addWidget(panel.edits);
    layout->addWidget(listCaption);
    layout->addWidget(panel.faults);
    // The cast needs the parent to have a box layout already; the constructor gives pictures_ its
    // QHBoxLayout before building either panel.
    static_cast<QBoxLayout*>(parent->layout())->addWidget(group, 1);
    return panel;
}

void CurvesWindow::ShowCompartment(std::uint8_t compartment) {
    int compartments = 1;
    catalogue_([&](ElementHead& head) {
        compartments = CompartmentsOf(head);
        // A compartment outside 1 to the count falls back to '1'; with 4 compartments, '6' becomes
        // '1'.
        if (compartment < '1' || compartment >= '1' + compartments) compartment = '1';
        level_ = TakePageCurve(head, &grid_, id::kLevelTable, compartment);
        drift_ = TakePageCurve(head, &grid_, id::kThermalDrift, compartment);
    });
    compartment_ = compartment;
    // The list is rebuilt only when the count has changed, so a refresh keeps the items as they
    // are.
    if (compartments_->count() != compartments) {
        compartments_->clear();
        for (int c = 1; c <= compartments; ++c)
            compartments_->addItem(QStringLiteral("Compartment %1").arg(c));
    }
    // The index is the compartment less '1', so '3' selects index 2; the title shows the
    // compartment as a number.
    compartments_->setCurrentIndex(compartment - '1');
    setWindowTitle(QStringLiteral("Calibration curves - Compartment %1").arg(compartment - '0'));
    Draw(levelPanel_, level_, QStringLiteral("Level (mm)"), QStringLiteral("Volume (L)"));
    Draw(driftPanel_, drift_, QStringLiteral("Temperature (°C)"), QStringLiteral("Offset (mm)"));
}

void CurvesWindow::Draw(Panel& panel, const PageCurve& curve, const QString& xTitle,
                        const QString& yTitle) {
    auto* chart = new QChart;
    chart->setObjectName(panel.view->objectName() + QStringLiteral("Picture"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* x = new QValueAxis;
    x->setTitleText(xTitle);
    auto* y = new QValueAxis;
    y->setTitleText(yTitle);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    auto add = [&](QXYSeries* series) {
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    };
    // With edits, the applied curve is drawn dashed in grey and the page curve is named "On the
    // page"; without edits, the page curve is drawn alone, named "As applied".
    const bool edited = !curve.editedRows.empty();
    if (edited) {
        auto* applied = new QLineSeries;
        applied->setName(QStringLiteral("As applied"));
        QPen pen(Qt::gray, 1.5, Qt::DashLine);
        applied->setPen(pen);
        applied->replace(PointsOf(curve.applied));
        add(applied);
    }
    auto* page = new QLineSeries;
    page->setName(edited ? QStringLiteral("On the page") : QStringLiteral("As applied"));
    page->setPen(QPen(QColor(0, 90, 180), 2));
    page->setPointsVisible(true);
    page->replace(PointsOf(curve.page));
    add(page);
    if (edited) {
        auto* edits = new QScatterSeries;
        edits->setName(QStringLiteral("Not yet applied"));
        edits->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        edits->setMarkerSize(kEditMarker);
        edits->setColor(QColor(240, 150, 0));
        // Orange squares mark only the page points of the edited rows.
        edits->replace(PointsOfRows(curve.page, curve.editedRows));
        add(edits);
    }
    std::vector<int> faultRows;
    // The fault rows are gathered so that their page points get the larger red markers.
    for (const CurveFault& f : curve.faults) faultRows.push_back(f.row);
    if (!faultRows.empty()) {
        auto* faults = new QScatterSeries;
        faults->setName(QStringLiteral("Out of order"));
        faults->setMarkerSize(kFaultMarker);
        faults->setColor(QColor(220, 0, 0));
        faults->setBorderColor(Qt::black);
        faults->replace(PointsOfRows(curve.page, faultRows));
        add(faults);
    }

    // x0 > x1 marks that no point has been seen yet: the first point sets both ends and later
    // points widen them. Points from both the page and the applied curve count, so both curves
    // fit; with no points at all, SetRange gets 0 and -1 and falls back to 0 to 1.
    double x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    for (const auto* list : {&curve.page, &curve.applied}) {
        for (const CurvePoint& p : *list) {
            if (x0 > x1) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    SetRange(*x, x0, x1);
    SetRange(*y, y0, y1);

    // setChart releases the previous chart without deleting it, so it is deleted here after the
    // swap.
    QChart* old = panel.view->chart();
    panel.view->setChart(chart);
    delete old;

    panel.faults->clear();
    for (const CurveFault& f : curve.faults)
        panel.faults->addItem(QString::fromStdString(FaultText(f)));
    // An empty fault list still gets one line, which tells an empty table apart from one whose
    // rows are all in order.
    if (curve.faults.empty()) {
        panel.faults->addItem(curve.page.empty() ? QStringLiteral("The table has no rows.")
                                                 : QStringLiteral("Every row is in order."));
    }
    panel.edits->setText(edited ? QStringLiteral("Not yet applied: %1 %2 (Apply writes them)")
                                      .arg(curve.editedRows.size() == 1 ? QStringLiteral("row")
                                                                        : QStringLiteral("rows"),
                                           RowList(curve.editedRows))
                                : QString());
    // The edit note is hidden when no row is waiting to be applied.
    panel.edits->setVisible(edited);
}

bool CurvesWindow::SavePicture(const QString& path) {
    // grab() renders the pictures widget with both charts; a failed save shows a warning and
    // returns false.
    if (pictures_->grab().save(path, "PNG")) return true;
    dialogs_.Warning(this, QStringLiteral("The picture could not be saved as %1.").arg(path));
    return false;
}

void CurvesWindow::SaveClick() {
    const QString path =
        dialogs_.SaveFileName(this, {QStringLiteral("Save the curves as a picture"),
                                     {QStringLiteral("PNG picture (*.png)")},
                                     QStringLiteral("png")});
    // Nothing is saved when the dialog returns an empty path.
    if (!path.isEmpty()) SavePicture(path);
}

}  // namespace tvx::ui
