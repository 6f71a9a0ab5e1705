#pragma once

class QWidget;

namespace tvx::ui {

// Tab stops and tab order of the page area (`ArrangeTabOrder`): buttons, edit fields, drop-down
// lists, check boxes and tab bars are tab stops; grids, memos, date pickers and groups are not.
// Inside every group the order runs by right edge from left to right, and for the same right
// edge from top to bottom, matching the pages' columns of captions and right-aligned fields.
void ArrangeTabOrder(QWidget& root);

}  // namespace tvx::ui
