#pragma once

class QWidget;

namespace tvx::ui {

// Places a window, sized as it will show, in the middle of its screen's free area. On a screen
// too small for it, it starts at the free area's top left corner, so that its title bar and menu
// stay within reach.
void CentreOnScreen(QWidget& window);

}  // namespace tvx::ui
