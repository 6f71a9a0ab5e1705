/*
 * Checks the value codec that turns an element's raw bytes into display text and typed text back
 * into bytes. It covers number formatting and parsing under a process-wide decimal separator,
 * DisplayText by value type, mask and choice list, and EncodeText and SetFromText with range and
 * character rules. It also covers Validate, NormalizeAfterReceipt and the typed stores. Elements
 * are built standalone from small ElementDef recipes through Build, so each starts unreceived.
 * Tests that format or parse hold a SeparatorGuard, so the separator goes back to '.' even when an
 * expectation fails.
 */
#include "data/value_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/element.h"
#include "data/element_ids.h"
#include "data/value_encoding.h"
#include "support/element_definitions.h"

namespace tvx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Sets the process-wide decimal separator for one test and puts '.' back whatever happens.
class SeparatorGuard {
  public:
    // SetDecimalSeparator is process-wide and every format and parse below reads it, so a test
    // that sets ',' must put '.' back before the next test runs.
    explicit SeparatorGuard(char separator) { SetDecimalSeparator(separator); }
    ~SeparatorGuard() { SetDecimalSeparator('.'); }
    // Copying is deleted so no second object restores the separator early.
    SeparatorGuard(const SeparatorGuard&) = delete;
    SeparatorGuard& operator=(const SeparatorGuard&) = delete;
};

// Rules and choices are owned by the element, so the tables hold their recipes.
struct RuleDef {
    // kNone means no rule: Make returns nullptr and the element has no Rule().
    enum Kind { kNone, kRange, kChars } kind = kNone;
    // For kRange these are the upper and lower limit, an extra value let through outside them
    // (RangeRule(10, 5, 0, 0) takes 0 but refuses 4), and the offset added on receipt (Height's 15
    // turns 1600 into 1615).
    double upper = 0, lower = 0, extra = 0, offset = 0;
    // For kChars, the only characters a text may contain.
    std::string allowed;

    // Builds a new rule on each call, because an ElementDefinition takes ownership of the one it
    // is given; every kChars rule carries the name 'NO NAME'.
    std::unique_ptr<TBoundaryControl> Make() const {
        switch (kind) {
            case kRange:
                return TBoundaryControl::Range(upper, lower, extra, offset);
            case kChars:
                return TBoundaryControl::Characters("NO NAME", allowed);
            default:
                return nullptr;
        }
    }
};

RuleDef RangeRule(double upper, double lower, double extra, double offset) {
    return {RuleDef::kRange, upper, lower, extra, offset, ""};
}
RuleDef CharRule(std::string allowed) { return {RuleDef::kChars, 0, 0, 0, 0, std::move(allowed)}; }

using ChoiceDefs = std::vector<std::pair<std::string, std::uint8_t>>;

struct ElementDef {
    std::uint8_t type = 0;
    std::int32_t length = 4;
    std::uint8_t mask = 255;
    RuleDef rule;
    ChoiceDefs choices;
    Bytes bytes;  // empty: the element stays blank, as a new element is
    std::uint8_t identifier = 200;
};

// Builds a standalone element at block 0, compartment 0, offset 0 from a recipe. A choice list is
// made only when choices are given, so otherwise the element has none. Bytes are copied raw, which
// needs them to match the length exactly and leaves the element unreceived.
std::unique_ptr<Element> Build(const ElementDef& def) {
    ElementDefinition definition =
        test::PlacedDefinition(def.identifier, 0, 0, 0, def.length, def.type);
    definition.mask = def.mask;
    definition.rule = def.rule.Make();
    if (!def.choices.empty()) {
        definition.choices = std::make_unique<TFlagStringList>();
        for (const auto& [text, code] : def.choices) definition.choices->Append(text, code);
    }
    auto element = std::make_unique<Element>(std::move(definition));
    if (!def.bytes.empty()) {
        element->CopyRawBytes(def.bytes.data(), static_cast<std::int32_t>(def.bytes.size()));
    }
    return element;
}

// The element's bytes, all Length() of them, for comparison with expected byte vectors.
Bytes BytesOf(const Element& element) {
    return Bytes(element.Data(), element.Data() + element.Length());
}

// n blanks (0x20), the content of an element that has never been set.
Bytes Blank(std::size_t n) { return Bytes(n, 0x20); }

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// An element with no rule and no choices; mask 255 keeps the whole byte.
ElementDef Plain(std::uint8_t type, std::int32_t length, Bytes bytes = {},
                 std::uint8_t mask = 255) {
    return {type, length, mask, {}, {}, std::move(bytes)};
}
// A whole-byte element with a rule and, where given, choices and bytes.
ElementDef With(std::uint8_t type, std::int32_t length, RuleDef rule, ChoiceDefs choices = {},
                Bytes bytes = {}) {
    return {type, length, 255, std::move(rule), std::move(choices), std::move(bytes)};
}

// The controller's own items, as the catalogue defines them.
const std::string kNameCharacters = " 0&-@/ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Sets the identifier. The codec treats some identifiers apart, as Samples and id::kSamplingPeriod
// show, and a Plain or With recipe keeps 200.
ElementDef Identified(ElementDef def, std::uint8_t identifier) {
    def.identifier = identifier;
    return def;
}

