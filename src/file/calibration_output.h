#pragma once

#include <string>
#include <string_view>

namespace tvx {

// The bytes of a calibration file as they are composed; written to disk in one piece, so that a
// failed save never leaves half a file.
class CalibrationOutput {
  public:
    // The text's bytes, without terminator.
    void WriteText(std::string_view text);
    // n times CR LF.
    void WriteLineEnds(int n);
    // n times TAB.
    void WriteTabs(int n);

    const std::string& Bytes() const { return bytes_; }
    std::string TakeBytes() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

}  // namespace tvx
