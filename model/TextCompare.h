#pragma once
// The one way the model compares texts: by canonical equivalence, so a name typed as "e"
// and a combining accent equals the same name with "é", and in a case-insensitive form
// where letter case does not count. Prefixes match on whole user-perceived characters.
// File bytes, tokens and codes are compared byte for byte elsewhere, never here.
// All functions are pure, never throw and may run on any thread.
#include <optional>
#include <string>
#include <string_view>

namespace kestrune {

// A key that is equal for two texts exactly when they are canonically equivalent (their
// canonical decomposition, in UTF-8): for sets and maps of names.
std::string textKey(std::string_view text);
// A key that is equal for two texts exactly when they are canonically equivalent once
// letter case is folded away.
std::string textKeyIgnoringCase(std::string_view text);

// True when the two texts hold canonically equivalent characters.
bool textEqual(std::string_view a, std::string_view b);
// The same, with letter case ignored.
bool textEqualIgnoringCase(std::string_view a, std::string_view b);

// The rest of text after prefix when text begins with characters canonically equivalent
// to prefix, ending on a character boundary of text: "output:" followed by a combining
// accent does not begin with "output:", since the colon and the accent are one
// character. Nothing when it does not begin so.
std::optional<std::string_view> textAfterPrefix(std::string_view text, std::string_view prefix);
inline bool hasTextPrefix(std::string_view text, std::string_view prefix) {
  return textAfterPrefix(text, prefix).has_value();
}

}  // namespace kestrune
