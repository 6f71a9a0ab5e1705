/*
 * Converts element values between the controller's big-endian byte images and the texts the window
 * and calibration files show. Reals are formatted on their 7 significant decimal digits with a
 * process-wide separator, and choice codes are shown by name. EncodeText builds a new byte image
 * from a text and reports whether it was stored, refused, not a number or left unchanged.
 * SetFromText applies that image to the element and answers with the new display text or a
 * message. Validate checks a text without storing it, and NormalizeAfterReceipt rounds a received
 * real to what is shown.
 */
#include "data/value_codec.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "data/element.h"
#include "data/element_ids.h"
#include "data/value_encoding.h"

namespace tvx {

namespace {

// Atomic with relaxed order because only the character itself is shared; no other data is
// published with it.
std::atomic<char> g_decimalSeparator{'.'};

constexpr int kSignificantDigits = 7;
const char kHexDigits[] = "0123456789ABCDEF";

std::string HexByte(std::uint8_t byte) {
    return std::string{kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
}

// A finite value as its 7 significant digits and the power of ten of the first one, so that
// value = 0.d1d2...d7 * 10^(exponent + 1). Done on the decimal digits (not on the binary value)
// so that the later rounding to the shown decimals rounds the digits the user would see.
struct Digits {
    bool negative = false;
    std::string digits;  // exactly 7 characters '0'..'9'
    int exponent = 0;
};

// Precision 6 in scientific form gives one digit, a point and six digits, i.e. 7 significant
// digits: 1234.5678 gives "1.234568e+03", digits "1234568", exponent 3. Zero gives "0000000" with
// exponent 0. Callers pass finite values only.
Digits SignificantDigits(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                std::chars_format::scientific, kSignificantDigits - 1);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    Digits d;
    if (!text.empty() && text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c != '.') d.digits.push_back(c);
    }
    std::string_view exponent = text.substr(e + 1);
    // to_chars writes a '+' on positive exponents, which from_chars does not accept.
    if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), d.exponent);
    return d;
}

bool AllZero(std::string_view digits) {
    return digits.find_first_not_of('0') == std::string_view::npos;
}

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// Mantissa with the regional separator and no trailing zeros, then E, sign and at least two
// exponent digits.
std::string Scientific(const Digits& d) {
    // Trailing zeros go but one digit always stays: digits "1500000" with exponent 9 give
    // "1.5E+09", and "1000000" gives "1E+09".
    std::string mantissa = d.digits;
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    std::string out = d.negative ? "-" : "";
    out += mantissa.front();
    if (mantissa.size() > 1) {
        out += DecimalSeparator();
        out.append(mantissa, 1, std::string::npos);
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+',
                  std::abs(d.exponent));
    return out + exponent;
}