// Compartment height as the catalogue defines it: a four-byte real with no decimals, limits 500 to
// 99999, extra 1600 and receive offset 15.
ElementDef Height(Bytes bytes = {}) {
    return Identified(With(vtype::kReal0, 4, RangeRule(99999, 500, 1600, 15), {}, std::move(bytes)),
                      id::kCompartmentHeight);
}
// Limits of plus and minus 99.9, which single precision cannot hold exactly, so both limits are
// refused themselves while -99.8 passes.
ElementDef DriftError() { return With(vtype::kReal1, 4, RangeRule(99.9, -99.9, 0, 0)); }
// Density as five characters of decimal text, stored rounded to three decimals, within 0.6525 to
// 0.9995.
ElementDef Density(Bytes bytes = {}) {
    return With(vtype::kDecimalText, 5, RangeRule(0.9995, 0.6525, 0, 0), {}, std::move(bytes));
}
// A 15-character text restricted to kNameCharacters, which include the blank.
ElementDef CompanyName() {
    return Identified(With(vtype::kText, 15, CharRule(kNameCharacters)), id::kCompanyName);
}
// A one-byte text whose codes 'L' and 'M' stand for the two choice texts, with no rule.
ElementDef Units(Bytes bytes = {}) {
    return Identified(With(vtype::kText, 1, {}, {{"Litres [L]", 'L'}, {"Millimetres [mm]", 'M'}},
                           std::move(bytes)),
                      id::kUnits);
}
// Its choices map to 'Y' and 'N', which the rule 'YESNO' lets through.
ElementDef Preselection() {
    return With(vtype::kText, 1, CharRule("YESNO"), {{"YES", 'Y'}, {"NO", 'N'}});
}
// One digit character, so longer input keeps only its first character.
ElementDef Samples(Bytes bytes = {}) {
    return Identified(With(vtype::kText, 1, CharRule("0123456789"), {}, std::move(bytes)),
                      id::kSamples);
}
// Printer baud uses only the high four bits of its byte (mask 240), with code 0 as its one choice,
// '9600'.
ElementDef PrinterBaud(Bytes bytes = {}) {
    ElementDef def =
        Identified(With(vtype::kText, 1, {}, {{"9600", 0}}, std::move(bytes)), id::kPrinterBaud);
    def.mask = 240;
    return def;
}

// ---------------------------------------------------------------------------------------------
// Number formatting and parsing

TEST(FormatFixed, RoundsToSevenDigitsThenPadsToTheDecimals) {
    // One case: the value, the decimals asked for, the separator set while formatting, and the
    // text expected.
    struct Case {
        double value;
        int decimals;
        char separator;
        const char* expected;
    };
    // Worked cases: 123.4567891 keeps seven significant digits, 123.4568, then pads to six
    // decimals, 123.456800. 9999999.6 rounds to 10000000, which has eight integer digits, so it
    // comes out as 1E+07 with the decimals dropped.
    const Case cases[] = {
        {1600, 0, '.', "1600"},
        {1600, 1, '.', "1600.0"},
        {1600, 1, ',', "1600,0"},
        {0.75, 6, '.', "0.750000"},
        {0.75, 6, ',', "0,750000"},
        // Single-precision noise below the 7th digit never shows.
        {static_cast<float>(1.1), 1, '.', "1.1"},
        {static_cast<float>(0.1), 6, '.', "0.100000"},
        {static_cast<float>(1234567.4), 1, '.', "1234567.0"},
        {123.4567891, 6, '.', "123.456800"},
        {0.6534, 3, '.', "0.653"},
        {0.0001234567, 6, '.', "0.000123"},
        {99999, 5, '.', "99999.00000"},
        {-12.5, 1, '.', "-12.5"},
        // The digit after the last shown one rounds half away from zero.
        {0.5, 0, '.', "1"},
        {-1.5, 0, '.', "-2"},
        {0.0005, 3, '.', "0.001"},
        {99.99996, 3, '.', "100.000"},
        {999999.96, 1, '.', "1000000.0"},
        // Zero after rounding has no sign.
        {-0.4, 0, '.', "0"},
        {-0.04, 1, ',', "0,0"},
        {-0.0, 1, '.', "0.0"},
        {1e-9, 6, '.', "0.000000"},
        // More than 7 integer digits switch to scientific notation.
        {1234567, 0, '.', "1234567"},
        {12345678, 0, '.', "1.234568E+07"},
        {12345678, 0, ',', "1,234568E+07"},
        {9999999.6, 0, '.', "1E+07"},
        {-3e20, 1, '.', "-3E+20"},
    };
    for (const Case& c : cases) {
        // A new guard on each pass sets this case's separator and restores '.' when the pass ends.
        SeparatorGuard guard(c.separator);
        SCOPED_TRACE(testing::Message()
                     << c.value << " with " << c.decimals << " decimals, '" << c.separator << "'");
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected);
    }
}

TEST(FormatGeneral, ShowsSevenSignificantDigitsWithoutTrailingZeros) {
    struct Case {
        double value;
        char separator;
        const char* expected;
    };
    // Scientific notation appears above seven integer digits, as 123456789 shows, and for
    // 0.000001234, which becomes 1,234E-06, while 0.00001234 stays plain.
    const Case cases[] = {
        {1600, '.', "1600"},
        {0, '.', "0"},
        {-2.5, '.', "-2.5"},
        {-2.5, ',', "-2,5"},
        {static_cast<float>(0.1), '.', "0.1"},
        {static_cast<float>(21.37), '.', "21.37"},
        {1234567, '.', "1234567"},
        {123456789, '.', "1.234568E+08"},
        {0.0001234, '.', "0.0001234"},
        {0.00001234, '.', "0.00001234"},
        {0.000001234, ',', "1,234E-06"},
    };
    for (const Case& c : cases) {
        SeparatorGuard guard(c.separator);
        SCOPED_TRACE(testing::Message() << c.value << " '" << c.separator << "'");
        EXPECT_EQ(FormatGeneral(c.value), c.expected);
    }
}

