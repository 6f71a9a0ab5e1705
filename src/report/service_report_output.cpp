/*
 * Writes a service report as plain text or as an A4 PDF, chosen by the file's extension. For the
 * PDF, DrawReport hands its sections to Pages in a fixed order: the identity table, the changed
 * values, a curve and a before-and-after table for each table, the warning levels, and the
 * signature lines. Pages keeps the vertical position y_ and starts a new page, closed by a
 * numbered footer, whenever the next piece would pass the bottom. The PDF is drawn into a memory
 * buffer and only then written out, replacing the target file.
 */
#include "report/service_report_output.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "file/file_name.h"
#include "file/file_save.h"

namespace tvx::report {

namespace {

// The writer works in points: one unit is 1/72 inch, as font sizes are.
constexpr int kResolution = 72;
// Space, in points, kept free at the foot of each page for the footer; Bottom() subtracts it.
constexpr double kFooterHeight = 18;
constexpr double kCellPadding = 3;
constexpr double kSectionGap = 14;
// The whole vertical space one curve takes: its frame, its axis labels and the gap below.
constexpr double kCurveHeight = 170;

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

QString HostTimeText(const BackupTime& t) { return Q(ReportTimeText(t)); }

QString CompartmentName(std::uint8_t code) {
    // The code is shown as a character; a code of 65 prints "Compartment A".
    return QStringLiteral("Compartment %1").arg(QChar(static_cast<char16_t>(code)));
}

struct Column {
    QString title;
    // A fraction of the usable width; the shares of one table add up to 1.
    double share;  // of the width
};

// Lays the report out from the top of the page down, starting a new page (with its footer) when
// the next piece does not fit.
class Pages {
  public:
    // The footer text is the same on every page; the page number is added when the footer is
    // drawn.
    Pages(QPdfWriter& writer, QPainter& painter, QString footer)
        : writer_(writer), painter_(painter), footer_(std::move(footer)) {}

    double Width() const { return writer_.width(); }
    double Bottom() const { return writer_.height() - kFooterHeight; }
    double Y() const { return y_; }
    void Advance(double h) { y_ += h; }

    // True when a new page had to be started for `height`.
    bool Need(double height) {
        // y_ == 0 means the page is still empty. A piece taller than a whole page is then drawn
        // where it is, instead of starting new pages without end.
        if (y_ + height <= Bottom() || y_ == 0) return false;
        NewPage();
        return true;
    }
    // The footer is drawn before newPage() because it belongs to the page being left.
    void NewPage() {
        DrawFooter();
        writer_.newPage();
        y_ = 0;
    }
    // Draws the last page's footer. It must be called once, after all drawing, or the last page
    // has none.
    void Finish() { DrawFooter(); }

    QFont Font(double points, bool bold = false) const {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(points);
        font.setBold(bold);
        // No ligatures: the PDF's text is searched and copied, "fi" must stay two letters.
        font.setStyleStrategy(QFont::PreferNoShaping);
        return font;
    }

    // Text wrapped to `width`, between words where it can and anywhere where a word is too long
    // for the column; its height.
    static double Lay(QTextLayout& layout, double width) {
        // Places each line directly under the one before and returns the sum of their heights.
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        double height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        return height;
    }
    double TextHeight(const QString& text, const QFont& font, double width) const {
        // The layout is measured against the writer, as DrawText does, so a measured height
        // matches the height drawn.
        QTextLayout layout(text, font, &writer_);
        return Lay(layout, width);
    }
    void DrawText(const QString& text, const QFont& font, const QRectF& box) {
        QTextLayout layout(text, font, &writer_);
        Lay(layout, box.width());
        painter_.setPen(Qt::black);
        layout.draw(&painter_, box.topLeft());
    }

    void Heading(const QString& text, double points = 12) {
        const QFont font = Font(points, true);
        const double h = QFontMetricsF(font, &writer_).height() + 4;
        // Asks for 40 points more than the heading itself, so that at least some content can
        // follow on the same page.
        Need(h + 40);  // a heading never stands alone at the foot of a page
        painter_.setFont(font);
        painter_.setPen(Qt::black);
        painter_.drawText(QRectF(0, y_, Width(), h), Qt::AlignLeft | Qt::AlignVCenter, text);
        y_ += h + 2;
    }

