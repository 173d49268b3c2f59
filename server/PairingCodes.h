#pragma once
// One-time pairing codes: 16 characters of a 32-character alphabet (80 random bits),
// shown in four dashed groups and carried by the pairing link of the QR code. Typed
// codes are read forgivingly: any case, dashes and white space ignored, O read as
// zero and I and L as one. Nothing here logs a code.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrune {

// The digits, then the capital letters without I, L, O and U; a character's position
// is the 5-bit value it stands for.
std::string_view codeAlphabet();

inline constexpr std::size_t kPairCodeLength = 16;
inline constexpr double kPairWindowSeconds = 300;
inline constexpr int kPairWindowMaxAttempts = 5;
inline constexpr std::string_view kPairLinkPrefix = "kestrune-pair:";
inline constexpr std::string_view kLegacyPairLinkPrefix = "orbelin-pair:";

// A new canonical code from the secure random source, or nothing when that source
// failed (a code is never made from bytes that were not filled).
std::optional<std::string> makePairCode();

// The display form: pieces of 4 characters joined by "-".
std::string groupedCode(std::string_view code);

// The canonical code of a typed text, or nothing when it is no code.
std::optional<std::string> normalizeCode(std::string_view typed);

// The text of the QR code for a canonical code.
std::string pairLink(std::string_view code);

// The code carried by a scanned link ("kestrune-pair:" or the older "orbelin-pair:"
// followed by a code), or nothing.
std::optional<std::string> codeFromPairLink(std::string_view link);

// Byte comparison whose time depends only on the lengths, not on where the bytes
// differ (the lengths of codes and tokens are not secret).
bool constantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
bool constantTimeEqual(std::string_view a, std::string_view b);

// One open pairing window. Times are seconds on the boot-time clock
// (platform::Clock::monotonic), which keeps counting through suspend.
struct PairWindow {
  std::string code;    // canonical
  double expires = 0;  // opening time + 300 s
  int attempts = 0;    // tries counted so far; only goes up

  PairWindow(std::string code, double now);

  // True when `typed` is this window's code. Refused uncounted once the window
  // expired (now is not before `expires`) or five tries are used; otherwise the try
  // is counted before the text is looked at. The window does not close on success:
  // its owner drops it.
  bool attempt(std::string_view typed, double now);
};

}  // namespace kestrune
