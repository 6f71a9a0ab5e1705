/*
 * Composes file bytes by appending text, CR LF pairs and TABs; a count of zero or less appends
 * nothing.
 */
#include "file/calibration_output.h"

namespace tvx {

void CalibrationOutput::WriteText(std::string_view text) { bytes_.append(text); }

void CalibrationOutput::WriteLineEnds(int n) {
    for (int i = 0; i < n; ++i) bytes_.append("\r\n");
}

void CalibrationOutput::WriteTabs(int n) {
    if (n > 0) bytes_.append(static_cast<std::size_t>(n), '\t');
}

}  // namespace tvx
