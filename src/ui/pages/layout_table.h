#pragma once

#include <span>

#include "edit/page_kind.h"

// The page area as data: every group, field, label, grid and button with its name (the Qt
// objectName), kind, place, size, caption and limits. Positions are (left, top) inside the
// parent, sizes width x height, in pixels of the window's 11-pixel font.
namespace tvx::ui {

enum class ControlKind {
    Label,       // a caption or plain text
    Result,      // a right-aligned label that shows a value; `x` is where its text ends
    Edit,        // one-line edit field
    MaskEdit,    // edit field of the warning levels and the datum offset
    Combo,       // pick-only drop-down list
    CheckBox,    // 17 x 17, no text of its own
    Button,      // push button
    Memo,        // read-only text box
    DatePicker,  // date with a drop-down calendar
    TimePicker,  // time with up-down arrows
    Grid,        // table of cells
};

struct ControlLayout {
    const char* name;
    ControlKind kind;
    int x;
    int y;
    int width = 0;   // labels size themselves to their text; results span `width` left of x
    int height = 0;  // 0: the kind's usual height
    // Labels and buttons: their caption. Fields without a caption label: their accessible name.
    const char* text = "";
    // Caption labels: the field they caption (its buddy). Fields: nothing.
    const char* buddy = nullptr;
    int maxLength = 0;  // edit fields: at most this many characters (0: no limit)
    const char* hint = "";
    bool enabled = true;
};

// Which page shows a group; the common controls stay on every page.
enum class GroupKind { GroupBox, TabControl };

struct GroupLayout {
    const char* name;
    GroupKind kind;
    const char* caption;  // a group box's title; a tab control's tabs, separated by '|'
    PageKind page;
    int x;
    int y;
    int width;
    int height;
    std::span<const ControlLayout> controls;
};

// The page area's own tab set and the buttons that belong to every page.
inline constexpr int kPageAreaLeft = 0;
inline constexpr int kPageAreaTop = 21;
inline constexpr int kPageAreaWidth = 825;
inline constexpr int kPageAreaHeight = 530;
inline constexpr int kGridRowHeight = 18;

std::span<const GroupLayout> PageGroups();
std::span<const ControlLayout> CommonControls();

}  // namespace tvx::ui
