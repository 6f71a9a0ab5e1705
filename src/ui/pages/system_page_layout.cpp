// The groups of the System Data page.
#include "ui/pages/layout_helpers.h"
#include "ui/pages/page_layouts.h"

namespace tvx::ui {
namespace {

using namespace layout;

// CPU information: three captions, each naming the result field it belongs to, with the results in
// one column at 224.
constexpr ControlLayout kCpuInfo[] = {
    Caption("SoftwareLabel", 16, 24, "CPU Software Version:", "FirmwareResult"),
    Caption("PowerIntLabel", 16, 40, "Power Interrupts:", "PowerIntResult"),
    Caption("ResetRegLabel", 16, 56, "Reset Register:", "ResetRegResult"),
    Result("FirmwareResult", 224, 24, 90),
    Result("PowerIntResult", 224, 40, 90),
    Result("ResetRegResult", 224, 56, 90),
};

// Rows 24 apart; fields start at 128 except the narrower compartment-count drop-down at 160, which
// ends at the same 233 (160 + 73 = 128 + 105).
constexpr ControlLayout kVehicleInfo[] = {
    Caption("CompanyNameLabel", 16, 24, "Company Name:", "CompanyEdit"),
    Caption("VehicleIDLabel", 16, 48, "Vehicle ID:", "VehicleIDEdit"),
    Caption("UnitsLabel", 16, 72, "Units of Measurment:", "UnitsCombo"),
    Caption("NumberOfCompartmentsLabel", 16, 96, "Number of Compartments:", "CompartmentCombo"),
    Edit("CompanyEdit", 128, 21, 105, 15),
    Edit("VehicleIDEdit", 128, 45, 105, 6),
    Combo("UnitsCombo", 128, 69, 105),
    Combo("CompartmentCombo", 160, 93, 73),
};

// The Sondrelix and Host date and time texts in two rows, then the two pickers under the plain
// "Specified" text; each Apply button sits level with the row it applies, at 42 and 85 against
// rows 48 and 88.
constexpr ControlLayout kTimeDate[] = {
    Caption("SondrelixTimeLabel", 16, 24, "Sondrelix", "SondrelixTime"),
    Caption("Label4", 16, 48, "Host", "HostTimeString"),
    Text("Label5", 16, 72, "Specified"),
    Text("SondrelixDate", 75, 24, "/"),
    Text("SondrelixTime", 128, 24, "/"),
    Text("HostDateString", 75, 48, "/"),
    Text("HostTimeString", 128, 48, "/"),
    {"DateTimePicker2", ControlKind::DatePicker, 16, 88, 89, 21, "Specified date"},
    {"DateTimePicker1", ControlKind::TimePicker, 112, 88, 57, 21, "Specified time"},
    Button("TimeButtonControl", 184, 42, 57, "Apply", "Apply Host Date & Time"),
    Button("SetDT", 184, 85, 57, "Apply", "Apply Specified Date & Time"),
};

constexpr ControlLayout kPrinterSettings[] = {
    Caption("PrinterTypeLabel", 16, 24, "Printer Type:", "PrinterTypeCombo"),
    Caption("PrinterBaudLabel", 16, 48, "Printer Baud:", "PrinterBaudCombo"),
    Caption("PrinterAckLabel", 16, 72, "Printer Acknowledge:", "PrinterAckCombo"),
    // The design caption repeats the row above; the page refresh gives it its element's label.
    Caption("PrinterCopiesLabel", 16, 96, "Printer Acknowledge:", "PrinterCopiesCombo"),
    Combo("PrinterTypeCombo", 128, 20, 105),
    Combo("PrinterBaudCombo", 128, 44, 105),
    Combo("PrinterAckCombo", 128, 68, 105),
    Combo("PrinterCopiesCombo", 128, 92, 105),
};

// Four drop-downs, each 3 pixels above its caption's row and ending at 233 (144 + 89) like the
// fields of the other groups.
constexpr ControlLayout kGeneralOptions[] = {
    Caption("SealedParcelL", 16, 24, "Sealed Parcel:", "SealedParcel"),
    Caption("WetlegSensorsL", 16, 48, "Wetleg Sensors Used:", "WetlegSensors"),
    Caption("TempConversionL", 16, 72, "Temperature Conversion:", "TempConversion"),
    Caption("VolumeDispL", 16, 96, "Volume Display:", "VolumeDisp"),
    Combo("SealedParcel", 144, 21, 89),
    Combo("WetlegSensors", 144, 45, 89),
    Combo("TempConversion", 144, 69, 89),
    Combo("VolumeDisp", 144, 93, 89),
};

// Rows 34 pixels apart (28, 62, 96), spread over the group's height where the other groups step by
// 24.
constexpr ControlLayout kFlowRate[] = {
    Caption("MinFlowRateL", 16, 28, "Minimum Flow Rate:", "MinFlowRate"),
    Caption("NoofSamplesL", 16, 62, "No. of samples:", "NoofSamples"),
    Caption("SamplingperiodL", 16, 96, "Sampling period [sec]:", "Samplingperiod"),
    Edit("MinFlowRate", 144, 21, 89, 4),
    Edit("NoofSamples", 144, 56, 89, 1),
    Edit("Samplingperiod", 144, 92, 89, 1),
};

// A single caption and drop-down row.
constexpr ControlLayout kT4Settings[] = {
    Caption("T4ConnectionL", 16, 28, "T4 Connection:", "T4Connection"),
    Combo("T4Connection", 144, 25, 89),
};

// Two columns of group boxes 249 wide at 8 and 264, with rows of height 121 at 120, 248 and 376, 7
// pixels apart (120 + 121 = 241, next at 248); the right column has no group level with CPU
// Information at 32.
constexpr GroupLayout kGroups[] = {
    {"CPUInfo", GroupKind::GroupBox, " CPU Information ", PageKind::SystemData, 8, 32, 249, 81,
     kCpuInfo},
    {"VehicleInfo", GroupKind::GroupBox, " Vehicle Information ", PageKind::SystemData, 8, 120, 249,
     121, kVehicleInfo},
    {"TimeDateGroup", GroupKind::GroupBox, " Date and Time ", PageKind::SystemData, 8, 248, 249,
     121, kTimeDate},
    {"PrinterSettings", GroupKind::GroupBox, " Printer Settings ", PageKind::SystemData, 8, 376,
     249, 121, kPrinterSettings},
    {"TvxGeneralOpt", GroupKind::GroupBox, " Sondrelix General Options ", PageKind::SystemData, 264,
     120, 249, 121, kGeneralOptions},
    {"FlowRateSetting", GroupKind::GroupBox, " Flow Rate Settings ", PageKind::SystemData, 264, 248,
     249, 121, kFlowRate},
    {"T4Settings", GroupKind::GroupBox, " T4 Settings ", PageKind::SystemData, 264, 376, 249, 121,
     kT4Settings},
};

}  // namespace

// Returns a view of the static table, which stays valid after the call.
std::span<const GroupLayout> SystemDataGroups() { return kGroups; }

}  // namespace tvx::ui