// Adds one to a string of decimal digits; may grow it by one digit.
void Increment(std::string& digits) {
    // Carries from the right: "0999" gives "1000", and an all-nines "999" grows to "1000".
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Element kinds whose one byte is a choice code rather than a character.
bool ShowsChoice(const Element& element) {
    const std::uint8_t type = element.ValueType();
    return (type == vtype::kText || type == vtype::kDecimalText) && element.Length() == 1 &&
           element.Identifier() != id::kSamples && element.Identifier() != id::kSamplingPeriod;
}

// "Undefined(0xHH)" as a display shows it; the code it names, when the text is exactly that.
std::optional<std::uint8_t> UndefinedCode(std::string_view text) {
    // The text must be exactly the prefix, two upper-case hex digits and ')'; "Undefined(0x3a)" is
    // refused because the table holds upper case only.
    constexpr std::string_view prefix = "Undefined(0x";
    if (text.size() != prefix.size() + 3 || text.substr(0, prefix.size()) != prefix ||
        text.back() != ')') {
        return std::nullopt;
    }
    auto nibble = [](char c) -> int {
        const char* p = std::strchr(kHexDigits, c);
        // strchr also finds the table's terminating zero, so '\0' is excluded by hand.
        return c != '\0' && p != nullptr ? static_cast<int>(p - kHexDigits) : -1;
    };
    const int high = nibble(text[prefix.size()]);
    const int low = nibble(text[prefix.size() + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<std::uint8_t>(high * 16 + low);
}

std::string RealText(const Element& element, int decimals) {
    // A real needs 4 bytes; a shorter element shows empty.
    if (element.Length() < 4) return "";
    return FormatFixed(ReadReal(element.Data()), decimals);
}

int DecimalsOf(std::uint8_t valueType) {
    switch (valueType) {
        case vtype::kReal1:
            return 1;
        case vtype::kReal6:
            return 6;
        default:
            return 0;
    }
}

bool IsReal(std::uint8_t valueType) {
    return valueType == vtype::kReal0 || valueType == vtype::kReal1 || valueType == vtype::kReal6;
}

// A value beyond the single range becomes infinity when narrowed: 1e39 fails, 3e38 passes.
bool FitsSingle(double value) { return std::isfinite(static_cast<float>(value)); }

const TBoundaryControl* RangeRule(const Element& element) {
    const TBoundaryControl* rule = element.Rule();
    return rule != nullptr && rule->IsRange() ? rule : nullptr;
}

const TBoundaryControl* CharacterRule(const Element& element) {
    const TBoundaryControl* rule = element.Rule();
    return rule != nullptr && rule->IsCharacters() ? rule : nullptr;
}

double RealOrThrow(std::string_view text) {
    if (auto value = ParseReal(text)) return *value;
    throw NumberConversionError(std::string(text));
}

}  // namespace

NumberConversionError::NumberConversionError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid number"), text_(text) {}

char DecimalSeparator() { return g_decimalSeparator.load(std::memory_order_relaxed); }

void SetDecimalSeparator(char separator) {
    g_decimalSeparator.store(separator, std::memory_order_relaxed);
}

// Rounds twice: to 7 significant digits in SignificantDigits, then to the wanted decimals on those
// digits.
std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (decimals < 0) decimals = 0;
    const Digits d = SignificantDigits(value);
    const int integerDigits = d.exponent + 1;
    // More than 7 integer digits cannot be shown exactly: 123456789 gives "1.234568E+08" whatever
    // the decimals.
    if (integerDigits > kSignificantDigits) return Scientific(d);

    // The 7 digits stand for an integer N times 10^(exponent - 6); the result is an integer M
    // times 10^-decimals, rounded half away from zero on the decimal digits.
    const int shift = d.exponent - (kSignificantDigits - 1) + decimals;
    std::string scaled;
    // Example 1234.5678 with 2 decimals: digits "1234568", exponent 3, shift -1, so keep 6 digits,
    // "123456", and the dropped '8' rounds it up to "123457", shown as "1234.57". With 6 decimals
    // the shift is 3 and three zeros are appended instead.
    if (shift >= 0) {
        scaled = d.digits;
        scaled.append(static_cast<std::size_t>(shift), '0');
    } else if (-shift <= kSignificantDigits) {
        const std::size_t keep = static_cast<std::size_t>(kSignificantDigits + shift);
        // Keep 0 means every digit lies below the last decimal: 0.004 with 2 decimals keeps "0"
        // and its first dropped digit '4' leaves it "0". A carry can add a digit: 0.96 with 1
        // decimal keeps "9", then rounds to "10", shown "1.0".
        scaled = keep == 0 ? std::string(1, '0') : d.digits.substr(0, keep);
        if (d.digits[keep] >= '5') Increment(scaled);
    } else {
        // Values more than 7 places below the last decimal, e.g. 1e-9 with no decimals, are zero.
        scaled = "0";
    }
    if (scaled.size() <= static_cast<std::size_t>(decimals)) {
        // Pads with zeros so at least one digit stands before the separator: "0" with 2 decimals
        // becomes "000", shown "0.00".
        scaled.insert(0, static_cast<std::size_t>(decimals) + 1 - scaled.size(), '0');
    }
    std::string out;
    // A value that rounds to nothing shows as zero, never as "-0".
    if (d.negative && !AllZero(scaled)) out += '-';
    out.append(scaled, 0, scaled.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) {
        out += DecimalSeparator();
        out.append(scaled, scaled.size() - static_cast<std::size_t>(decimals), std::string::npos);
    }
    return out;
}

std::string FormatGeneral(double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (value == 0) return "0";
    const Digits d = SignificantDigits(value);
    // Scientific for 7 or more integer digits or below 1e-5; otherwise as many decimals as make 7
    // significant digits.
    if (d.exponent >= kSignificantDigits || d.exponent < -5) return Scientific(d);
    const int decimals = kSignificantDigits - 1 - d.exponent;
    std::string out = FormatFixed(value, decimals);
    const std::size_t point = out.find(DecimalSeparator());
    // Trailing zeros, then a bare separator, are removed: 12.5 formats as "12.50000" and shows
    // "12.5"; 100 gives "100.0000", then "100." and "100".
    if (point != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.size() == point + 1) out.pop_back();
    }
    return out;
}

