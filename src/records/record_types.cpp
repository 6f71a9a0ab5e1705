/*
 * Converts outcomes to and from the texts stored in the record.
 */
#include "records/record_types.h"

namespace tvx::records {

std::string_view OutcomeText(Outcome outcome) {
    switch (outcome) {
        case Outcome::kNone:
            return "";
        case Outcome::kTaken:
            return "taken";
        case Outcome::kNotTaken:
            return "not taken";
        case Outcome::kFailed:
            return "failed";
    }
    return "";
}

// Every enumerator is tried, kNone included, so an empty text gives kNone and only an unknown text
// gives nullopt.
std::optional<Outcome> OutcomeFromText(std::string_view text) {
    for (const Outcome o : {Outcome::kNone, Outcome::kTaken, Outcome::kNotTaken, Outcome::kFailed})
        if (OutcomeText(o) == text) return o;
    return std::nullopt;
}

}  // namespace tvx::records
