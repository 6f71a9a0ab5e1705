/*
 * Draws the three pictures above the pages into pixmaps with QPainter and hands each to a new
 * QLabel child of the parent through PictureLabel, which sets the object name and a fixed
 * geometry. MakeDataImg makes its label empty and leaves the drawing and sizing to ShowDataTitle,
 * which can be called again later to change the title. All three use the blue of kMarkBlue.
 */
#include "ui/pages/page_images.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include "ui/pages/page_font.h"

namespace tvx::ui {
namespace {

const QColor kMarkBlue(0, 70, 140);

QLabel* PictureLabel(QWidget& parent, const char* name, const QRect& place, const QPixmap& pix) {
    auto* label = new QLabel(&parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setPixmap(pix);
    return label;
}

}  // namespace

QLabel* MakeLittleLogo(QWidget& parent) {
    QPixmap pix(17, 17);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kMarkBlue);
    p.setPen(Qt::NoPen);
    // The half-pixel offset keeps the antialiased edge of the 16-pixel square inside the 17-pixel
    // pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, 16, 16), 3, 3);
    p.setPen(Qt::white);
    QFont font = PageFont();
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 17, 17), Qt::AlignCenter, QStringLiteral("S"));
    p.end();
    return PictureLabel(parent, "LittleLogo", QRect(6, 2, 17, 17), pix);
}

QLabel* MakeDataImg(QWidget& parent) {
    // Width 0 holds only until ShowDataTitle resizes the label to its text; x 30 leaves 7 pixels
    // after the logo, which ends at 23 (6 + 17).
    auto* label = PictureLabel(parent, "DataImg", QRect(30, 2, 0, 17), QPixmap());
    ShowDataTitle(*label, QString::fromLatin1(kControllerDataTitle));
    return label;
}

void ShowDataTitle(QLabel& dataImg, const QString& title) {
    QFont font = PageFont();
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(title) + 4;
    QPixmap pix(width, 17);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setPen(kMarkBlue);
    p.setFont(font);
    p.drawText(QRect(0, 0, width, 17), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.end();
    dataImg.setPixmap(pix);
    dataImg.resize(width, 17);
    // A picture has no text of its own to read out.
    dataImg.setAccessibleName(title);
}

QLabel* MakeSideImg(QWidget& parent) {
    QPixmap pix(120, 4);
    QPainter p(&pix);
    QLinearGradient fade(0, 0, 120, 0);
    fade.setColorAt(0, Qt::white);
    fade.setColorAt(1, kMarkBlue);
    p.fillRect(pix.rect(), fade);
    p.end();
    // Placed once from the parent's width at this call, 8 pixels in from its right edge (120 + 8);
    // a later resize of the parent does not move it.
    return PictureLabel(parent, "SideImg", QRect(parent.width() - 128, 9, 120, 4), pix);
}

}  // namespace tvx::ui
