#include "model/Trim.h"

#include <cstdint>

namespace kestrune {
namespace {

// Decodes the scalar starting at text[i]; gives its length in bytes (0 for a byte that
// starts no valid sequence, which is never trimmed).
size_t scalarAt(std::string_view text, size_t i, char32_t& out) {
  auto b = static_cast<unsigned char>(text[i]);
  size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > text.size()) return 0;
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(text[i + k]);
    if ((cb & 0xC0) != 0x80) return 0;
    c = (c << 6) | (cb & 0x3F);
  }
  out = c;
  return len;
}

bool isSpace(char32_t c) {
  return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool isNewline(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

template <class Pred>
std::string trimWith(std::string_view text, Pred trimmed) {
  size_t start = 0;
  while (start < text.size()) {
    char32_t c = 0;
    size_t len = scalarAt(text, start, c);
    if (len == 0 || !trimmed(c)) break;
    start += len;
  }
  size_t end = text.size();
  while (end > start) {
    // Step back to the start of the last scalar.
    size_t s = end - 1;
    while (s > start && (static_cast<unsigned char>(text[s]) & 0xC0) == 0x80 && end - s < 4) --s;
    char32_t c = 0;
    size_t len = scalarAt(text, s, c);
    if (len != end - s || !trimmed(c)) break;
    end = s;
  }
  return std::string(text.substr(start, end - start));
}

}  // namespace

std::string trimWhitespaceAndNewlines(std::string_view text) {
  return trimWith(text, [](char32_t c) { return isSpace(c) || isNewline(c); });
}

std::string trimWhitespace(std::string_view text) { return trimWith(text, isSpace); }

}  // namespace kestrune
