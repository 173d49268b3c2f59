/*
 * Checks text by decoding it one UTF-8 character at a time, up to the first unacceptable one.
 */
#include "platform/SecretStore.h"

#include <unicode/utf8.h>

namespace kestrune::platform {

bool isStorableText(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto length = static_cast<std::int32_t>(text.size());
  // ICU's index is 32 bits wide, so a size the cast changed is refused before the loop.
  if (static_cast<std::size_t>(length) != text.size()) return false;
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c <= 0) return false;  // invalid UTF-8 or a NUL
  }
  return true;
}

}  // namespace kestrune::platform
