/*
 * Compares texts by canonical equivalence, converting to NFD only when the bytes differ and at
 * least one text goes beyond ASCII.
 */
#include "model/WireEquality.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace kestrune {

namespace {
bool isAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}
}  // namespace

bool textEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Two different ASCII texts cannot be canonically equivalent.
  if (isAscii(a) && isAscii(b)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return false;
  // NFD splits composed letters: U+00E9 becomes U+0065 U+0301, so both spellings of é match, while
  // case still counts.
  icu::UnicodeString ua = nfd->normalize(icu::UnicodeString::fromUTF8(a), status);
  icu::UnicodeString ub = nfd->normalize(icu::UnicodeString::fromUTF8(b), status);
  if (U_FAILURE(status)) return false;
  return ua == ub;
}

}  // namespace kestrune
