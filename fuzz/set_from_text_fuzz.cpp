// Any text typed into a field or read from a file, for an element of every value type: the
// codec stores a value or refuses, and a stored value shows the same after it is stored again
// from its own display text.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

using namespace tvx;

namespace {

struct Target {
    std::uint8_t id;
    std::uint8_t comp;
    int column, row;
};

// One element of every value type, with and without rules, masks and choices.
const Target kTargets[] = {
    {18, '1', 0, 0},  // real, 0 decimals, range with receive offset
    {33, '1', 0, 0},  // real, 1 decimal, no rule
    {23, '1', 2, 3},  // real, 1 decimal, range the single cannot hold exactly
    {45, '1', 0, 0},  // real, 6 decimals
    {26, '1', 0, 0},  // unsigned, two bytes
    {27, '1', 0, 0},  // unsigned, one byte
    {99, '1', 0, 0},  // signed 16-bit
    {4, 0, 0, 0},     // hex
    {8, 0, 0, 0},     // text with character rule
    {10, 0, 0, 0},    // choice
    {13, 0, 0, 0},    // choice under the high nibble
    {14, 0, 0, 0},    // choice under the low nibble, sharing the byte
    {55, 0, 2, 1},    // decimal text with range
    {55, 0, 3, 1},    // choice with character rule
    {93, 0, 0, 0},    // one-character text
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<ElementHead> head = BuildCatalogue();
    if (size == 0) return 0;
    SetDecimalSeparator(data[0] & 1 ? ',' : '.');
    const Target& t = kTargets[(data[0] >> 1) % (sizeof kTargets / sizeof kTargets[0])];
    Element* e = head->Find(t.id, t.comp, t.column, t.row);
    if (e == nullptr) std::abort();
    // Each input starts from a blank element, so no input depends on the one before.
    std::fill(e->Data(), e->Data() + e->Length(), std::uint8_t{' '});
    e->SetReceived(false);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    try {
        Validate(*e, text);
    } catch (const NumberConversionError&) {
    }
    try {
        SetFromText(*e, text);
    } catch (const NumberConversionError&) {
    }
    // Only a value the codec itself stored must survive; a never-set element is blank.
    if (!e->Received()) return 0;
    const std::string shown = DisplayText(*e);
    try {
        SetFromText(*e, shown);
    } catch (const NumberConversionError&) {
        std::abort();  // a display text must always be taken back
    }
    if (DisplayText(*e) != shown) std::abort();
    return 0;
}
