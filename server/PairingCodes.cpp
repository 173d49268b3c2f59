#include "server/PairingCodes.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>

#include "platform/SecureRandom.h"

namespace kestrune {

std::string_view codeAlphabet() {
  static const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  return alphabet;
}

std::optional<std::string> makePairCode() {
  std::array<std::uint8_t, kPairCodeLength> bytes{};
  if (platform::fillRandomBytes(bytes.data(), bytes.size()) != 0) return std::nullopt;
  std::string code;
  // 256 is a multiple of 32, so the low five bits make every character equally likely.
  for (auto byte : bytes) code += codeAlphabet()[byte & 0x1F];
  bytes.fill(0);
  return code;
}

std::string groupedCode(std::string_view code) {
  std::string grouped;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    bool startsCharacter = (static_cast<unsigned char>(code[i]) & 0xC0) != 0x80;
    if (startsCharacter) {
      if (characters > 0 && characters % 4 == 0) grouped += '-';
      ++characters;
    }
    grouped += code[i];
  }
  return grouped;
}

namespace {

// Adds the code character that a typed character (upper case) stands for; false when
// it stands for none or the code is already complete.
bool addCodeCharacter(UChar32 c, std::string& code) {
  if (c == 'O') c = '0';
  if (c == 'I' || c == 'L') c = '1';
  if (c > 0x7F || codeAlphabet().find(static_cast<char>(c)) == std::string_view::npos) return false;
  if (code.size() == kPairCodeLength) return false;
  code += static_cast<char>(c);
  return true;
}

}  // namespace

std::optional<std::string> normalizeCode(std::string_view typed) {
  std::string code;
  if (std::all_of(typed.begin(), typed.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // What an iPad sends is ASCII, and for ASCII the rules below come down to this
    // (no letter has a special upper case; the white space is tab to carriage return and
    // the space) without bringing ICU's case and property tables into memory.
    for (char c : typed) {
      if (c == '-' || c == ' ' || (c >= '\t' && c <= '\r')) continue;
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!addCodeCharacter(static_cast<unsigned char>(c), code)) return std::nullopt;
    }
  } else {
    // Invalid UTF-8 becomes U+FFFD, which is no code character.
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(typed.data(), static_cast<int32_t>(typed.size())));
    text.toUpper(icu::Locale::getRoot());  // the full mapping, whatever the user's locale
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
      UChar32 c = text.char32At(i);
      if (c == '-' || u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) continue;
      if (!addCodeCharacter(c, code)) return std::nullopt;
    }
  }
  if (code.size() != kPairCodeLength) return std::nullopt;
  return code;
}

std::string pairLink(std::string_view code) { return std::string(kPairLinkPrefix) + std::string(code); }

std::optional<std::string> codeFromPairLink(std::string_view link) {
  for (auto prefix : {kPairLinkPrefix, kLegacyPairLinkPrefix}) {
    if (link.starts_with(prefix)) return normalizeCode(link.substr(prefix.size()));
  }
  return std::nullopt;
}

bool constantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  if (a.size() != b.size()) return false;
  volatile std::uint8_t difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference = difference | (a[i] ^ b[i]);
  return difference == 0;
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
  return constantTimeEqual(std::span(reinterpret_cast<const std::uint8_t*>(a.data()), a.size()),
                           std::span(reinterpret_cast<const std::uint8_t*>(b.data()), b.size()));
}

PairWindow::PairWindow(std::string code_, double now) : code(std::move(code_)), expires(now + kPairWindowSeconds) {}

bool PairWindow::attempt(std::string_view typed, double now) {
  if (!(now < expires)) return false;
  if (attempts >= kPairWindowMaxAttempts) return false;
  ++attempts;  // counted before the text is looked at: a text that is no code uses a try
  auto normalized = normalizeCode(typed);
  if (!normalized) return false;
  return constantTimeEqual(*normalized, code);
}

}  // namespace kestrune
