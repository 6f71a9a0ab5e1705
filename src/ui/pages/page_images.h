#pragma once

class QLabel;
class QString;
class QWidget;

namespace tvx::ui {

// The pictures above the pages, drawn at run time so the program ships no image files:
// `LittleLogo` (the maker's mark, top left), `DataImg` (the title of the data view) and
// `SideImg` (an accent at the right).
QLabel* MakeLittleLogo(QWidget& parent);
QLabel* MakeDataImg(QWidget& parent);
// The title `DataImg` shows: whose values the pages hold.
inline constexpr char kControllerDataTitle[] = "Sondrelix controller data";
void ShowDataTitle(QLabel& dataImg, const QString& title);
QLabel* MakeSideImg(QWidget& parent);

}  // namespace tvx::ui
