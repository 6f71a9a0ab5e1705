// The groups of the product list page ("K.O.R.T.").
#include "ui/pages/layout_helpers.h"
#include "ui/pages/page_layouts.h"

namespace tvx::ui {
namespace {

using namespace layout;

// Wetleg status: a check box on the first row, then one caption and result per compartment, rows
// 16 pixels apart from 48 to 160 for compartments 1 to 8, and the gantry status after a larger
// step at 184.
constexpr ControlLayout kWetlegStatus[] = {
    Caption("WetlegLabel", 16, 24, "Wetleg Status:", "WetlegCheckBox"),
    Check("WetlegCheckBox", 216, 20, "Wetleg Status", false),
    // Never written; kept because the group has always carried it.
    Result("WetlegResult", 192, 24, 70, ""),
    Caption("WetLabel1", 32, 48, "Compartment 1:", "WetRes1"),
    Result("WetRes1", 192, 48, 70),
    Caption("WetLabel2", 32, 64, "Compartment 2:", "WetRes2"),
    Result("WetRes2", 192, 64, 70),
    Caption("WetLabel3", 32, 80, "Compartment 3:", "WetRes3"),
    Result("WetRes3", 192, 80, 70),
    Caption("WetLabel4", 32, 96, "Compartment 4:", "WetRes4"),
    Result("WetRes4", 192, 96, 70),
    Caption("WetLabel5", 32, 112, "Compartment 5:", "WetRes5"),
    Result("WetRes5", 192, 112, 70),
    Caption("WetLabel6", 32, 128, "Compartment 6:", "WetRes6"),
    Result("WetRes6", 192, 128, 70),
    Caption("WetLabel7", 32, 144, "Compartment 7:", "WetRes7"),
    Result("WetRes7", 192, 144, 70),
    Caption("WetLabel8", 32, 160, "Compartment 8:", "WetRes8"),
    Result("WetRes8", 192, 160, 70),
    Caption("GantryLabel", 16, 184, "Gantry Status:", "GantryResult"),
    Result("GantryResult", 192, 184, 70),
};

// The memo fills the group's width, and the three 75-wide buttons under it are 4 pixels apart (8 +
// 75 + 4 = 87), so the last ends at 241, the memo's right edge (8 + 233).
constexpr ControlLayout kHistory[] = {
    {"HistoryMemo", ControlKind::Memo, 8, 16, 233, 193, "History"},
    Button("HistoryRefresh", 8, 216, 75, "Refresh"),
    Button("HistorySave", 87, 216, 75, "Save"),
    Button("HistoryReset", 166, 216, 75, "Reset"),
};

// Nine compartment rows 24 pixels apart; each drop-down sits 3 pixels above its caption's row (21
// against 24), and each caption's last argument names the drop-down beside it.
constexpr ControlLayout kProducts[] = {
    Caption("SelProd1Label", 16, 24, "Compartment 1:", "SelProd1ComboBox"),
    Combo("SelProd1ComboBox", 128, 21, 105),
    Caption("SelProd2Label", 16, 48, "Compartment 2:", "SelProd2ComboBox"),
    Combo("SelProd2ComboBox", 128, 45, 105),
    Caption("SelProd3Label", 16, 72, "Compartment 3:", "SelProd3ComboBox"),
    Combo("SelProd3ComboBox", 128, 69, 105),
    Caption("SelProd4Label", 16, 96, "Compartment 4:", "SelProd4ComboBox"),
    Combo("SelProd4ComboBox", 128, 93, 105),
    Caption("SelProd5Label", 16, 120, "Compartment 5:", "SelProd5ComboBox"),
    Combo("SelProd5ComboBox", 128, 117, 105),
    Caption("SelProd6Label", 16, 144, "Compartment 6:", "SelProd6ComboBox"),
    Combo("SelProd6ComboBox", 128, 141, 105),
    Caption("SelProd7Label", 16, 168, "Compartment 7:", "SelProd7ComboBox"),
    Combo("SelProd7ComboBox", 128, 165, 105),
    Caption("SelProd8Label", 16, 192, "Compartment 8:", "SelProd8ComboBox"),
    Combo("SelProd8ComboBox", 128, 189, 105),
    Caption("SelProd9Label", 16, 216, "Compartment 9:", "SelProd9ComboBox"),
    Combo("SelProd9ComboBox", 128, 213, 105),
};

// Eight sealing-margin rows, with each edit field 4 pixels above its caption's row, where the
// products group has nine rows.
constexpr ControlLayout kSealingMargins[] = {
    Caption("SealingMargin1Label", 16, 24, "Sealing Margin 1", "SealingMargin1"),
    Edit("SealingMargin1", 158, 20, 75, 3),
    Caption("SealingMargin2Label", 16, 48, "Sealing Margin 2", "SealingMargin2"),
    Edit("SealingMargin2", 158, 44, 75, 3),
    Caption("SealingMargin3Label", 16, 72, "Sealing Margin 3", "SealingMargin3"),
    Edit("SealingMargin3", 158, 68, 75, 3),
    Caption("SealingMargin4Label", 16, 96, "Sealing Margin 4", "SealingMargin4"),
    Edit("SealingMargin4", 158, 92, 75, 3),
    Caption("SealingMargin5Label", 16, 120, "Sealing Margin 5", "SealingMargin5"),
    Edit("SealingMargin5", 158, 116, 75, 3),
    Caption("SealingMargin6Label", 16, 144, "Sealing Margin 6", "SealingMargin6"),
    Edit("SealingMargin6", 158, 140, 75, 3),
    Caption("SealingMargin7Label", 16, 168, "Sealing Margin 7", "SealingMargin7"),
    Edit("SealingMargin7", 158, 164, 75, 3),
    Caption("SealingMargin8Label", 16, 192, "Sealing Margin 8", "SealingMargin8"),
    Edit("SealingMargin8", 158, 188, 75, 3),
};

// The grid and its two buttons fill the tab control placed at 520: the grid ends at 273 (8 + 265)
// inside the control's 281 width and at 393 (26 + 367), and the buttons sit below it at 400.
constexpr ControlLayout kProductList[] = {
    {"TvxArray", ControlKind::Grid, 8, 26, 265, 367},
    Button("PSort", 104, 400, 75, "Sort", "Sort Product List"),
    Button("PApply", 184, 400, 75, "Apply", "Apply Product List"),
};

// Two columns of group boxes, at 8 and 264, each 249 wide, with the tab control as a third column
// at 520; the first column's groups end at 241 (32 + 209) and 497 (248 + 249), the second's at 273
// (32 + 241) and 497 (280 + 217).
constexpr GroupLayout kGroups[] = {
    {"WetlegStatus", GroupKind::GroupBox, " Wetleg Status ", PageKind::ProductList, 8, 32, 249, 209,
     kWetlegStatus},
    {"HistoryGroupBox", GroupKind::GroupBox, " History ", PageKind::ProductList, 8, 248, 249, 249,
     kHistory},
    {"ProductListGroupBox", GroupKind::GroupBox, " Products ", PageKind::ProductList, 264, 32, 249,
     241, kProducts},
    {"SealingMarginsGroupBox", GroupKind::GroupBox, " Sealing Margins ", PageKind::ProductList, 264,
     280, 249, 217, kSealingMargins},
    {"ProductList", GroupKind::TabControl, "Product List", PageKind::ProductList, 520, 32, 281, 433,
     kProductList},
};

}  // namespace

// The span views the constexpr table, which has static storage, so callers may keep it after the
// call returns.
std::span<const GroupLayout> ProductListGroups() { return kGroups; }

}  // namespace tvx::ui