TEST(ParseReal, AcceptsOnlyTheRegionalNumberForm) {
    struct Case {
        const char* text;
        char separator;
        std::optional<double> expected;
    };
    // Blanks and tabs around the number, a sign, an exponent and a separator at either end of the
    // digits are accepted. The other separator, grouping, hex, inf, nan and a value beyond a
    // double such as 1e999 are not.
    const Case cases[] = {
        {"1.5", '.', 1.5},
        {"  -2.25\t", '.', -2.25},
        {"+3.25e2", '.', 325},
        {"4E-1", '.', 0.4},
        {"7", '.', 7},
        {"5.", '.', 5},
        {".5", '.', 0.5},
        {"1,5", ',', 1.5},
        // The other separator is not a number, whichever is set.
        {"1.5", ',', std::nullopt},
        {"1,5", '.', std::nullopt},
        {"1,000.5", '.', std::nullopt},
        {"", '.', std::nullopt},
        {"   ", '.', std::nullopt},
        {"abc", '.', std::nullopt},
        {"-", '.', std::nullopt},
        {".", '.', std::nullopt},
        {"1e", '.', std::nullopt},
        {"1e+", '.', std::nullopt},
        {"1.2.3", '.', std::nullopt},
        {"1 5", '.', std::nullopt},
        {"12a", '.', std::nullopt},
        {"0x10", '.', std::nullopt},
        {"inf", '.', std::nullopt},
        {"nan", '.', std::nullopt},
        {"1e999", '.', std::nullopt},
        {"########", '.', std::nullopt},
    };
    for (const Case& c : cases) {
        SeparatorGuard guard(c.separator);
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" '" << c.separator << "'");
        // Each result is compared as an optional, so a refusal must be nullopt, not zero.
        EXPECT_EQ(ParseReal(c.text), c.expected);
    }
}

TEST(ParseWhole, AcceptsDecimalDigitsThatFitThirtyTwoBits) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> expected;
    };
    // The lowest int32 is written -2147483647 - 1 because the literal 2147483648 is not an int.
    // One beyond either end, fractions, exponents and hex all give nullopt, and leading zeros are
    // allowed.
    const Case cases[] = {
        {"42", 42},
        {" -7 ", -7},
        {"+8", 8},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"12a", std::nullopt},
        {"$1F", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseWhole(c.text), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Display text

struct DisplayCase {
    const char* name;
    ElementDef element;
    char separator;
    std::string expected;
};

// gtest prints the parameter by its name in failure messages.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class DisplayTextTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTextTest, ShowsTheBytesByValueType) {
    const DisplayCase& c = GetParam();
    SeparatorGuard guard(c.separator);
    // The guard is set before DisplayText, which formats reals with the case's separator.
    const auto element = Build(c.element);
    EXPECT_EQ(DisplayText(*element), c.expected);
}

