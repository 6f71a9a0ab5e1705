// The groups of a compartment page.
#include "ui/pages/layout_helpers.h"
#include "ui/pages/page_layouts.h"

namespace tvx::ui {
namespace {

using namespace layout;

// Each entry becomes one child widget of its group box, placed at the x and y shown relative to
// the box; a result label sits by its right end, so "SerialNumber" at 203 with width 60 gets its
// left edge at 203 + 9 - 60 = 152 and ends at 212.
constexpr ControlLayout kSerialNumber[] = {
    Caption("SerialNumberLabel", 16, 24, "QRX500-30 Serial Number:", "SerialNumber"),
    Caption("RecoveriesLabel", 16, 40, "Recoveries:", "Recoveries"),
    Result("SerialNumber", 203, 24, 60),
    Result("Recoveries", 203, 40, 60),
};

// Results here are 50 wide at 199, so each spans 158 to 208 and ends before the check boxes at
// 216. "LastReadingResult" at 147 with width 140 starts at 16, level with the captions, and ends
// at 156, before Expand at 160.
constexpr ControlLayout kDynamicData[] = {
    Caption("LevelLabel", 16, 24, "LevelLabel", "LevelResult"),
    Caption("CompensatedLevelLabel", 16, 56, "Compensated Level", "CompensatedLevel"),
    Caption("FiducialTicksLabel", 16, 72, "Fiducial Ticks", "FidResult"),
    Caption("NumberOfTicksLabel", 16, 88, "No. of Ticks", "TicksResult"),
    Caption("RawLabel", 16, 104, "Raw Level", "RawResult"),
    Caption("SensorTempLabel", 16, 120, "Sensor Temp.", "SensorTempResult"),
    Caption("ProdTempActualLabel", 16, 136, "Product Temp.", "ProdTempActual"),
    Caption("ProdTemp0Label", 16, 152, "0°C Product Temp. Ref.", "ProdTemp0"),
    Caption("ProdTemp546Label", 16, 168, "54.6°C Product Temp. Ref.", "ProdTemp546"),
    Result("LevelResult", 199, 24, 50),
    Result("WaitFlagResult", 199, 40, 80),
    Result("CompensatedLevel", 199, 56, 50),
    Result("FidResult", 199, 72, 50),
    Result("TicksResult", 199, 88, 50),
    Result("RawResult", 199, 104, 50),
    Result("SensorTempResult", 199, 120, 50),
    Result("ProdTempActual", 199, 136, 50),
    Result("ProdTemp0", 199, 152, 50),
    Result("ProdTemp546", 199, 168, 50),
    Check("LevelCheckBox", 216, 24, "Level", false),
    Check("CompensatedLevelCheckBox", 216, 56, "Compensated Level", false),
    Check("FidCheckBox", 216, 72, "Fiducial Ticks"),
    Check("RawCheckBox", 216, 104, "Raw Level"),
    Check("ProdTempActualCheckBox", 216, 136, "Product Temp."),
    Check("ProdTemp0CheckBox", 216, 152, "0°C Product Temp. Ref."),
    Check("ProdTemp546CheckBox", 216, 168, "54.6°C Product Temp. Ref."),
    Button("Expand", 160, 189, 75, "Expand >>"),
    // While the link is down: when the readings above were taken. A result is placed by its
    // right end, so this one fills the room left of Expand.
    Result("LastReadingResult", 147, 193, 140, ""),
};

// Edit and MaskEdit entries both become line edits, and a length above zero caps what can be
// typed. A zero length leaves the edit without a cap. Each caption here is given its field as
// buddy once the group is built, and the field's accessible name is the caption with its trailing
// colon dropped.
constexpr ControlLayout kDigitalData[] = {
    Caption("ConversionFactorLabel", 16, 24, "Conversion Factor:", "ConversionFactorEdit"),
    Caption("WindowLabel", 16, 48, "Window:", "WindowEdit"),
    Caption("ThresholdLabel", 16, 72, "Threshold:", "ThresholdCombo"),
    Caption("ScaleOffsetLabel", 16, 96, "Scale Offset:", "ScaleOffsetEdit"),
    Caption("RangeLabel", 16, 120, "Range:", "RangeEdit"),
    Caption("GainLabel", 16, 144, "Gain:", "GainEdit"),
    Edit("ConversionFactorEdit", 128, 20, 105, 6),
    Edit("WindowEdit", 128, 44, 105, 3),
    Combo("ThresholdCombo", 128, 68, 105),
    Edit("ScaleOffsetEdit", 128, 92, 105, 3),
    Edit("RangeEdit", 128, 116, 105, 3),
    Edit("GainEdit", 128, 140, 105, 3),
};

// Holds the same six fields as the digital data group, at the same positions, under other names.
// The two rows differ in caption: range and gain read "Fid. Gain:" and "Sensitivity:". The scale
// offset edit here also takes four characters where the other takes three.
constexpr ControlLayout kDigitalDataE[] = {
    Caption("ConversionFactorLabel_e", 16, 24, "Conversion Factor:", "ConversionFactorEdit_e"),
    Caption("WindowLabel_e", 16, 48, "Window:", "WindowEdit_e"),
    Caption("ThresholdLabel_e", 16, 72, "Threshold:", "ThresholdCombo_e"),
    Caption("ScaleOffsetLabel_e", 16, 96, "Scale Offset:", "ScaleOffsetEdit_e"),
    Caption("RangeLabel_e", 16, 120, "Fid. Gain:", "RangeEdit_e"),
    Caption("GainLabel_e", 16, 144, "Sensitivity:", "GainEdit_e"),
    Edit("ConversionFactorEdit_e", 128, 20, 105, 6),
    Edit("WindowEdit_e", 128, 44, 105, 3),
    Combo("ThresholdCombo_e", 128, 68, 105),
    Edit("ScaleOffsetEdit_e", 128, 92, 105, 4),
    Edit("RangeEdit_e", 128, 116, 105, 3),
    Edit("GainEdit_e", 128, 140, 105, 3),
};

// Two captioned edits, one row every 24 pixels, the captions at x 16 and the edits at x 128.
constexpr ControlLayout kOffset[] = {
    Caption("OffsetmmLabel", 16, 24, "Offset (mm):", "OffsetmmEdit"),
    Caption("OffsetLLabel", 16, 48, "Offset (L):", "OffsetLEdit"),
    Edit("OffsetmmEdit", 128, 20, 105),
    Edit("OffsetLEdit", 128, 44, 105),
};

// The result ends at 222 + 9 = 231, so with width 60 it spans 171 to 231, beneath the combo that
// runs from 176 to 233.
constexpr ControlLayout kVolumeAdjustment[] = {
    Caption("VolumeAdjustmentEnableLabel", 16, 24,
            "Enable Volume Adjustment:", "VolumeAdjustCombo"),
    Caption("VolumeAdjustmentFactorLabel", 16, 48, "Volume Adjustment:", "VolumeAdjust"),
    Combo("VolumeAdjustCombo", 176, 20, 57),
    Result("VolumeAdjust", 222, 48, 60),
};

// MaskEdit entries are line edits that also carry the masked property, which marks them apart from
// the plain edits.
constexpr ControlLayout kWarningLevels[] = {
    Caption("L2Label", 16, 24, "L2 (MAX+):", "L2Edit"),
    Caption("L3Label", 16, 48, "L3:", "L3Edit"),
    Caption("SFLLabel", 16, 72, "SFL:", "SFLEdit"),
    Caption("L4Label", 16, 96, "L4:", "L4Edit"),
    Caption("L5Label", 16, 120, "L5:", "L5Edit"),
    Caption("L6Label", 16, 144, "L6 (MIN-):", "L6Edit"),
    MaskEdit("L2Edit", 128, 20, 104),
    MaskEdit("L3Edit", 128, 44, 104),
    MaskEdit("SFLEdit", 128, 68, 104),
    MaskEdit("L4Edit", 128, 92, 104),
    MaskEdit("L5Edit", 128, 116, 104),
    MaskEdit("L6Edit", 128, 140, 104),
};

// Its fields start at x 158, further right than the other groups' fields at 128, and are 75 wide
// so they end at 233 like those fields.
constexpr ControlLayout kHeightData[] = {
    Caption("CompartmentHeightLabel", 16, 24, "Compartment Height:", "CompartmentHeightEdit"),
    Caption("SLMaxLabel", 16, 48, "S/L Max:", "SLMaxEdit"),
    Caption("DatumOffsetLabel", 16, 72, "Datum Offset:", "DatumOffsetEdit"),
    Caption("DielectricConstantLabel", 16, 96, "Dielectric Constant:", "DielectricConstantCombo"),
    Edit("CompartmentHeightEdit", 158, 20, 75),
    Edit("SLMaxEdit", 158, 44, 75, 0, false),
    MaskEdit("DatumOffsetEdit", 158, 68, 75),
    Combo("DielectricConstantCombo", 158, 92, 75),
};

// The grid is written as a plain aggregate: its name, kind and a 265 by 367 box, with no text or
// hint. The grid and the buttons are built as children of the tab control itself, not of either
// tab.
constexpr ControlLayout kArrays[] = {
    {"Array", ControlKind::Grid, 8, 26, 265, 367},
    Button("CalibrateByFilling", 8, 400, 88, "By filling...", "Calibrate by filling..."),
    Button("Reset", 104, 400, 75, "Reset Data", "Reset Data"),
    Button("ApplyArray", 184, 400, 75, "Apply", "Apply Data"),
};

// Groups fall in columns at x 8, 264 and 520 on the page. Every group is filled opaque, so of the
// two digital data groups at 8, 328 only the one in front is visible. The tab control's caption is
// split at "|" into its two tab titles.
constexpr GroupLayout kGroups[] = {
    {"SerialNumberGroupBox", GroupKind::GroupBox, " Serial Number ", PageKind::Compartment, 8, 32,
     249, 65, kSerialNumber},
    {"DynamicData", GroupKind::GroupBox, " Dynamic Data ", PageKind::Compartment, 8, 101, 249, 220,
     kDynamicData},
    // The two digital data groups lie on the same place; the page refresh brings the one of the
    // compartment's sensor generation to the front.
    {"DigitalData", GroupKind::GroupBox, " Digital Data ", PageKind::Compartment, 8, 328, 249, 169,
     kDigitalData},
    {"DigitalData_e", GroupKind::GroupBox, " Digital Data ", PageKind::Compartment, 8, 328, 249,
     169, kDigitalDataE},
    {"Offset", GroupKind::GroupBox, " Offset ", PageKind::Compartment, 264, 32, 249, 73, kOffset},
    {"VolumeAdjustmentGroup", GroupKind::GroupBox, " Volume Adjustment ", PageKind::Compartment,
     264, 112, 249, 73, kVolumeAdjustment},
    {"WarningLevels", GroupKind::GroupBox, " Warning Levels ", PageKind::Compartment, 264, 192, 249,
     177, kWarningLevels},
    {"HeightData", GroupKind::GroupBox, " Compartment Height Data ", PageKind::Compartment, 264,
     376, 249, 121, kHeightData},
    {"TabControl2", GroupKind::TabControl, "Thermal Drift Array|Level Volume Array",
     PageKind::Compartment, 520, 32, 281, 433, kArrays},
};

}  // namespace

// The span points into a static constexpr table, so it stays valid for the whole run of the
// program.
std::span<const GroupLayout> CompartmentGroups() { return kGroups; }

}  // namespace tvx::ui
