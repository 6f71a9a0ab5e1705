#pragma once

#include <string>
#include <string_view>

// The check of a value the user gives, whether it is typed into a page field or a grid cell or
// given to `tarnovexa-cli set`: one check, so that every editor takes and refuses the same values
// with the same words. Texts are the controller's 8-bit texts.
namespace tvx {

class Element;

struct EntryVerdict {
    enum class Outcome {
        kAccepted,
        kRefused,     // a rule of the element refused the value
        kNotANumber,  // a number was wanted
    };
    Outcome outcome = Outcome::kAccepted;
    // Refused or not a number: what the user is told.
    std::string message;
    // Accepted: the text to store (a sealing margin with its leading zeros, else as given).
    std::string value;

    bool Accepted() const { return outcome == Outcome::kAccepted; }
};

// Checks the text against the element without changing it: an offered choice for a choice list;
// a number where one is wanted; no more characters than the field holds; the element's range or
// characters; the sealing margins' own limits; and that the value can be stored at all.
EntryVerdict CheckEntry(const Element& element, std::string_view text);

// Whether the element is one of the sealing margins (block 26).
bool IsSealingMargin(const Element& element);

// A sealing margin as the controller keeps it: three digits, zeros in front ("7" gives "007").
std::string SealingMarginText(std::string_view text);

}  // namespace tvx
