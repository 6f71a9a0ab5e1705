#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tvx {

class Element;
class TBoundaryControl;

// A text that should have been a number, for the value types whose callers decide what a
// failed conversion means (the editors show it, the file reader rejects the file).
class NumberConversionError : public std::runtime_error {
  public:
    explicit NumberConversionError(const std::string& text);
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

// The regional decimal separator used to format and parse real numbers (and the text that
// decimal-text values carry on the wire). Process-wide; '.' until set.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// Fixed-point with `decimals` decimals after rounding to 7 significant digits; more than 7 digits
// before the point give scientific notation.
std::string FormatFixed(double value, int decimals);
// General format with 7 significant digits.
std::string FormatGeneral(double value);
// A real number in the regional format (blanks around it allowed); nothing when it is not one.
std::optional<double> ParseReal(std::string_view text);
// A whole number in 32 bits (blanks around it allowed); nothing when it is not one.
std::optional<std::int32_t> ParseWhole(std::string_view text);

// The text the window shows and the calibration file stores.
std::string DisplayText(const Element& element);

// Stores the value given as text. Returns the element's new display text; or a message and
// stores nothing; or, for a real that is not a number, the text unchanged. Throws
// NumberConversionError where the value type leaves the decision to the caller.
std::string SetFromText(Element& element, std::string_view text);

struct Validation {
    bool accepted = true;
    std::string message;
};
// Checks without storing (no choice conversion). May throw NumberConversionError (type 10).
Validation Validate(const Element& element, std::string_view text);

// Rounds a received real to its shown decimals and adds the rule's receive offset.
void NormalizeAfterReceipt(Element& element);

bool RangeCheck(const TBoundaryControl& rule, float value);
bool CharacterCheck(const TBoundaryControl& rule, std::string_view text);

// The four low-level stores; each sets the received flag (an unsigned store into an element of
// another length than 1 or 2 stores nothing and leaves the flag).
void StoreReal(Element& element, double value);
void StoreSigned16(Element& element, std::int64_t value);
void StoreUnsigned(Element& element, std::int64_t value);
void StoreText(Element& element, std::string_view text);

// The 4 bytes as a big-endian single.
float ReadReal(const std::uint8_t* bytes);

// The message texts of the checks.
std::string OutOfRangeMessage(std::string_view text);         // "...  is out of range."
std::string DecimalOutOfRangeMessage(std::string_view text);  // "...  Is out of range. "
std::string InvalidCharactersMessage(std::string_view text, std::string_view allowed);

}  // namespace tvx