    void Paragraph(const QString& text, double points = 9.5) {
        const QFont font = Font(points);
        // The paragraph is measured before Need(), so it moves to the next page as a whole. The 4
        // points after it are its gap.
        const double h = TextHeight(text, font, Width());
        Need(h);
        DrawText(text, font, QRectF(0, y_, Width(), h));
        y_ += h + 4;
    }

    // Rows of cells under a shaded head row that repeats on each new page; the rows `marked`
    // (changed ones) stand out.
    void Table(const std::vector<Column>& columns, const std::vector<QStringList>& rows,
               const std::vector<bool>& marked = {}) {
        const QFont headFont = Font(8.5, true);
        const QFont font = Font(8.5);
        std::vector<double> widths;
        // For example, on a usable width of 500 points, a share of 0.38 gives 190 points.
        for (const Column& c : columns) widths.push_back(c.share * Width());
        // A row is as tall as its tallest wrapped cell, and at least one line, plus padding above
        // and below. Cells beyond the last column are not measured.
        auto rowHeight = [&](const QStringList& cells, const QFont& f) {
            double h = QFontMetricsF(f, &writer_).height();
            for (qsizetype i = 0; i < cells.size() && i < static_cast<qsizetype>(widths.size());
                 ++i) {
                h = std::max(h, TextHeight(cells[i], f, widths[i] - 2 * kCellPadding));
            }
            return h + 2 * kCellPadding;
        };
        auto drawRow = [&](const QStringList& cells, const QFont& f, bool head, bool mark) {
            const double h = rowHeight(cells, f);
            if (head) painter_.fillRect(QRectF(0, y_, Width(), h), QColor(225, 229, 235));
            if (mark) painter_.fillRect(QRectF(0, y_, Width(), h), QColor(255, 243, 196));
            double x = 0;
            for (qsizetype i = 0; i < static_cast<qsizetype>(widths.size()); ++i) {
                const QRectF cell(x + kCellPadding, y_ + kCellPadding, widths[i] - 2 * kCellPadding,
                                  h - 2 * kCellPadding);
                if (i < cells.size()) DrawText(cells[i], f, cell);
                x += widths[i];
            }
            painter_.setPen(QPen(QColor(170, 170, 170), 0.5));
            painter_.drawLine(QPointF(0, y_ + h), QPointF(Width(), y_ + h));
            y_ += h;
        };
        QStringList head;
        for (const Column& c : columns) head << c.title;
        // The head row and the first row are kept together, so a table never begins with a lone
        // head row at the foot of a page.
        Need(rowHeight(head, headFont) + (rows.empty() ? 0 : rowHeight(rows.front(), font)));
        drawRow(head, headFont, true, false);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // When a row has to start a new page, the head row is drawn again at its top.
            if (Need(rowHeight(rows[i], font))) drawRow(head, headFont, true, false);
            // A `marked` list shorter than `rows` leaves the remaining rows unmarked.
            drawRow(rows[i], font, false, i < marked.size() && marked[i]);
        }
        y_ += kSectionGap;
    }

