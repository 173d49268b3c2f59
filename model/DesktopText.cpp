#include "model/DesktopText.h"

#include <algorithm>
#include <vector>

#include "model/TextRules.h"

namespace kestrune {

namespace {

// Bytes looked at per kept character: a long emoji sequence fits, a run of combining
// marks without end does not need to.
constexpr std::size_t kBytesPerCharacter = 64;

}  // namespace

std::string cutDesktopText(std::string_view text, std::size_t limit) {
  if (limit == 0) return std::string();
  // A character is at least one byte.
  if (text.size() <= limit) return std::string(text);
  // The window ends where a scalar begins, so it never ends in a broken byte sequence.
  std::size_t end = std::min(text.size(), limit * kBytesPerCharacter);
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  const std::string_view window = text.substr(0, end);
  const std::vector<std::size_t> ends = characterEnds(window);
  if (ends.size() > limit) return std::string(window.substr(0, ends[limit - 1]));
  if (window.size() == text.size()) return std::string(text);
  // The window ends inside the text, perhaps inside a character: that one goes.
  return ends.size() < 2 ? std::string() : std::string(window.substr(0, ends[ends.size() - 2]));
}

}  // namespace kestrune
