#pragma once
// Short random identifiers for new records: a prefix and 8 lowercase hexadecimal digits
// from the kernel's random source.
#include <string>
#include <string_view>

namespace kestrune {

// prefix + 8 lowercase hex digits ("user-1a2b3c4d"). Throws DeckFileError when the
// kernel gives no random bytes; never falls back to a weaker source.
std::string randomHexId(std::string_view prefix);

}  // namespace kestrune
