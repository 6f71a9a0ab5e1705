/*
 * Paints the logo into a transparent pixmap of the asked size, with every coordinate a fraction of
 * the width or height so the drawing scales. It draws a rounded tank outline whose lower part is
 * filled dark blue, a sensor block above it, and a dashed orange line from the sensor down to the
 * liquid's surface.
 */
#include "about/product_logo.h"

#include <QPainter>
#include <QPainterPath>

namespace tvx::about {

QPixmap ProductLogo(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // The tank: a rounded body, two thirds full.
    const QRectF tank(w * 0.12, h * 0.30, w * 0.76, h * 0.60);
    QPainterPath body;
    body.addRoundedRect(tank, h * 0.18, h * 0.18);
    painter.fillPath(body, QColor(230, 238, 248));
    painter.save();
    // Clipping to the body keeps the fill inside the rounded corners; restore removes the clip
    // before the outline is drawn.
    painter.setClipPath(body);
    painter.fillRect(
        QRectF(tank.left(), tank.top() + tank.height() * 0.35, tank.width(), tank.height() * 0.65),
        QColor(0, 90, 170));
    painter.restore();
    // Pen widths never drop below 1 px, even at small sizes.
    painter.setPen(QPen(QColor(0, 50, 110), qMax(1.0, h * 0.04)));
    painter.drawPath(body);
    // The sensor on top and its beam down to the level.
    const QRectF sensor(w * 0.44, h * 0.12, w * 0.12, h * 0.18);
    painter.fillRect(sensor, QColor(0, 50, 110));
    painter.setPen(QPen(QColor(255, 170, 0), qMax(1.0, h * 0.03), Qt::DashLine));
    painter.drawLine(QPointF(w * 0.5, sensor.bottom()),
                     QPointF(w * 0.5, tank.top() + tank.height() * 0.35));
    return pixmap;
}

}  // namespace tvx::about
