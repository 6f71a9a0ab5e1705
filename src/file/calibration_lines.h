#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvx {

class Element;

// Cuts a calibration file into lines. CR LF ends a line, and so does a CR or an LF alone: files
// that passed through an editor or a version-control checkout with other line ends read the
// same as the ones this program writes.
class LineCursor {
  public:
    explicit LineCursor(std::string_view bytes) : bytes_(bytes) {}

    // The next line without its line end; nothing once no complete line is left.
    std::optional<std::string_view> Next();
    // The text after the last line end: the closing line of a complete file, or the cut-off
    // part of a file that ends early. It is never loaded.
    std::string_view Rest() const { return bytes_.substr(position_); }
    // Lines returned so far.
    int LineNumber() const { return lineNumber_; }

  private:
    std::string_view bytes_;
    std::size_t position_ = 0;
    int lineNumber_ = 0;
};

// The TAB-separated fields of a line. The first is the key or row number, blanks removed; the
// others stay as they are (a value keeps its blanks). A line without a TAB has no first field
// and the whole line as its second. Text after a fourth TAB is ignored; missing fields are empty.
struct LineFields {
    std::string first;
    std::string_view second;
    std::string_view third;
    std::string_view fourth;
};
LineFields SplitFields(std::string_view line);

// The line that opens a compartment's section: "-------- START OF DATA COMPARTMENT - 3 -----".
// Any line that begins like it counts as one, as it always has.
bool IsCompartmentLine(std::string_view line);
std::string CompartmentLine(std::uint8_t compartment);

// The compartment code that the section opened by `line` belongs to, after the section of
// `current` (0 before the first section). Sections come in order, each one the next compartment
// and "9" the last. A line that names its compartment ("1" to "9") is taken at its word, so a
// file that leaves a compartment out does not shift the sections after it into the wrong
// compartments. Nothing when the named compartment does not come after `current`: a section
// given twice or out of order would overwrite one compartment with another's values.
std::optional<std::uint8_t> SectionCompartment(std::string_view line, std::uint8_t current);

// A value as the file gives it, a number's decimal mark made the regional one. Files move between
// PCs whose regional settings differ, and the writer never writes thousands separators, so in a
// number either mark ('.' or ',') can only be its decimal point. Other texts stay as they are.
std::string InRegionalNumberFormat(const Element& element, std::string_view text);

}  // namespace tvx
