/*
 * Folds text to a comparable form by splitting accented letters, dropping the marks and folding
 * case; the search then looks for one folded text inside the other.
 */
#include "editor/core/SearchText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <climits>

namespace kestrune::editor {

std::string searchFolded(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX))));
  // If ICU reports an error, the text goes on undecomposed instead of failing the search.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_SUCCESS(status)) {
    icu::UnicodeString decomposed = nfd->normalize(u, status);
    if (U_SUCCESS(status)) u = decomposed;
  }
  // Decomposed, a diacritic is a combining mark after its base letter; drop the marks.
  icu::UnicodeString bare;
  for (int32_t i = 0; i < u.length();) {
    UChar32 c = u.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
    // Characters outside the basic plane take two UTF-16 units, so the step depends on the
    // character.
    i += U16_LENGTH(c);
  }
  bare.foldCase(U_FOLD_CASE_DEFAULT);
  std::string out;
  bare.toUTF8String(out);
  return out;
}

bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view query) {
  return searchFolded(text).find(searchFolded(query)) != std::string::npos;
}

}  // namespace kestrune::editor
