/*
 * Paints the dialog's top band in code: a horizontal blue gradient with faint wavy lines, the
 * product logo over its left end, and an orange line beneath. Each piece is placed as a pixmap
 * label.
 */
#include "access/password_pictures.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "about/product_logo.h"

namespace tvx {

namespace {

constexpr int kBandWidth = 457;
constexpr int kBandHeight = 105;
constexpr int kLineHeight = 4;

QPixmap Band() {
    // Leaves the bottom 4 rows for the accent line, so the band and the line together fill 105
    // rows.
    QPixmap pixmap(kBandWidth, kBandHeight - kLineHeight);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, kBandWidth, 0);
    gradient.setColorAt(0.0, QColor(0, 40, 95));
    gradient.setColorAt(1.0, QColor(0, 110, 180));
    painter.fillRect(pixmap.rect(), gradient);
    // Faint level lines across the band, like the readings of a gauge.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 2));
    // The lines start at y 30 and repeat every 22 pixels: 30, 52, 74 and 96 within the band's 101
    // rows.
    for (int y = 30; y < pixmap.height(); y += 22) {
        QPainterPath wave;
        wave.moveTo(0, y);
        // Each curve carries on from the last end point: 0 to 30, then 30 to 90, then 90 to 150,
        // and so on, each bent toward a control point 5 pixels above the line.
        for (int x = 0; x <= kBandWidth; x += 60) wave.quadTo(x + 15, y - 5, x + 30, y);
        painter.drawPath(wave);
    }
    return pixmap;
}

QPixmap AccentLine() {
    QPixmap pixmap(kBandWidth, kLineHeight);
    pixmap.fill(QColor(255, 170, 0));
    return pixmap;
}

// The label is sized to its pixmap, so the picture is neither scaled nor clipped.
QLabel* Picture(QWidget* dialog, const char* name, const QPixmap& pixmap, QPoint at) {
    auto* label = new QLabel(dialog);
    label->setObjectName(name);
    label->setPixmap(pixmap);
    label->move(at);
    label->resize(pixmap.size());
    return label;
}

}  // namespace

void AddPasswordPictures(QWidget* dialog) {
    Picture(dialog, "Image1", Band(), {0, 0});
    // The 112 by 96 logo at (12, 2) ends at y 98, above the accent line that starts at y 101.
    Picture(dialog, "Image2", about::ProductLogo({112, 96}), {12, 2});
    Picture(dialog, "Image3", AccentLine(), {0, kBandHeight - kLineHeight});
}

}  // namespace tvx