// Accepts an optional sign, digits with at most one regional separator and at least one digit in
// all, then an optional exponent with at least one digit, and nothing else. With ',' set, "1.5" is
// refused; ".5" and "5." are accepted. Hex, "inf" and "nan" are never accepted.
std::optional<double> ParseReal(std::string_view text) {
    const std::string trimmed = Trim(text);
    const char separator = DecimalSeparator();
    std::size_t i = 0;
    const std::size_t n = trimmed.size();
    std::string plain;  // the number with '.' as its point, for the locale-free converter
    if (i < n && (trimmed[i] == '+' || trimmed[i] == '-')) {
        if (trimmed[i] == '-') plain += '-';
        ++i;
    }
    int mantissaDigits = 0;
    while (i < n && IsDigit(trimmed[i])) {
        plain += trimmed[i++];
        ++mantissaDigits;
    }
    if (i < n && trimmed[i] == separator) {
        plain += '.';
        ++i;
        while (i < n && IsDigit(trimmed[i])) {
            plain += trimmed[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (i < n && (trimmed[i] == 'e' || trimmed[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < n && (trimmed[i] == '+' || trimmed[i] == '-')) plain += trimmed[i++];
        int exponentDigits = 0;
        while (i < n && IsDigit(trimmed[i])) {
            plain += trimmed[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // from_chars reports out of range for texts such as "1e999", which give nothing.
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseWhole(std::string_view text) {
    const std::string trimmed = Trim(text);
    std::string_view digits = trimmed;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    // Accumulates in 64 bits and stops once past 2^31, so no digit string can overflow. The
    // magnitude 2^31 is kept so "-2147483648" parses, while "2147483648" is refused below.
    std::int64_t value = 0;
    for (char c : digits) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            return std::nullopt;
        }
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The caller must supply at least 4 readable bytes.
float ReadReal(const std::uint8_t* bytes) {
    const std::uint32_t bits = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                               (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
    return std::bit_cast<float>(bits);
}

std::string DisplayText(const Element& element) {
    const std::uint8_t* data = element.Data();
    const std::int32_t length = element.Length();
    switch (element.ValueType()) {
        case vtype::kReal0:
        case vtype::kReal1:
        case vtype::kReal6:
            return RealText(element, DecimalsOf(element.ValueType()));
        case vtype::kUnsigned:
            // One byte shows only its masked bits. Two or more bytes read the first two as a
            // big-endian number without the mask: 01 2C shows "300".
            if (length == 1) return std::to_string(data[0] & element.Mask());
            if (length >= 2) return std::to_string(data[0] * 256 + data[1]);
            return "";
        case vtype::kSigned16:
            if (length < 2) return "";
            // Two's complement: FF FE shows "-2".
            return std::to_string(static_cast<std::int16_t>((data[0] << 8) | data[1]));
        case vtype::kHex:
            if (length < 1) return "";
            return HexByte(data[0] & element.Mask());
        case vtype::kText:
        case vtype::kDecimalText: {
            if (!ShowsChoice(element)) return element.RawText();
            const std::uint8_t code = data[0] & element.Mask();
            if (auto text = element.ChoiceTextForCode(code)) return *text;
            return "Undefined(0x" + HexByte(code) + ")";
        }
        default:
            return element.RawText();
    }
}

namespace {

// What a character rule judges. A text shorter than its field is shown and saved with the
// blanks that pad it; they are not characters the user gave, so the rule does not judge them. A
// text of blanks only is judged as it is: the rule says whether the field may be blank.
std::string_view RuledPart(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? text : text.substr(0, end + 1);
}

}  // namespace

namespace {

using Bytes = std::vector<std::uint8_t>;

// A copy of the current bytes: the Put helpers change the copy, and the element changes only when
// Put is called. The bits outside a mask come from this copy.
Bytes BytesOf(const Element& element) {
    const std::int32_t length = element.Length();
    if (length <= 0) return {};
    return Bytes(element.Data(), element.Data() + length);
}

// The byte images of the four stores; each says whether the element's kind takes the value.
bool PutReal(Bytes& bytes, double value) {
    if (bytes.size() < 4) return false;
    // Narrowed to a single and written big-endian, the inverse of ReadReal.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
    bytes[0] = static_cast<std::uint8_t>(bits >> 24);
    bytes[1] = static_cast<std::uint8_t>(bits >> 16);
    bytes[2] = static_cast<std::uint8_t>(bits >> 8);
    bytes[3] = static_cast<std::uint8_t>(bits);
    return true;
}

bool PutSigned16(Bytes& bytes, std::int64_t value) {
    if (bytes.size() < 2) return false;
    // Keeps the low 16 bits in two's complement: -2 gives FF FE.
    const auto low = static_cast<std::uint16_t>(static_cast<std::uint64_t>(value));
    bytes[0] = static_cast<std::uint8_t>(low >> 8);
    bytes[1] = static_cast<std::uint8_t>(low);
    return true;
}

bool PutUnsigned(Bytes& bytes, std::uint8_t mask, std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    if (bytes.size() == 1) {
        // Only this element's bits: the rest of the byte may belong to its buffer partner.
        bytes[0] = static_cast<std::uint8_t>((bytes[0] & ~mask) | (bits & mask));
        return true;
    }
    if (bytes.size() == 2) {
        bytes[0] = static_cast<std::uint8_t>(bits >> 8);
        bytes[1] = static_cast<std::uint8_t>(bits);
        return true;
    }
    // Other lengths take no unsigned value, so the caller stores nothing.
    return false;
}

void PutText(Bytes& bytes, std::uint8_t mask, std::string_view text) {
    // A one-byte element with the full mask 255 takes the plain copy below instead.
    if (bytes.size() == 1 && mask != 255) {
        // An empty text counts as the blank the rest of a text buffer is filled with.
        const auto first = static_cast<std::uint8_t>(text.empty() ? ' ' : text.front());
        bytes[0] = static_cast<std::uint8_t>((bytes[0] & ~mask) | (first & mask));
        return;
    }
    const std::size_t copied = std::min(bytes.size(), text.size());
    if (copied > 0) std::memcpy(bytes.data(), text.data(), copied);
    // Longer texts are cut to the field and shorter ones padded: "AB" in five bytes gives "AB   ".
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(copied), bytes.end(), ' ');
}

void Put(Element& element, const Bytes& bytes) {
    // Stores the whole image at once and marks the element received.
    element.CopyRawBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    element.SetReceived(true);
}

Encoding Stored(Bytes bytes, std::string text) {
    return {Encoding::Outcome::kStored, std::move(bytes), {}, std::move(text)};
}
// The text is taken by reference: a call may build the message from the same text it passes.
Encoding Refused(std::string message, const std::string& text) {
    return {Encoding::Outcome::kRefused, {}, std::move(message), text};
}
Encoding NotANumber(std::string text) {
    return {Encoding::Outcome::kNotANumber, {}, {}, std::move(text)};
}
Encoding Unchanged(std::string text) {
    return {Encoding::Outcome::kUnchanged, {}, {}, std::move(text)};
}

}  // namespace

// A choice's name is turned into its one-byte code before the type is looked at, so the code is
// what the byte store receives. Each branch either builds a complete new image or names why it
// stored nothing; the element itself is never touched here.
Encoding EncodeText(const Element& element, std::string_view given) {
    std::string text(given);
    if (auto code = element.ChoiceCodeForText(text)) {
        text = std::string(1, static_cast<char>(*code));
    } else if (ShowsChoice(element)) {
        // A code without a choice is shown as "Undefined(0xHH)"; taking that text back keeps
        // the byte, so a calibration file round-trips a value this program has no name for.
        if (auto undefined = UndefinedCode(text))
            text = std::string(1, static_cast<char>(*undefined));
    }

    Bytes bytes = BytesOf(element);
    switch (element.ValueType()) {
        case vtype::kReal0:
        case vtype::kReal1:
        case vtype::kReal6: {
            const std::optional<double> value = ParseReal(text);
            if (!value) return NotANumber(std::move(text));
            // A number beyond what a single holds would reach the controller as infinity.
            if (!FitsSingle(*value)) return Refused(OutOfRangeMessage(text), text);
            const TBoundaryControl* rule = RangeRule(element);
            if (rule != nullptr && !RangeCheck(*rule, static_cast<float>(*value))) {
                return Refused(OutOfRangeMessage(text), text);
            }
            if (!PutReal(bytes, *value)) return Unchanged(std::move(text));
            return Stored(std::move(bytes), std::move(text));
        }
        case vtype::kUnsigned:
        case vtype::kSigned16: {
            // No range rule is applied to whole numbers; PutUnsigned refuses only field lengths
            // other than 1 or 2.
            const std::optional<std::int32_t> value = ParseWhole(text);
            if (!value) return NotANumber(std::move(text));
            const bool put = element.ValueType() == vtype::kUnsigned
                                 ? PutUnsigned(bytes, element.Mask(), *value)
                                 : PutSigned16(bytes, *value);
            if (!put) return Unchanged(std::move(text));
            return Stored(std::move(bytes), std::move(text));
        }
        case vtype::kText: {
            const TBoundaryControl* rule = CharacterRule(element);
            // The empty text is the one that blanks the field whatever the rule.
            if (rule != nullptr && !text.empty() && !CharacterCheck(*rule, RuledPart(text))) {
                return Refused(InvalidCharactersMessage(text, rule->AllowedCharacters()), text);
            }
            PutText(bytes, element.Mask(), text);
            return Stored(std::move(bytes), std::move(text));
        }
        case vtype::kDecimalText: {
            const TBoundaryControl* rule = RangeRule(element);
            if (rule == nullptr) {
                PutText(bytes, element.Mask(), text);
                return Stored(std::move(bytes), std::move(text));
            }
            const std::optional<double> value = ParseReal(text);
            if (!value) return NotANumber(std::move(text));
            if (!RangeCheck(*rule, static_cast<float>(*value))) {
                return Refused(DecimalOutOfRangeMessage(text), text);
            }
            // Stored as text with 3 decimals in the regional format, e.g. "2,5" with ',' set gives
            // "2,500", cut to the field length by PutText. The encoding carries the given text,
            // not the formatted one.
            PutText(bytes, element.Mask(), FormatFixed(*value, 3));
            return Stored(std::move(bytes), std::move(text));
        }
        case vtype::kHex:
        default:
            return Unchanged(std::move(text));
    }
}

std::string SetFromText(Element& element, std::string_view given) {
    const Encoding encoding = EncodeText(element, given);
    switch (encoding.outcome) {
        case Encoding::Outcome::kStored:
            Put(element, encoding.bytes);
            // Read back from the stored bytes, so the caller sees the value as stored, e.g. a real
            // after its narrowing to a single.
            return DisplayText(element);
        case Encoding::Outcome::kRefused:
            return encoding.message;
        case Encoding::Outcome::kNotANumber:
            // Types 0 and 1 hand the text back; the others leave the decision to the caller.
            if (element.ValueType() == vtype::kReal0 || element.ValueType() == vtype::kReal1) {
                return encoding.text;
            }
            // Type 6 reals, whole types and decimal texts reach this throw.
            throw NumberConversionError(encoding.text);
        case Encoding::Outcome::kUnchanged:
        default:
            // Hex elements answer with an empty text; every other unchanged element answers with
            // its current display.
            return element.ValueType() == vtype::kHex ? "" : DisplayText(element);
    }
}

Validation Validate(const Element& element, std::string_view text) {
    // The single-range check runs for every real, with or without a rule; a text that does not
    // parse passes this step.
    if (IsReal(element.ValueType())) {
        const std::optional<double> value = ParseReal(text);
        if (value && !FitsSingle(*value)) return {false, OutOfRangeMessage(text)};
    }
    if (element.Rule() == nullptr) return {};
    switch (element.ValueType()) {
        case vtype::kReal0:
        case vtype::kReal1:
        case vtype::kReal6: {
            const TBoundaryControl* rule = RangeRule(element);
            if (rule == nullptr) return {};
            const std::optional<double> value = ParseReal(text);
            // With a range rule, a real that does not parse counts as out of range; without one it
            // is accepted.
            if (!value || !RangeCheck(*rule, static_cast<float>(*value))) {
                return {false, OutOfRangeMessage(text)};
            }
            return {};
        }
        case vtype::kText: {
            const TBoundaryControl* rule = CharacterRule(element);
            if (rule == nullptr || CharacterCheck(*rule, RuledPart(text))) return {};
            return {false, InvalidCharactersMessage(text, rule->AllowedCharacters())};
        }
        case vtype::kDecimalText: {
            const TBoundaryControl* rule = RangeRule(element);
            if (rule == nullptr) return {};
            // RealOrThrow lets the conversion error escape to the caller, unlike the real types
            // above.
            if (!RangeCheck(*rule, static_cast<float>(RealOrThrow(text)))) {
                return {false, OutOfRangeMessage(text)};
            }
            return {};
        }
        default:
            return {};
    }
}

void NormalizeAfterReceipt(Element& element) {
    const TBoundaryControl* rule = RangeRule(element);
    // Only reals under a range rule with all 4 bytes are rewritten.
    if (rule == nullptr || !IsReal(element.ValueType()) || element.Length() < 4) return;
    // Reading the shown text back drops the digits the window never shows, so what is written
    // later is what the user saw (plus the controller's offset).
    const std::optional<double> shown = ParseReal(DisplayText(element));
    if (!shown) return;  // a received NaN or infinity stays as it came
    StoreReal(element, *shown + rule->ReceiveOffset());
}

bool RangeCheck(const TBoundaryControl& rule, float value) {
    const double v = value;
    // Both bounds are inclusive; a value outside them passes only when it equals Extra exactly.
    return (rule.Lower() <= v && v <= rule.Upper()) || v == rule.Extra();
}

bool CharacterCheck(const TBoundaryControl& rule, std::string_view text) {
    // Every character must be in the allowed set; an empty text is always refused.
    if (text.empty()) return false;
    return text.find_first_not_of(rule.AllowedCharacters()) == std::string_view::npos;
}

void StoreReal(Element& element, double value) {
    Bytes bytes = BytesOf(element);
    // PutReal refuses fewer than 4 bytes; the element and its received flag then stay as they
    // were.
    if (PutReal(bytes, value)) Put(element, bytes);
}

void StoreSigned16(Element& element, std::int64_t value) {
    Bytes bytes = BytesOf(element);
    if (PutSigned16(bytes, value)) Put(element, bytes);
}

void StoreUnsigned(Element& element, std::int64_t value) {
    Bytes bytes = BytesOf(element);
    if (PutUnsigned(bytes, element.Mask(), value)) Put(element, bytes);
}

void StoreText(Element& element, std::string_view text) {
    Bytes bytes = BytesOf(element);
    PutText(bytes, element.Mask(), text);
    // Text always fits, so this store always happens and always marks the element received.
    Put(element, bytes);
}

std::string OutOfRangeMessage(std::string_view text) {
    // The text goes in as given, untrimmed, with two blanks before the words.
    return std::string(text) + "  is out of range.";
}

std::string DecimalOutOfRangeMessage(std::string_view text) {
    return std::string(text) + "  Is out of range. ";
}

std::string InvalidCharactersMessage(std::string_view text, std::string_view allowed) {
    std::string message = "'";
    message += text;
    message +=
        "' contains invalid character(s).\r\rThis field may only contain the following "
        "characters:\r        '";
    message += allowed;
    message += "'";
    return message;
}

}  // namespace tvx
