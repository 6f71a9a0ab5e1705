#pragma once

#include <string>
#include <string_view>

#include "records/record_types.h"

namespace tvx::records {

// The hash before the first event of a record.
inline constexpr std::string_view kChainStart =
    "0000000000000000000000000000000000000000000000000000000000000000";

// The seal of an event: SHA-256 (lower-case hex) over the previous event's seal and every field
// of this one, its changes included, each field length-prefixed so that no two contents share a
// byte string. Changing, inserting or removing any event therefore breaks the chain after it.
std::string EventHash(const StoredEvent& event);

// SHA-256 of bytes, lower-case hex: the seal of a file an event names.
std::string Sha256Hex(std::string_view bytes);

}  // namespace tvx::records
