/*
 * Centres a window, sized to its contents, on its screen's available area, keeping its top left
 * corner within that area.
 */
#include "ui/screen_centre.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tvx::ui {

void CentreOnScreen(QWidget& window) {
    window.adjustSize();
    const QScreen* screen = window.screen();
    if (screen == nullptr) return;
    const QRect room = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(room.center());
    window.move(std::max(frame.left(), room.left()), std::max(frame.top(), room.top()));
}

}  // namespace tvx::ui