    // The table's two sides as curves in one frame: as found in grey, as left in blue.
    void Curve(const ReportTable& table) {
        Need(kCurveHeight + 10);
        // The frame leaves 46 points on the left for the y labels, 110 on the right for the
        // legend, and 34 below for the x labels.
        const QRectF frame(46, y_ + 6, Width() - 46 - 110, kCurveHeight - 34);
        std::vector<CurvePoint> all = table.before;
        all.insert(all.end(), table.after.begin(), table.after.end());
        if (all.empty()) return;
        // Both sides share one scale, because the extremes are taken over before and after
        // together.
        auto [minX, maxX] = std::minmax_element(
            all.begin(), all.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        auto [minY, maxY] = std::minmax_element(
            all.begin(), all.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
        const double x0 = minX->x, y0 = minY->y;
        // The floor of 1e-9 prevents a division by zero. When every point has the same y, each
        // point maps to the frame's bottom edge, since (y - y0) / dy is 0.
        const double dx = std::max(maxX->x - x0, 1e-9), dy = std::max(maxY->y - y0, 1e-9);
        // Page y grows downward, so the scaled value is subtracted from the bottom. For example,
        // with x0 = 0 and dx = 100, x = 25 lands a quarter of the frame's width from its left
        // edge.
        auto at = [&](const CurvePoint& p) {
            return QPointF(frame.left() + (p.x - x0) / dx * frame.width(),
                           frame.bottom() - (p.y - y0) / dy * frame.height());
        };
        painter_.setPen(QPen(QColor(120, 120, 120), 0.6));
        painter_.drawRect(frame);
        painter_.setFont(Font(7));
        painter_.setPen(Qt::black);
        const QString xName = table.columns.size() > 0 ? Q(table.columns[0]) : QString();
        const QString yName = table.columns.size() > 1 ? Q(table.columns[1]) : QString();
        auto number = [](double v) { return QString::number(v, 'g', 6); };
        painter_.drawText(QRectF(0, frame.top() - 4, 42, 10), Qt::AlignRight, number(maxY->y));
        painter_.drawText(QRectF(0, frame.bottom() - 6, 42, 10), Qt::AlignRight, number(y0));
        painter_.drawText(QRectF(frame.left() - 30, frame.bottom() + 2, 60, 10), Qt::AlignHCenter,
                          number(x0));
        painter_.drawText(QRectF(frame.right() - 30, frame.bottom() + 2, 60, 10), Qt::AlignHCenter,
                          number(maxX->x));
        painter_.drawText(QRectF(frame.left(), frame.bottom() + 12, frame.width(), 10),
                          Qt::AlignHCenter, xName);
        painter_.drawText(QRectF(0, frame.center().y() - 5, 44, 10), Qt::AlignRight, yName);

        auto draw = [&](const std::vector<CurvePoint>& points, const QPen& pen) {
            if (points.empty()) return;
            QPainterPath path(at(points.front()));
            for (const CurvePoint& p : points) path.lineTo(at(p));
            painter_.setPen(pen);
            painter_.setBrush(Qt::NoBrush);
            painter_.drawPath(path);
            // A small dot marks each point, so single points stay visible.
            for (const CurvePoint& p : points) painter_.drawEllipse(at(p), 1.2, 1.2);
        };
        const QPen before(QColor(140, 140, 140), 1.2, Qt::DashLine);
        const QPen after(QColor(30, 90, 200), 1.2);
        draw(table.before, before);
        draw(table.after, after);
        // The legend, right of the frame.
        const double lx = frame.right() + 12;
        painter_.setFont(Font(8));
        // Draws the two legend entries one under the other, 14 points apart, in the same pens as
        // the curves.
        for (int i = 0; i < 2; ++i) {
            const double ly = frame.top() + 8 + i * 14;
            painter_.setPen(i == 0 ? before : after);
            painter_.drawLine(QPointF(lx, ly), QPointF(lx + 20, ly));
            painter_.setPen(Qt::black);
            painter_.drawText(QRectF(lx + 24, ly - 6, 80, 12), Qt::AlignLeft | Qt::AlignVCenter,
                              i == 0 ? QStringLiteral("as found") : QStringLiteral("as left"));
        }
        y_ += kCurveHeight;
    }

    void Signature(const QString& technician) {
        // Reserves the whole block, so the name and both signature lines stay on one page; y_ ends
        // 20 points below the lines.
        Need(90);
        y_ += 20;
        painter_.setFont(Font(9.5));
        painter_.setPen(Qt::black);
        const double half = Width() / 2;
        const double line = y_ + 40;
        painter_.drawText(QRectF(0, y_, half - 20, 14), Qt::AlignLeft,
                          QStringLiteral("Technician: %1").arg(technician));
        painter_.drawLine(QPointF(0, line), QPointF(half - 20, line));
        painter_.drawLine(QPointF(half + 20, line), QPointF(Width(), line));
        painter_.drawText(QRectF(0, line + 3, half - 20, 14), Qt::AlignLeft,
                          QStringLiteral("Technician's signature"));
        painter_.drawText(QRectF(half + 20, line + 3, half - 20, 14), Qt::AlignLeft,
                          QStringLiteral("Customer's signature and date"));
        y_ = line + 20;
    }

  private:
    void DrawFooter() {
        // page_ is raised before it is drawn, so the first page is numbered 1.
        ++page_;
        painter_.setFont(Font(7.5));
        painter_.setPen(QColor(90, 90, 90));
        const QRectF band(0, writer_.height() - kFooterHeight + 6, Width(), kFooterHeight - 6);
        painter_.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, footer_);
        painter_.drawText(band, Qt::AlignRight | Qt::AlignVCenter,
                          QStringLiteral("Page %1").arg(page_));
    }

    QPdfWriter& writer_;
    QPainter& painter_;
    QString footer_;
    double y_ = 0;
    int page_ = 0;
};

void DrawReport(const ServiceReport& r, Pages& pages) {
    pages.Heading(QStringLiteral("Service report"), 18);
    // A named as-found copy means the "before" values are known. Without one, the warning levels
    // get no "As found" column and no row is marked.
    const bool compared = !r.asFoundName.empty();

    std::vector<QStringList> identity = {
        {QStringLiteral("Vehicle identification"), Q(r.vehicleId)},
        {QStringLiteral("Company"), Q(r.company)},
        {QStringLiteral("Controller software"), Q(r.software)},
    };
    // Adds one serial-number row for each compartment, in the report's order.
    for (const ReportCompartment& c : r.compartments)
        identity.push_back({QStringLiteral("Sensor serial number, compartment %1")
                                .arg(QChar(static_cast<char16_t>(c.code))),
                            Q(c.serialNumber)});
    identity.push_back(
        {QStringLiteral("Date and time of this computer"), HostTimeText(r.hostTime)});
    identity.push_back(
        {QStringLiteral("Date and time of the controller"),
         r.controllerClock.empty() ? QStringLiteral("not read") : Q(r.controllerClock)});
    identity.push_back({QStringLiteral("Technician"), Q(r.technician)});
    identity.push_back({QStringLiteral("Vehicle record"), Q(VisitText(r))});
    identity.push_back(
        {QStringLiteral("As found"),
         compared ? Q(AsFoundText(r)) : QStringLiteral("no as-found copy of this vehicle")});
    // The second column has no title; only the values stand under it.
    pages.Table({{QStringLiteral("Visit"), 0.38}, {QString(), 0.62}}, identity);

    pages.Heading(QStringLiteral("Values changed"));
    if (!compared) {
        pages.Paragraph(
            QStringLiteral("Not known: there is no as-found copy of this vehicle; the "
                           "values shown are those found now."));
    } else if (r.changes.empty()) {
        pages.Paragraph(QStringLiteral("None: the controller holds the values it was found with."));
    } else {
        std::vector<QStringList> rows;
        for (const ReportChange& c : r.changes)
            rows.push_back({Q(c.page), Q(c.field), Q(c.before), Q(c.after)});
        pages.Table({{QStringLiteral("Page"), 0.16},
                     {QStringLiteral("Field"), 0.30},
                     {QStringLiteral("Before"), 0.27},
                     {QStringLiteral("After"), 0.27}},
                    rows);
    }
    pages.Paragraph(Q(ValuesAfterStatement(r)));

    for (const ReportTable& t : r.tables) {
        pages.Heading(QStringLiteral("%1, %2: before and after")
                          .arg(CompartmentName(t.compartment), Q(t.name)));
        pages.Curve(t);
        std::vector<Column> columns = {{QStringLiteral("Row"), 0.08}};
        // The remaining 0.92 of the width is split over both sides of each column; for example, 2
        // columns give 4 columns of 0.23 each. The max with 1 prevents dividing by zero for a
        // table with no columns.
        const double share =
            0.92 / static_cast<double>(std::max<std::size_t>(1, 2 * t.columns.size()));
        for (const char* side : {"Before", "After"})
            for (const std::string& c : t.columns)
                columns.push_back({QStringLiteral("%1 %2").arg(QLatin1String(side), Q(c)), share});
        std::vector<QStringList> rows;
        std::vector<bool> changed;
        for (const ReportTableRow& row : t.rows) {
            // A row is marked when its two sides differ anywhere, including in length.
            changed.push_back(row.before != row.after);
            QStringList cells = {QString::number(row.row)};
            // Missing values are left empty, except that a side with no values at all shows
            // kNoValue in its first column. For example, an empty "before" side with 2 columns
            // gives kNoValue and "".
            for (const std::vector<std::string>* side : {&row.before, &row.after})
                for (std::size_t i = 0; i < t.columns.size(); ++i)
                    cells << (i < side->size()          ? Q((*side)[i])
                              : i == 0 && side->empty() ? Q(std::string(kNoValue))
                                                        : QString());
            rows.push_back(cells);
        }
        pages.Table(columns, rows, changed);
    }

    pages.Heading(QStringLiteral("Warning levels"));
    std::vector<QStringList> levels;
    std::vector<bool> changed;
    for (const ReportWarningLevel& w : r.warningLevels) {
        // Rows are marked only when there is an as-found copy to compare against.
        changed.push_back(compared && w.asFound != w.now);
        QStringList row = {CompartmentName(w.compartment), Q(w.label)};
        if (compared) row << Q(w.asFound);
        row << Q(w.now);
        levels.push_back(row);
    }
    if (compared) {
        pages.Table({{QStringLiteral("Compartment"), 0.22},
                     {QStringLiteral("Level"), 0.34},
                     {QStringLiteral("As found"), 0.22},
                     {QStringLiteral("Now"), 0.22}},
                    levels, changed);
    } else {
        pages.Table({{QStringLiteral("Compartment"), 0.3},
                     {QStringLiteral("Level"), 0.4},
                     {QStringLiteral("Now"), 0.3}},
                    levels);
    }
    pages.Signature(Q(r.technician));
}

}  // namespace

SaveOutcome SaveServiceReportPdf(const ServiceReport& report, const std::filesystem::path& path) {
    // Drawn into memory first, so that the file on disk is whole or untouched.
    QBuffer buffer;
    // The buffer is open before the writer is made on it, so the writer can write into it.
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and the writer before the buffer's bytes are read.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch, one device unit is one point, so Pages measures everything in
        // points.
        writer.setResolution(kResolution);
        // The margins are given in millimetres; Pages works only inside them.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(18, 16, 18, 14), QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("Service report %1").arg(Q(report.vehicleId)));
        writer.setCreator(QStringLiteral("Tarnovexa %1").arg(Q(report.programVersion)));
        QPainter painter;
        // On failure, nothing is written to disk.
        if (!painter.begin(&writer)) return {false, "the PDF could not be drawn"};
        painter.setRenderHint(QPainter::Antialiasing);
        Pages pages(writer, painter,
                    QStringLiteral("Service report, vehicle %1, %2")
                        .arg(Q(report.vehicleId), HostTimeText(report.hostTime).left(10)));
        DrawReport(report, pages);
        pages.Finish();
        painter.end();
    }
    const QByteArray& bytes = buffer.data();
    return SaveFileReplacing(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

SaveOutcome SaveServiceReport(const ServiceReport& report, const std::filesystem::path& path) {
    // The extension is compared without regard to case, so "report.PDF" also becomes a PDF; any
    // other extension gets the plain-text report.
    if (Q(Utf8FromPath(path.extension())).compare(QStringLiteral(".pdf"), Qt::CaseInsensitive) == 0)
        return SaveServiceReportPdf(report, path);
    return SaveFileReplacing(path, ServiceReportText(report));
}

}  // namespace tvx::report
