// Arbitrary bytes from the network: cut into lines, read as messages, bounded and
// written again. Nothing may crash, and whatever reads must write back to a line that
// reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/LineCodec.h"
#include "model/ValueBounds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrune;
  std::string buffer(reinterpret_cast<const char*>(data), size);
  // Split the input in two receives so partial lines are exercised too.
  std::string first = buffer.substr(0, size / 2);
  std::string second = buffer.substr(size / 2);
  auto messages = drainLines(first);
  first += second;
  auto more = drainLines(first);
  messages.insert(messages.end(), more.begin(), more.end());
  if (first.find('\n') != std::string::npos) std::abort();

  for (const auto& m : messages) {
    std::string line = encodeLine(m);
    if (line.empty() || line.back() != '\n') std::abort();
    Message bounded = sanitizeMessage(m);
    std::string again = encodeLine(bounded);
    // A message that was read holds only finite numbers, so it always writes.
    if (line == "\n" || again == "\n") std::abort();
    auto back = drainLines(line);
    if (back.size() != 1) std::abort();
  }
  decodeMessage(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