// The mask is applied without shifting: 0x12 under mask 240 shows 16 (0x10), and under mask 15
// shows 2. Two-byte values are big-endian, so 0x0102 = 258, and kSigned16 reads 0xFFFE as -2. A
// one-byte code with no choice shows as Undefined with upper-case hex of the masked byte: printer
// baud's 0x12 is Undefined(0x10), while 0x02 masks to 0x00, its '9600'. Decimal text shows its
// characters as received, whatever the separator, unless it is one byte long with choices. Sample
// count and sampling period show their character, where a plain one-byte text shows Undefined.
INSTANTIATE_TEST_SUITE_P(
    ValueCodec, DisplayTextTest,
    testing::Values(
        DisplayCase{"RealWithNoDecimals", Plain(vtype::kReal0, 4, {0x44, 0xC8, 0, 0}), '.', "1600"},
        DisplayCase{"RealWithOneDecimal", Plain(vtype::kReal1, 4, {0x44, 0xC8, 0, 0}), '.',
                    "1600.0"},
        DisplayCase{"RealWithOneDecimalAndComma", Plain(vtype::kReal1, 4, {0x44, 0xC8, 0, 0}), ',',
                    "1600,0"},
        DisplayCase{"RealWithSixDecimals", Plain(vtype::kReal6, 4, {0x3F, 0x40, 0, 0}), '.',
                    "0.750000"},
        DisplayCase{"NegativeReal", Plain(vtype::kReal1, 4, {0xC1, 0x48, 0, 0}), '.', "-12.5"},
        DisplayCase{"RealHidesSinglePrecisionNoise",
                    Plain(vtype::kReal1, 4, {0x3F, 0xA6, 0x66, 0x66}), '.', "1.3"},
        DisplayCase{"UnsignedByte", Plain(vtype::kUnsigned, 1, {0xC8}), '.', "200"},
        DisplayCase{"UnsignedHighNibbleIsNotShifted", Plain(vtype::kUnsigned, 1, {0x12}, 240), '.',
                    "16"},
        DisplayCase{"UnsignedLowNibble", Plain(vtype::kUnsigned, 1, {0x12}, 15), '.', "2"},
        DisplayCase{"UnsignedTwoBytesBigEndian", Plain(vtype::kUnsigned, 2, {0x01, 0x02}), '.',
                    "258"},
        DisplayCase{"UnsignedTwoBytesTop", Plain(vtype::kUnsigned, 2, {0xFF, 0xFF}), '.', "65535"},
        DisplayCase{"SignedMinusTwo", Plain(vtype::kSigned16, 2, {0xFF, 0xFE}), '.', "-2"},
        DisplayCase{"SignedLowest", Plain(vtype::kSigned16, 2, {0x80, 0x00}), '.', "-32768"},
        DisplayCase{"SignedHighest", Plain(vtype::kSigned16, 2, {0x7F, 0xFF}), '.', "32767"},
        DisplayCase{"HexHasLeadingZero", Plain(vtype::kHex, 1, {0x0A}), '.', "0A"},
        DisplayCase{"HexIsUpperCaseUnderMask", Plain(vtype::kHex, 1, {0xAB}, 240), '.', "A0"},
        DisplayCase{"TextKeepsItsBlanks", Plain(vtype::kText, 8, TextBytes(" AB  C  ")), '.',
                    " AB  C  "},
        DisplayCase{"NewTextIsBlank", CompanyName(), '.', std::string(15, ' ')},
        DisplayCase{"DecimalTextAsReceived", Density(TextBytes("0.750")), ',', "0.750"},
        DisplayCase{"ChoiceForCode", Units({'L'}), '.', "Litres [L]"},
        DisplayCase{"CodeWithoutChoice", Units({0x58}), '.', "Undefined(0x58)"},
        DisplayCase{"CodeWithoutChoiceListIsUpperCaseHex", Plain(vtype::kText, 1, {0x4B}), '.',
                    "Undefined(0x4B)"},
        DisplayCase{"ChoiceUnderHighNibble", PrinterBaud({0x02}), '.', "9600"},
        DisplayCase{"CodeUnderMaskWithoutChoice", PrinterBaud({0x12}), '.', "Undefined(0x10)"},
        DisplayCase{"OneByteDecimalTextIsAChoiceCode",
                    With(vtype::kDecimalText, 1, {}, {{"One", '1'}}, {'1'}), '.', "One"},
        DisplayCase{"SampleCountIsItsCharacter", Samples({'7'}), '.', "7"},
        DisplayCase{"SamplingPeriodIsItsCharacter",
                    Identified(Plain(vtype::kText, 1, {'3'}), id::kSamplingPeriod), '.', "3"}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

TEST(DisplayText, LooksUpChoicesThatAreNotOffered) {
    auto units = Build(Units({'M'}));
    ASSERT_TRUE(units->HideChoice("Millimetres [mm]"));
    // A choice hidden from offer is still used to show a stored code.
    EXPECT_EQ(DisplayText(*units), "Millimetres [mm]");
}

TEST(DisplayText, TakesTheFirstChoiceWithTheCode) {
    auto element = Build(With(vtype::kText, 1, {}, {{"First", 'A'}, {"Second", 'A'}}, {'A'}));
    // With two choices for one code, the first listed wins.
    EXPECT_EQ(DisplayText(*element), "First");
}

// ---------------------------------------------------------------------------------------------
// Set from text

struct SetCase {
    const char* name;
    ElementDef element;
    char separator;
    std::string text;
    // What SetFromText returns: the text the stored value now shows, the refusal message, or the
    // typed text given back when nothing was stored.
    std::string expectedResult;
    Bytes expectedBytes;
    bool expectedReceived;
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class SetFromTextTest : public testing::TestWithParam<SetCase> {};

TEST_P(SetFromTextTest, StoresOrExplains) {
    const SetCase& c = GetParam();
    SeparatorGuard guard(c.separator);
    auto element = Build(c.element);
    // The encode step tells beforehand, without touching the element, what the store will do.
    const Bytes before = BytesOf(*element);
    // EncodeText predicts the store without touching the element; the switch below checks the
    // prediction against what SetFromText then did.
    const Encoding encoding = EncodeText(*element, c.text);
    EXPECT_EQ(BytesOf(*element), before);
    // Empty text blanks a text field and counts as received even where the rule lacks the blank.
    // Trailing blanks that pad a ruled text pass its rule, but blanks inside it do not. Decimal
    // text with a rule is rounded to three decimals, while without one it is cut to five
    // characters, 12.3456 to 12.34. Its refusal reads '  Is out of range. ' with a capital and a
    // trailing blank. A hex element takes no text, and the set returns an empty string.
    EXPECT_EQ(SetFromText(*element, c.text), c.expectedResult);
    EXPECT_EQ(BytesOf(*element), c.expectedBytes);
    EXPECT_EQ(element->Received(), c.expectedReceived);
    // A stored encoding must carry exactly the bytes the element ends with, and a refusal must
    // carry the same message. Text that is not a number, or that leaves the element unchanged,
    // must not have altered the bytes.
    switch (encoding.outcome) {
        case Encoding::Outcome::kStored:
            EXPECT_EQ(encoding.bytes, c.expectedBytes);
            break;
        case Encoding::Outcome::kRefused:
            EXPECT_EQ(encoding.message, c.expectedResult);
            break;
        case Encoding::Outcome::kNotANumber:
        case Encoding::Outcome::kUnchanged:
            EXPECT_EQ(c.expectedBytes, before);
            break;
    }
}

// The refusal for a character rule: the text in quotes, two carriage returns, then the allowed
// characters quoted after eight blanks.
const std::string kInvalidAcme =
    "'acme' contains invalid character(s).\r\r"
    "This field may only contain the following characters:\r"
    "        ' 0&-@/ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'";

// Refusals append '  is out of range.' to the text and store nothing, leaving the element
// unreceived. Integers keep their low 16 bits: 70000 is 0x11170, stored as 0x1170 = 4464, and
// 40000 read back as kSigned16 is 40000 - 65536 = -25536. Under mask 240, '3' has no high bits, so
// 0x12 becomes 0x02 and shows 0. A kReal1 element gives back, unstored, any text that is not a
// number, is empty or uses the other separator. Text that is neither a choice nor an exact
// Undefined(0x..) form is stored as characters, so 'Undefined(0x4b)' keeps only 'U'.
INSTANTIATE_TEST_SUITE_P(
    ValueCodec, SetFromTextTest,
    testing::Values(
        // Reals
        SetCase{"HeightBelowLowerLimit", Height(), '.', "400", "400  is out of range.", Blank(4),
                false},
        SetCase{"HeightStored", Height(), '.', "1600", "1600", {0x44, 0xC8, 0, 0}, true},
        SetCase{
            "HeightAtUpperLimit", Height(), '.', "99999", "99999", {0x47, 0xC3, 0x4F, 0x80}, true},
        SetCase{"HeightAboveUpperLimit", Height(), '.', "100000", "100000  is out of range.",
                Blank(4), false},
        SetCase{"ExtraValueOutsideTheRange",
                With(vtype::kReal0, 4, RangeRule(10, 5, 0, 0)),
                '.',
                "0",
                "0",
                {0, 0, 0, 0},
                true},
        SetCase{"BelowRangeAndNotTheExtraValue", With(vtype::kReal0, 4, RangeRule(10, 5, 0, 0)),
                '.', "4", "4  is out of range.", Blank(4), false},
        SetCase{"RealKeepsSinglePrecisionButShowsItsDecimals",
                Plain(vtype::kReal0, 4),
                '.',
                "1600.4",
                "1600",
                {0x44, 0xC8, 0x0C, 0xCD},
                true},
        // Beyond a single the value would reach the controller as infinity.
        SetCase{"RealBeyondASingleIsOutOfRange", Plain(vtype::kReal6, 4), '.', "1e39",
                "1e39  is out of range.", Blank(4), false},
        SetCase{"NegativeRealBeyondASingleIsOutOfRange", Plain(vtype::kReal0, 4), '.',
                "-400000000000000000000000000000000000000",
                "-400000000000000000000000000000000000000  is out of range.", Blank(4), false},
        SetCase{"RealWithComma", DriftError(), ',', "99,8", "99,8", {0x42, 0xC7, 0x99, 0x9A}, true},
        SetCase{"RealWithTheOtherSeparatorIsReturned", DriftError(), ',', "99.8", "99.8", Blank(4),
                false},
        SetCase{"RealThatIsNotANumberIsReturned", Plain(vtype::kReal1, 4), '.', "abc", "abc",
                Blank(4), false},
        SetCase{"EmptyRealIsReturned", DriftError(), '.', "", "", Blank(4), false},
        // A limit single precision cannot hold is itself out of range.
        SetCase{"DriftErrorUpperLimit", DriftError(), '.', "99.9", "99.9  is out of range.",
                Blank(4), false},
        SetCase{"DriftErrorLowerLimit", DriftError(), '.', "-99.9", "-99.9  is out of range.",
                Blank(4), false},
        SetCase{"SixDecimalReal",
                Plain(vtype::kReal6, 4),
                '.',
                " 0.75 ",
                "0.750000",
                {0x3F, 0x40, 0, 0},
                true},
        // Unsigned
        SetCase{"UnsignedByte", Plain(vtype::kUnsigned, 1), '.', "200", "200", {0xC8}, true},
        SetCase{"UnsignedHighNibbleKeepsTheLowNibble",
                Plain(vtype::kUnsigned, 1, {0x12}, 240),
                '.',
                "48",
                "48",
                {0x32},
                true},
        SetCase{"UnsignedHighNibbleIsNotShifted",
                Plain(vtype::kUnsigned, 1, {0x12}, 240),
                '.',
                "3",
                "0",
                {0x02},
                true},
        SetCase{
            "UnsignedTwoBytes", Plain(vtype::kUnsigned, 2), '.', "258", "258", {0x01, 0x02}, true},
        SetCase{"UnsignedTwoBytesKeepsTheLow16Bits",
                Plain(vtype::kUnsigned, 2),
                '.',
                "70000",
                "4464",
                {0x11, 0x70},
                true},
        SetCase{
            "UnsignedMinusOne", Plain(vtype::kUnsigned, 2), '.', "-1", "65535", {0xFF, 0xFF}, true},
        // Signed
        SetCase{"SignedMinusTwo", Plain(vtype::kSigned16, 2), '.', "-2", "-2", {0xFF, 0xFE}, true},
        SetCase{"SignedKeepsTheLow16Bits",
                Plain(vtype::kSigned16, 2),
                '.',
                "70000",
                "4464",
                {0x11, 0x70},
                true},
        SetCase{"SignedNegativeWraps",
                Plain(vtype::kSigned16, 2),
                '.',
                "-70000",
                "-4464",
                {0xEE, 0x90},
                true},
        SetCase{"SignedBecomesNegative",
                Plain(vtype::kSigned16, 2),
                '.',
                "40000",
                "-25536",
                {0x9C, 0x40},
                true},
        // Text
        SetCase{"TextIsPaddedWithBlanks", CompanyName(), '.', "ACME", "ACME           ",
                TextBytes("ACME           "), true},
        SetCase{"TextIsCutToTheLength", CompanyName(), '.', "ABCDEFGHIJKLMNOPQRS",
                "ABCDEFGHIJKLMNO", TextBytes("ABCDEFGHIJKLMNO"), true},
        SetCase{"TextWithInvalidCharacters", CompanyName(), '.', "acme", kInvalidAcme, Blank(15),
                false},
        SetCase{"EmptyTextBlanksTheField",
                With(vtype::kText, 6, CharRule("AB"), {}, TextBytes("ABABAB")), '.', "", "      ",
                Blank(6), true},
        SetCase{"TextWithoutRule", Plain(vtype::kText, 4), '.', "a#b", "a#b ", TextBytes("a#b "),
                true},
        SetCase{"SampleCountKeepsOneCharacter", Samples(), '.', "12", "1", {'1'}, true},
        // As a calibration file gives a short value back: padded to its field.
        SetCase{"BlanksThatPadARuledTextPassItsRule",
                With(vtype::kText, 3, CharRule("0123456789"), {}, TextBytes("123")), '.', "01 ",
                "01 ", TextBytes("01 "), true},
        SetCase{"BlanksInsideARuledTextDoNot",
                With(vtype::kText, 3, CharRule("0123456789"), {}, TextBytes("123")), '.', "0 1",
                "'0 1' contains invalid character(s).\r\rThis field may only contain the "
                "following characters:\r        '0123456789'",
                TextBytes("123"), false},
        SetCase{"SampleCountWithALetter", Samples(), '.', "x",
                "'x' contains invalid character(s).\r\rThis field may only contain the following "
                "characters:\r        '0123456789'",
                Blank(1), false},
        // Choices
        SetCase{"ChoiceTextBecomesItsCode", Units(), '.', "Litres [L]", "Litres [L]", {'L'}, true},
        SetCase{
            "SecondChoice", Units({'L'}), '.', "Millimetres [mm]", "Millimetres [mm]", {'M'}, true},
        SetCase{"ChoiceTextIsCaseSensitive",
                Units(),
                '.',
                "litres [l]",
                "Undefined(0x6C)",
                {'l'},
                true},
        SetCase{"ChoiceCodePassesTheCharacterRule", Preselection(), '.', "NO", "NO", {'N'}, true},
        SetCase{"ChoiceWithBlanksAroundItsText",
                With(vtype::kText, 1, {}, {{" Dry ", 'D'}}),
                '.',
                "Dry",
                " Dry ",
                {'D'},
                true},
        SetCase{"ChoiceUnderMaskKeepsTheOtherBits",
                PrinterBaud({0x12}),
                '.',
                "9600",
                "9600",
                {0x02},
                true},
        // An undefined code written out (to a calibration file, say) reads back as that code.
        SetCase{"UndefinedCodeKeepsTheByte",
                Units({0x58}),
                '.',
                "Undefined(0x58)",
                "Undefined(0x58)",
                {0x58},
                true},
        SetCase{"UndefinedCodeUnderMaskKeepsTheOtherBits",
                PrinterBaud({0x12}),
                '.',
                "Undefined(0x10)",
                "Undefined(0x10)",
                {0x12},
                true},
        SetCase{"UndefinedWithLowerCaseDigitsIsText",
                Units(),
                '.',
                "Undefined(0x4b)",
                "Undefined(0x55)",
                {'U'},
                true},
        // Decimal text
        SetCase{"DensityGetsThreeDecimals", Density(), '.', "0.75", "0.750", TextBytes("0.750"),
                true},
        SetCase{"DensityIsRoundedToThreeDecimals", Density(), '.', "0.6534", "0.653",
                TextBytes("0.653"), true},
        SetCase{"DensityWithComma", Density(), ',', "0,75", "0,750", TextBytes("0,750"), true},
        SetCase{"DensityAboveUpperLimit", Density(TextBytes("0.800")), '.', "1.2",
                "1.2  Is out of range. ", TextBytes("0.800"), false},
        SetCase{"DensityLowerLimitCannotBeHeld", Density(), '.', "0.6525",
                "0.6525  Is out of range. ", Blank(5), false},
        SetCase{"DecimalTextWithoutRuleIsStoredAsGiven", Plain(vtype::kDecimalText, 5), '.',
                "12.3456", "12.34", TextBytes("12.34"), true},
        // Hex
        SetCase{"HexStoresNothing", Plain(vtype::kHex, 1, {0x0A}), '.', "0B", "", {0x0A}, false}),
    [](const testing::TestParamInfo<SetCase>& info) { return info.param.name; });

struct ConversionCase {
    const char* name;
    ElementDef element;
    char separator;
    std::string text;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class ConversionFailureTest : public testing::TestWithParam<ConversionCase> {};

// For kReal6, unsigned, signed and decimal text, a set throws NumberConversionError carrying the
// text. This happens for text that is not a number, the other separator, a fraction for an
// integer, or a number beyond 32 bits. EncodeText reports kNotANumber with the same text, and the
// bytes and received flag stay as they were.
TEST_P(ConversionFailureTest, ReachesTheCallerAndStoresNothing) {
    const ConversionCase& c = GetParam();
    SeparatorGuard guard(c.separator);
    auto element = Build(c.element);
    const Bytes before = BytesOf(*element);
    const Encoding encoding = EncodeText(*element, c.text);
    EXPECT_EQ(encoding.outcome, Encoding::Outcome::kNotANumber);
    EXPECT_EQ(encoding.text, c.text);
    // The throw must come out of SetFromText; reaching the next line means the call returned
    // instead.
    try {
        SetFromText(*element, c.text);
        ADD_FAILURE() << "no NumberConversionError for \"" << c.text << '"';
    } catch (const NumberConversionError& error) {
        EXPECT_EQ(error.Text(), c.text);
    }
    EXPECT_EQ(BytesOf(*element), before);
    EXPECT_FALSE(element->Received());
}

INSTANTIATE_TEST_SUITE_P(
    ValueCodec, ConversionFailureTest,
    testing::Values(
        ConversionCase{"SixDecimalReal", Plain(vtype::kReal6, 4), '.', "abc"},
        ConversionCase{"SixDecimalRealWithOtherSeparator", Plain(vtype::kReal6, 4), ',', "0.75"},
        ConversionCase{"UnsignedLetters", Plain(vtype::kUnsigned, 1), '.', "abc"},
        ConversionCase{"UnsignedFraction", Plain(vtype::kUnsigned, 2), '.', "1.5"},
        ConversionCase{"UnsignedEmpty", Plain(vtype::kUnsigned, 1), '.', ""},
        ConversionCase{"SignedLetters", Plain(vtype::kSigned16, 2), '.', "x"},
        ConversionCase{"SignedBeyond32Bits", Plain(vtype::kSigned16, 2), '.', "4294967296"},
        ConversionCase{"DensityLetters", Density(TextBytes("0.800")), '.', "abc"},
        ConversionCase{"DensityEmpty", Density(TextBytes("0.800")), '.', ""},
        ConversionCase{"DensityWithOtherSeparator", Density(), ',', "0.75"}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

// Number of copies, given baud as its buffer partner and mask 15, reads and writes the low four
// bits of baud's byte. From 0x12, copies shows code 2, '3', while baud's 0x10 is undefined.
// Setting copies to '1' clears those bits, giving 0x10; baud's '9600' then clears the high bits,
// and copies' '2' gives 0x01.
TEST(SetFromText, SharedPrinterByteKeepsBaudAndCopiesApart) {
    auto baud = Build(PrinterBaud({0x12}));
    ElementDefinition copiesDefinition;
    copiesDefinition.identifier = id::kNumberOfCopies;
    copiesDefinition.length = 1;
    copiesDefinition.valueType = vtype::kText;
    copiesDefinition.mask = 15;
    copiesDefinition.choices = std::make_unique<TFlagStringList>("1", 0);
    copiesDefinition.choices->Append("2", 1);
    copiesDefinition.choices->Append("3", 2);
    copiesDefinition.bufferPartner = baud.get();
    Element copies(std::move(copiesDefinition));

    EXPECT_EQ(DisplayText(*baud), "Undefined(0x10)");
    EXPECT_EQ(DisplayText(copies), "3");

    EXPECT_EQ(SetFromText(copies, "1"), "1");
    EXPECT_EQ(baud->Data()[0], 0x10);
    EXPECT_EQ(SetFromText(*baud, "9600"), "9600");
    EXPECT_EQ(SetFromText(copies, "2"), "2");
    EXPECT_EQ(baud->Data()[0], 0x01);
    EXPECT_EQ(DisplayText(*baud), "9600");
}

// ---------------------------------------------------------------------------------------------
// Validate

struct ValidateCase {
    const char* name;
    ElementDef element;
    char separator;
    std::string text;
    bool accepted;
    std::string message;
};

void PrintTo(const ValidateCase& c, std::ostream* os) { *os << c.name; }

class ValidateTest : public testing::TestWithParam<ValidateCase> {};

// Validate answers accepted or gives a message, and never stores or marks the element.
TEST_P(ValidateTest, ChecksWithoutStoring) {
    const ValidateCase& c = GetParam();
    SeparatorGuard guard(c.separator);
    auto element = Build(c.element);
    const Bytes before = BytesOf(*element);
    const Validation result = Validate(*element, c.text);
    EXPECT_EQ(result.accepted, c.accepted);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(BytesOf(*element), before);
    EXPECT_FALSE(element->Received());
}

// Without a rule any text passes except a real beyond a single. With a range rule, text that is
// not a number, or that uses the other separator, gets the out-of-range message instead of a
// throw. A limit that single precision cannot hold is refused itself: 500 and 0.9995 pass, while
// 99.9, -99.9 and 0.6525 do not. A character rule refuses the empty text and checks the text as
// typed, so 'Yes' fails the rule 'YN' even though its choice code is 'Y'.
INSTANTIATE_TEST_SUITE_P(
    ValueCodec, ValidateTest,
    testing::Values(
        ValidateCase{"WithoutRuleAnythingGoes", Plain(vtype::kReal0, 4), '.', "abc", true, ""},
        ValidateCase{"HeightInRange", Height(), '.', "2500", true, ""},
        ValidateCase{"BeyondASingleWithoutRule", Plain(vtype::kReal1, 4), '.', "1e40", false,
                     "1e40  is out of range."},
        ValidateCase{"HeightAtLowerLimit", Height(), '.', "500", true, ""},
        ValidateCase{"HeightBelowLowerLimit", Height(), '.', "400", false, "400  is out of range."},
        ValidateCase{"HeightNotANumber", Height(), '.', "abc", false, "abc  is out of range."},
        ValidateCase{"HeightWithTheOtherSeparator", Height(), ',', "1600.5", false,
                     "1600.5  is out of range."},
        ValidateCase{"HeightWithComma", Height(), ',', "1600,5", true, ""},
        ValidateCase{"SixDecimalRealNotANumberIsAMessage",
                     With(vtype::kReal6, 4, RangeRule(1, 0, 0, 0)), '.', "x", false,
                     "x  is out of range."},
        ValidateCase{"DriftErrorUpperLimit", DriftError(), '.', "99.9", false,
                     "99.9  is out of range."},
        ValidateCase{"DriftErrorLowerLimit", DriftError(), '.', "-99.9", false,
                     "-99.9  is out of range."},
        ValidateCase{"DriftErrorInside", DriftError(), '.', "-99.8", true, ""},
        ValidateCase{"DensityUpperLimitFitsInSingle", Density(), '.', "0.9995", true, ""},
        ValidateCase{"DensityLowerLimitDoesNot", Density(), '.', "0.6525", false,
                     "0.6525  is out of range."},
        ValidateCase{"DensityAboveUpperLimit", Density(), '.', "1.2", false,
                     "1.2  is out of range."},
        ValidateCase{"NameWithAllowedCharacters", CompanyName(), '.', "ACME 24", true, ""},
        ValidateCase{"NameWithLowerCase", CompanyName(), '.', "acme", false, kInvalidAcme},
        ValidateCase{"EmptyNameIsRejected", CompanyName(), '.', "", false,
                     "'' contains invalid character(s).\r\rThis field may only contain the "
                     "following characters:\r        ' 0&-@/ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'"},
        // The rule sees the text as typed, not the code its choice stands for.
        ValidateCase{"NoChoiceConversion", With(vtype::kText, 1, CharRule("YN"), {{"Yes", 'Y'}}),
                     '.', "Yes", false,
                     "'Yes' contains invalid character(s).\r\rThis field may only contain the "
                     "following characters:\r        'YN'"}),
    [](const testing::TestParamInfo<ValidateCase>& info) { return info.param.name; });

TEST(Validate, DensityThatIsNotANumberReachesTheCaller) {
    auto density = Build(Density());
    // Decimal text behaves differently: text that is not a number, even empty text, throws from
    // Validate rather than giving a message.
    EXPECT_THROW(Validate(*density, "abc"), NumberConversionError);
    EXPECT_THROW(Validate(*density, ""), NumberConversionError);
}

// What the window lets through and what the file reader stores are the same texts, but for the
// empty one (which blanks a field and which validate refuses).
TEST(Validate, AgreesWithSetFromTextOnEveryTextButTheEmptyOne) {
    const ElementDef blankAllowed = CompanyName();
    const ElementDef digitsOnly = With(vtype::kText, 4, CharRule("0123456789"));
    // Each case pairs a recipe, a text, and whether both Validate and SetFromText should take it.
    const struct {
        const ElementDef& element;
        std::string text;
        bool accepted;
    } cases[] = {
        {blankAllowed, std::string(15, ' '), true},
        {blankAllowed, " ", true},
        {blankAllowed, "ACME  ", true},
        {blankAllowed, "acme  ", false},
        {digitsOnly, "    ", false},
        {digitsOnly, " ", false},
        {digitsOnly, "12  ", true},
        {digitsOnly, " 12", false},
    };
    // Trailing blanks pass a rule only behind an allowed character: under digits only, '12  '
    // passes while '    ', ' ' and ' 12' do not. With the blank allowed, any blank text passes.
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        auto element = Build(c.element);
        EXPECT_EQ(Validate(*element, c.text).accepted, c.accepted);
        SetFromText(*element, c.text);
        EXPECT_EQ(element->Received(), c.accepted) << "set from text stored it";
    }
}

TEST(SetFromText, ChoiceTextPassesARuleThatValidateRefuses) {
    auto element = Build(With(vtype::kText, 1, CharRule("YN"), {{"Yes", 'Y'}}));
    // SetFromText turns choice text into its code before applying the character rule, so 'Yes' is
    // stored as 'Y'.
    EXPECT_EQ(SetFromText(*element, "Yes"), "Yes");
    EXPECT_EQ(element->Data()[0], 'Y');
}

// ---------------------------------------------------------------------------------------------
// After receipt

struct NormalizeCase {
    const char* name;
    ElementDef element;
    Bytes expected;
};

void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.name; }

class NormalizeTest : public testing::TestWithParam<NormalizeCase> {};

// A received real with a rule is rounded to its shown decimals and given the rule's offset;
// without a rule it stays as received.
TEST_P(NormalizeTest, RoundsToTheShownDecimalsAndAddsTheOffset) {
    const NormalizeCase& c = GetParam();
    auto element = Build(c.element);
    NormalizeAfterReceipt(*element);
    EXPECT_EQ(BytesOf(*element), c.expected);
}

// Height's received 1600 becomes 1615, while decimal text and bytes that are not a number are left
// as received.
INSTANTIATE_TEST_SUITE_P(
    ValueCodec, NormalizeTest,
    testing::Values(
        NormalizeCase{"HeightGainsItsOffset", Height({0x44, 0xC8, 0, 0}), {0x44, 0xC9, 0xE0, 0}},
        NormalizeCase{
            "OneDecimalRealIsRounded",
            With(vtype::kReal1, 4, RangeRule(70, -30, 0, 0), {}, {0x3F, 0xA1, 0x47, 0xAE}),
            {0x3F, 0xA6, 0x66, 0x66}},
        NormalizeCase{"SixDecimalRealIsRounded",
                      With(vtype::kReal6, 4, RangeRule(1, 0, 0, 0), {}, {0x3D, 0xFC, 0xD6, 0xE9}),
                      {0x3D, 0xFC, 0xD7, 0x06}},
        NormalizeCase{"RealWithoutRuleStaysAsReceived",
                      Plain(vtype::kReal1, 4, {0x3F, 0xA1, 0x47, 0xAE}),
                      {0x3F, 0xA1, 0x47, 0xAE}},
        NormalizeCase{"DecimalTextStaysAsReceived", Density(TextBytes("0.700")),
                      TextBytes("0.700")},
        NormalizeCase{"NotANumberStaysAsReceived", Height({0x7F, 0xC0, 0, 0}), {0x7F, 0xC0, 0, 0}}),
    [](const testing::TestParamInfo<NormalizeCase>& info) { return info.param.name; });

TEST(NormalizeAfterReceipt, ReadsTheShownTextWithTheRegionalSeparator) {
    SeparatorGuard guard(',');
    // Under ',' the received bytes round to 1,3, as in OneDecimalRealIsRounded, and are read back
    // with the same separator. Adding the offset of 0.5 gives 1,8.
    auto element =
        Build(With(vtype::kReal1, 4, RangeRule(70, -30, 0, 0.5), {}, {0x3F, 0xA1, 0x47, 0xAE}));
    NormalizeAfterReceipt(*element);
    EXPECT_EQ(DisplayText(*element), "1,8");
}

// ---------------------------------------------------------------------------------------------
// Stores

TEST(Stores, RealIsBigEndianSingle) {
    auto element = Build(Plain(vtype::kReal1, 4));
    StoreReal(*element, 0.1);
    // Stored big-endian as a single, with the element marked received.
    EXPECT_EQ(BytesOf(*element), (Bytes{0x3D, 0xCC, 0xCC, 0xCD}));
    EXPECT_TRUE(element->Received());
    EXPECT_FLOAT_EQ(ReadReal(element->Data()), 0.1f);
}

TEST(Stores, UnsignedIntoAnotherLengthStoresNothing) {
    // Lengths 0, 3 and 4 take no unsigned value: the blanks stay and the element is not marked
    // received.
    for (std::int32_t length : {0, 3, 4}) {
        SCOPED_TRACE(length);
        auto element = Build(Plain(vtype::kUnsigned, length));
        StoreUnsigned(*element, 7);
        EXPECT_EQ(BytesOf(*element), Blank(static_cast<std::size_t>(length)));
        EXPECT_FALSE(element->Received());
    }
}

TEST(Stores, TextUnderMaskReplacesOnlyTheMaskBitsOfTheFirstCharacter) {
    auto element = Build(Plain(vtype::kText, 1, {0x12}, 15));
    // Under mask 15, only the low four bits of the first character, 0x05, replace those of 0x12,
    // giving 0x15; the one-byte element takes nothing more.
    StoreText(*element, "\x05xyz");
    EXPECT_EQ(element->Data()[0], 0x15);
    EXPECT_TRUE(element->Received());
}

TEST(Stores, TextIntoACommandWithoutBytesOnlyMarksIt) {
    auto element = Build(Plain(vtype::kText, 0));
    // A zero-length element takes no bytes but is still marked received.
    StoreText(*element, "V");
    EXPECT_EQ(element->Length(), 0);
    EXPECT_TRUE(element->Received());
}

}  // namespace
}  // namespace tvx
