/*
 * Tries codes against a pairing window until it stops accepting even the right one, then checks
 * expiry on a second window with made-up times. Random tokens and their comparison follow, and
 * last the pairing messages through the line codec. The first part depends on the shared window
 * having been filled beforehand.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <span>

#include "model/LineCodec.h"
#include "platform/Clock.h"
#include "platform/SecureRandom.h"
#include "selfcheck/PairingCheckWindow.h"
#include "selfcheck/SelfCheck.h"
#include "server/PairingCodes.h"

namespace kestrune::selfcheck {

// Tries against the window the pairing-code checks opened, the two tokens, and the two
// lines of the pairing exchange arriving in one chunk.
KESTRUNE_SELFCHECK_GROUP(188, pairingWindowChecks) {
  auto& shared = pairingCheckWindow();
  check(shared.window.has_value());
  // A reference, so the tries count on the shared window itself and leave it used up for whoever
  // reads it next.
  PairWindow& p = *shared.window;
  const std::string& c = shared.code;
  auto now = [] { return platform::SystemClock::shared().monotonic(); };

  std::string typed = groupedCode(c);
  std::transform(typed.begin(), typed.end(), typed.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  check(p.attempt(typed, now()));
  check(!p.attempt("0000-0000-0000-0000", now()));
  check(!p.attempt("notacode", now()));
  // With these five, more than five wrong tries have been made, so the correct code is now refused
  // as well. The count stays at 5 instead of growing further.
  for (int i = 0; i < 5; ++i) p.attempt("0000-0000-0000-0000", now());
  check(!p.attempt(c, now()));
  expectEqual(p.attempts, 5);

  auto c2 = makePairCode();
  check(c2.has_value());
  // The caller passes the time, so expiry is tested without waiting: opened at 0, the window
  // refuses the right code at 301 and accepts it at 10. The late try must not use the window up.
  PairWindow p2(*c2, 0);
  check(!p2.attempt(*c2, 301));
  check(p2.attempt(*c2, 10));

  std::array<std::uint8_t, 32> k1{};
  std::array<std::uint8_t, 32> k2{};
  expectEqual(platform::fillRandomBytes(k1.data(), k1.size()), 0);
  expectEqual(platform::fillRandomBytes(k2.data(), k2.size()), 0);
  expectEqual(k1.size(), 32u);
  // Two equal draws of 32 random bytes are practically impossible, so equality would mean the
  // source repeats itself.
  check(k1 != k2);
  check(constantTimeEqual(k1, k1));
  check(!constantTimeEqual(k1, k2));
  // The first 31 bytes match exactly, so only the length differs; a comparison that stopped at the
  // shorter input would wrongly accept it.
  check(!constantTimeEqual(std::span<const std::uint8_t>(k1), std::span<const std::uint8_t>(k1).first(31)));

  Message hello("hello");
  hello.deviceId = "d";
  hello.name = "iPad";
  hello.code = "c";
  hello.token = "t";
  Message paired("paired");
  paired.token = "tt";
  std::string buffer = encodeLine(hello) + encodeLine(paired);
  auto messages = drainLines(buffer);
  check(!messages.empty());
  expectEqual(messages.front().code, std::optional<std::string>("c"));
  expectEqual(messages.front().token, std::optional<std::string>("t"));
  Message last = messages.empty() ? Message() : messages.back();
  expectEqual(last.token, std::optional<std::string>("tt"));
}

}  // namespace kestrune::selfcheck
