#pragma once
// Matching typed search text the way people expect: "cafe" finds "Café", "CLO" finds
// "Clock". No locale is involved.
#include <string>
#include <string_view>

namespace kestrune::editor {

// The text with diacritics removed and letter case folded, for comparisons only.
std::string searchFolded(std::string_view text);

// True when `text` contains `query`, ignoring case and diacritics. The empty query is
// contained in every text.
bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view query);

}  // namespace kestrune::editor
