#pragma once

#include <QString>
#include <span>

#include "ui/pages/layout_table.h"

class QWidget;

namespace tvx::ui {

// Builds a group of the layout (a group box, or a tab control whose tabs share one area) with
// every control of its table, on `parent`. Caption labels get their field as buddy, and each
// field its caption as accessible name, so assistive tools find a field by the words beside it;
// a label that shows a value is named by the value, with its caption as "labelled by".
QWidget* BuildGroup(QWidget& parent, const GroupLayout& entry);

// Builds one control of a table on `parent`.
QWidget* BuildControl(QWidget& parent, const ControlLayout& entry);

// Ties the caption labels among `parent`'s direct children to their fields.
void ConnectCaptions(QWidget& parent, std::span<const ControlLayout> controls);

// Set on every field that a caption label names, so nothing else renames it.
inline constexpr char kCaptionedProperty[] = "tvxCaptioned";
// Set on the edit fields of the warning levels and the datum offset (masked edit fields).
inline constexpr char kMaskedProperty[] = "tvxMasked";

// The accessible name a caption gives its field: the caption without its closing colon.
QString AccessibleNameOf(const QString& caption);
// Names `field` by its caption; a label keeps the name of what it shows.
void NameByCaption(QWidget& field, const QString& caption);

// The height of a drop-down list's items.
inline constexpr int kComboItemHeight = 13;

}  // namespace tvx::ui
