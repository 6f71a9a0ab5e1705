#pragma once

#include <array>
#include <cstdint>

namespace tvx {

// Per block number 0 to 68: whether the block exists once per compartment, and the exact
// payload length of the controller's answer (also the size of the block's write buffer).
class TCommandList {
  public:
    static constexpr int kBlockCount = 69;

    TCommandList() = default;

    // Ignored for block numbers outside 0..68.
    void Set(int block, std::uint8_t compartmentFlag, std::int32_t payloadLength);

    // 0 for any block number outside the table. Block numbers are taken as signed bytes,
    // so 128 and above are outside.
    std::uint8_t CompartmentFlag(int block) const;
    std::int32_t PayloadLength(int block) const;

  private:
    struct Entry {
        std::uint8_t compartmentFlag = 0;
        std::int32_t payloadLength = 0;
    };
    static bool InTable(int block);
    std::array<Entry, kBlockCount> entries_{};
};

// The controller's block table: the 35 blocks it knows, with their flags and lengths.
void FillBlockTable(TCommandList& table);

// Block numbers that the link and the catalogue refer to by name.
namespace block {
inline constexpr int kVolume = 0;
inline constexpr int kSoftware = 1;
inline constexpr int kClock = 2;
inline constexpr int kVehicle = 3;
inline constexpr int kPrinter = 4;
inline constexpr int kHeight = 6;
inline constexpr int kThermalDrift = 7;
inline constexpr int kLevelTable = 11;
inline constexpr int kWarningLevels = 13;
inline constexpr int kWetleg = 15;
inline constexpr int kResetThermalDrift = 16;
inline constexpr int kResetLevelTable = 17;
inline constexpr int kSort = 18;
inline constexpr int kProductList = 19;
inline constexpr int kCorrectedLevel = 24;
inline constexpr int kSealingMargins = 26;
inline constexpr int kSerialNumber = 28;
inline constexpr int kCompartmentProducts = 29;
inline constexpr int kEraseHistory = 30;
inline constexpr int kHistory = 31;
inline constexpr int kMode = 0x43;  // the letter C: enter and leave communication mode
}  // namespace block

// Blocks whose answers come one array row per frame.
inline bool IsArrayBlock(int b) {
    return b == block::kThermalDrift || b == block::kLevelTable || b == block::kProductList;
}

}  // namespace tvx
