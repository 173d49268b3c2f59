#include "app/PairingTexts.h"

#include <cmath>

namespace kestrune::app {

int secondsLeft(double expires, double now) { return static_cast<int>(std::ceil(expires - now)); }

std::string countdownText(int s) {
  if (s <= 0) return kPairExpired;
  std::string seconds = std::to_string(s % 60);
  if (seconds.size() < 2) seconds = "0" + seconds;
  return "The code is valid for " + std::to_string(s / 60) + ":" + seconds + ". It works once, so don't share it.";
}

std::string pairedText(const std::string& name) { return "\u2713 \u201C" + name + "\u201D is paired."; }

namespace {
// The last two bytes of the UTF-8 forms E2 80 A8 to E2 80 AE (U+2028 to U+202E) and
// E2 81 A6 to E2 81 A9 (U+2066 to U+2069).
bool isBidiOrSeparator(unsigned char second, unsigned char third) {
  return (second == 0x80 && third >= 0xA8 && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}
}  // namespace

std::string withoutControls(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r' || c == '\t') {
      out += ' ';
    } else if (c < 0x20 || c == 0x7F) {
      continue;
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      ++i;  // a C1 control, U+0080 to U+009F
    } else if (c == 0xE2 && i + 2 < text.size() &&
               isBidiOrSeparator(static_cast<unsigned char>(text[i + 1]), static_cast<unsigned char>(text[i + 2]))) {
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace kestrune::app
