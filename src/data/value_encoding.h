#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

class Element;

// What storing a text would do to an element, worked out without touching it: the check of a
// typed value asks this instead of storing the value and undoing the store. Set from text
// (data/value_codec.h) is this step followed by the store.
struct Encoding {
    enum class Outcome {
        kStored,      // `bytes` are the element's bytes after the store
        kUnchanged,   // the value type stores nothing (hex; an unsigned of another length)
        kRefused,     // a rule refused the value: `message` says why
        kNotANumber,  // a number type was given a text that is not one
    };
    Outcome outcome = Outcome::kUnchanged;
    std::vector<std::uint8_t> bytes;
    std::string message;
    std::string text;  // the given text after the choice conversion
};
Encoding EncodeText(const Element& element, std::string_view text);

}  // namespace tvx
