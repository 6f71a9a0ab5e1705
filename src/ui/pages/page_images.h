#pragma once

class QLabel;
class QWidget;

namespace tvx::ui {

// The pictures above the pages, drawn at run time so the program ships no image files:
// `LittleLogo` (the maker's mark, top left), `DataImg` (the title of the data view) and
// `SideImg` (an accent at the right).
QLabel* MakeLittleLogo(QWidget& parent);
QLabel* MakeDataImg(QWidget& parent);
QLabel* MakeSideImg(QWidget& parent);

}  // namespace tvx::ui
