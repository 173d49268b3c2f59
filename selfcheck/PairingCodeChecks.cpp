/*
 * Makes a pairing code, opens a window for it and checks that typed forms and links lead back to
 * the same code. The code and window are left in shared state that the pairing-window checks read,
 * so this group has to run before them.
 */
#include <algorithm>
#include <cctype>

#include "platform/Clock.h"
#include "selfcheck/PairingCheckWindow.h"
#include "selfcheck/SelfCheck.h"
#include "server/PairingCodes.h"

namespace kestrune::selfcheck {

PairingCheckWindow& pairingCheckWindow() {
  // Built on the first call and the same object afterwards, which is how both groups reach one
  // window.
  static PairingCheckWindow shared;
  return shared;
}

namespace {

std::string lowerCased(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for negative char values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(185, pairingCodeChecks) {
  auto made = makePairCode();
  check(made.has_value());
  const std::string code = *made;
  auto& shared = pairingCheckWindow();
  shared.code = code;
  shared.window.emplace(code, platform::SystemClock::shared().monotonic());

  expectEqual(normalizeCode(lowerCased(groupedCode(code))), std::optional(code));
  expectEqual(codeFromPairLink("kestrune-pair:" + code), std::optional(code));
  // Look-alikes are mapped and hyphens dropped: 0O0O becomes 0000 and IL1L becomes 1111. Sixteen U
  // characters have the right length but are still refused.
  expectEqual(normalizeCode("0O0O-IL1L-0000-0000"), std::optional<std::string>("0000111100000000"));
  expectEqual(normalizeCode("short"), std::optional<std::string>());
  expectEqual(normalizeCode(std::string(16, 'U')), std::optional<std::string>());
  // A valid code at the end is not enough; the link's scheme decides, and two schemes are
  // accepted.
  expectEqual(codeFromPairLink("https://example.test/" + code), std::optional<std::string>());
  expectEqual(codeFromPairLink("orbelin-pair:" + code), std::optional(code));
}

}  // namespace kestrune::selfcheck
