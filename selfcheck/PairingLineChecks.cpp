// The two lines of the pairing exchange arriving in one chunk.
#include "model/LineCodec.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

KESTRUNE_SELFCHECK_GROUP(188, pairingLineChecks) {
  Message hello("hello");
  hello.deviceId = "d";
  hello.name = "iPad";
  hello.code = "c";
  hello.token = "t";
  Message paired("paired");
  paired.token = "tt";
  // Both lines sit in one buffer, so a single drain must return both messages in the order sent.
  // The tokens differ, t and tt, so a swapped order or a value carried from one message into the
  // other shows up.
  std::string buffer = encodeLine(hello) + encodeLine(paired);
  auto messages = drainLines(buffer);
  check(!messages.empty());
  expectEqual(messages.front().code, std::optional<std::string>("c"));
  expectEqual(messages.front().token, std::optional<std::string>("t"));
  Message last = messages.empty() ? Message() : messages.back();
  expectEqual(last.token, std::optional<std::string>("tt"));
}

}  // namespace kestrune::selfcheck
