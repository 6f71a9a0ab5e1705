#pragma once

#include <QFont>

namespace tvx::ui {

// The pages' font: 11 pixels high, a sans-serif whose widths keep every caption of the layout
// whole between its left edge and its field (the layout was drawn for such a font). The first
// family present is used: Windows has Tahoma and Arial, Linux the metric-compatible families.
QFont PageFont();
// The history memo's fixed-pitch font, 11 pixels high.
QFont MemoFont();

}  // namespace tvx::ui
