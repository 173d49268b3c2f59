#pragma once
// Trimming the ends of user-typed values before they are judged. The stored value is
// never changed; the rules only look at the trimmed form.
#include <string>
#include <string_view>

namespace kestrune {

// Removes white space (space separators and tab) and line breaks (U+000A to U+000D,
// U+0085, U+2028, U+2029) at both ends.
std::string trimWhitespaceAndNewlines(std::string_view text);

// Removes white space other than line breaks (space separators and tab) at both ends.
std::string trimWhitespace(std::string_view text);

}  // namespace kestrune
