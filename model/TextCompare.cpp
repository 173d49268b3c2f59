/*
 * Compares texts by their canonical decomposition from ICU, with shortcuts for ASCII, which is
 * already in that form. The two key functions return the form as UTF-8, one of them with case
 * folded; the equality tests and the prefix search compare such forms directly or through the
 * keys.
 */
#include "model/TextCompare.h"

#include <algorithm>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "model/TextRules.h"

namespace kestrune {

namespace {

// The canonical decomposition; ill-formed UTF-8 reads as U+FFFD.
icu::UnicodeString decomposed(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  // Without a normalizer the text goes on undecomposed, so callers still get an answer, by code
  // point.
  if (U_FAILURE(status)) return u;
  icu::UnicodeString out = nfd->normalize(u, status);
  return U_FAILURE(status) ? u : out;
}

std::string utf8(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace

std::string textKey(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  return utf8(decomposed(text));
}

std::string textKeyIgnoringCase(std::string_view text) {
  if (isAscii(text)) {
    std::string out(text);
    for (auto& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  // Canonical caseless form: folding can undo a decomposition, so decompose again.
  icu::UnicodeString u = decomposed(text);
  // Full folding can change the length: "Straße" and "STRASSE" both become "strasse".
  u.foldCase(U_FOLD_CASE_DEFAULT);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_SUCCESS(status)) {
    icu::UnicodeString again = nfd->normalize(u, status);
    if (U_SUCCESS(status)) u = again;
  }
  return utf8(u);
}

// The early no needs both texts to be ASCII: the Kelvin sign U+212A decomposes to a plain "K" and
// so equals it.
bool textEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Two different ASCII texts cannot be canonically equivalent.
  if (isAscii(a) && isAscii(b)) return false;
  return decomposed(a) == decomposed(b);
}

bool textEqualIgnoringCase(std::string_view a, std::string_view b) {
  return a == b || textKeyIgnoringCase(a) == textKeyIgnoringCase(b);
}

// The result is a view into text and lives no longer than its bytes.
std::optional<std::string_view> textAfterPrefix(std::string_view text, std::string_view prefix) {
  if (prefix.empty()) return text;
  const std::string_view head = text.substr(0, prefix.size());
  if (isAscii(prefix) && isAscii(head)) {
    if (head != prefix) return std::nullopt;
    const std::string_view rest = text.substr(prefix.size());
    if (rest.empty()) return rest;
    // In ASCII only CR LF makes one character of two; otherwise the next byte starts a
    // character when it is ASCII too.
    if (static_cast<unsigned char>(rest.front()) < 0x80) {
      if (prefix.back() == '\r' && rest.front() == '\n') return std::nullopt;
      return rest;
    }
  }
  // With the prefix "é" and a text of "e", a combining accent and "x", the first character ends
  // after 3 bytes, both forms match, and "x" is left.
  const icu::UnicodeString want = decomposed(prefix);
  for (std::size_t end : characterEnds(text)) {
    const icu::UnicodeString have = decomposed(text.substr(0, end));
    if (have == want) return text.substr(end);
    // Once the form is as long as the prefix's or departs from it, a later end cannot match.
    if (have.length() >= want.length() || !want.startsWith(have)) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace kestrune
