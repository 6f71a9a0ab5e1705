#pragma once

#include "ui/pages/layout_table.h"

// Short constructors for the layout tables, so each table row reads as one control.
namespace tvx::ui::layout {

constexpr ControlLayout Caption(const char* name, int x, int y, const char* text,
                                const char* buddy) {
    return {name, ControlKind::Label, x, y, 0, 0, text, buddy};
}
constexpr ControlLayout Text(const char* name, int x, int y, const char* text) {
    return {name, ControlKind::Label, x, y, 0, 0, text};
}
constexpr ControlLayout Result(const char* name, int x, int y, int room, const char* text = "/") {
    return {name, ControlKind::Result, x, y, room, 0, text};
}
constexpr ControlLayout Edit(const char* name, int x, int y, int width, int maxLength = 0,
                             bool enabled = true) {
    return {name, ControlKind::Edit, x, y, width, 21, "", nullptr, maxLength, "", enabled};
}
constexpr ControlLayout MaskEdit(const char* name, int x, int y, int width) {
    return {name, ControlKind::MaskEdit, x, y, width, 21};
}
constexpr ControlLayout Combo(const char* name, int x, int y, int width) {
    return {name, ControlKind::Combo, x, y, width, 21};
}
// `reading`: what the check box switches the polling of, its name for assistive tools until the
// page refresh names it after the reading's label.
constexpr ControlLayout Check(const char* name, int x, int y, const char* reading,
                              bool enabled = true) {
    return {name, ControlKind::CheckBox, x, y, 17, 17, reading, nullptr, 0, "", enabled};
}
constexpr ControlLayout Button(const char* name, int x, int y, int width, const char* text,
                               const char* hint = "") {
    return {name, ControlKind::Button, x, y, width, 25, text, nullptr, 0, hint};
}

}  // namespace tvx::ui::layout
