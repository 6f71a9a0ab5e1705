#pragma once

#include <cstdint>

// Identifiers of the controller's data items that code outside the catalogue refers to by name.
namespace tvx::id {

inline constexpr std::uint8_t kVolume = 0;
inline constexpr std::uint8_t kWaitFlag = 1;
inline constexpr std::uint8_t kSoftwareVersion = 2;
inline constexpr std::uint8_t kDate = 5;
inline constexpr std::uint8_t kDateFormat = 6;
inline constexpr std::uint8_t kTime = 7;
inline constexpr std::uint8_t kCompanyName = 8;
inline constexpr std::uint8_t kVehicleId = 9;
inline constexpr std::uint8_t kUnits = 10;
inline constexpr std::uint8_t kNumberOfCompartments = 11;
inline constexpr std::uint8_t kPrinterType = 12;
inline constexpr std::uint8_t kPrinterBaud = 13;
inline constexpr std::uint8_t kNumberOfCopies = 14;
inline constexpr std::uint8_t kCompartmentHeight = 18;
inline constexpr std::uint8_t kDielectricConstant = 21;
inline constexpr std::uint8_t kThermalDrift = 23;
inline constexpr std::uint8_t kConversionFactor = 26;
inline constexpr std::uint8_t kLevelTable = 35;
inline constexpr std::uint8_t kWarningLevelFirst = 38;  // L2 .. L6: identifiers 38 to 43
inline constexpr std::uint8_t kWarningLevelLast = 43;
inline constexpr std::uint8_t kProductList = 55;
inline constexpr std::uint8_t kSortLevelTable = 56;
inline constexpr std::uint8_t kSortThermalDrift = 57;
inline constexpr std::uint8_t kSortProductList = 58;
inline constexpr std::uint8_t kResetLevelTable = 59;
inline constexpr std::uint8_t kResetThermalDrift = 60;
inline constexpr std::uint8_t kProductTemperatureRef1 = 61;
inline constexpr std::uint8_t kProductTemperatureRef2 = 62;
inline constexpr std::uint8_t kProductTemperature = 63;
inline constexpr std::uint8_t kSerialNumber = 64;
inline constexpr std::uint8_t kRecoveries = 65;
inline constexpr std::uint8_t kSealingMarginFirst = 66;  // sealing margins 1 to 8: 66 to 73
inline constexpr std::uint8_t kSealingMarginLast = 73;
inline constexpr std::uint8_t kCorrectedVolume = 74;
inline constexpr std::uint8_t kUncorrectedVolume = 75;
inline constexpr std::uint8_t kCorrectedWaitFlag = 76;
inline constexpr std::uint8_t kProductOfCompartment1 = 77;  // 77 to 85
inline constexpr std::uint8_t kEraseHistory = 86;
inline constexpr std::uint8_t kHistory = 87;
inline constexpr std::uint8_t kSamples = 93;
inline constexpr std::uint8_t kSamplingPeriod = 94;

}  // namespace tvx::id

namespace tvx::vtype {
inline constexpr std::uint8_t kReal0 = 0;         // single, shown with 0 decimals
inline constexpr std::uint8_t kReal1 = 1;         // single, shown with 1 decimal
inline constexpr std::uint8_t kReal6 = 3;         // single, shown with 6 decimals
inline constexpr std::uint8_t kUnsigned = 4;      // one byte under the mask, or two bytes
inline constexpr std::uint8_t kText = 5;          // text, or a one-byte choice code
inline constexpr std::uint8_t kHex = 6;           // one byte shown as two hex digits
inline constexpr std::uint8_t kDecimalText = 10;  // a number as text with 3 decimals
inline constexpr std::uint8_t kSigned16 = 11;     // signed 16-bit
}  // namespace tvx::vtype

namespace tvx::cls {
inline constexpr std::uint8_t kSystemSetting = 0;
inline constexpr std::uint8_t kClock = 1;
inline constexpr std::uint8_t kSystemStatus = 2;
inline constexpr std::uint8_t kHistory = 3;
inline constexpr std::uint8_t kCompartmentSetting = 4;
inline constexpr std::uint8_t kCompartmentReading = 5;
inline constexpr std::uint8_t kVolumeReading = 6;
inline constexpr std::uint8_t kCommand = 7;
}  // namespace tvx::cls

namespace tvx::readonly {
inline constexpr std::uint8_t kEditable = 0;
inline constexpr std::uint8_t kReadOnly = 1;
inline constexpr std::uint8_t kCommand = 2;
}  // namespace tvx::readonly
