// Arbitrary bytes from the network: cut into lines, read as messages, bounded and
// written again. Nothing may crash, and whatever reads must write back to a line that
// reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/JsonReader.h"
#include "model/LineCodec.h"
#include "model/ValueBounds.h"

namespace {

// The bytes also go in as the value of the nested fields, so the fuzzer reaches the
// records inside a message without first having to find the envelope.
void asNestedValues(std::string_view bytes) {
  using namespace kestrune;
  static const char* const fields[] = {"live", "pages", "favorites", "menu", "clips", "perms",
                                       "templates", "value", "rev"};
  for (const char* field : fields) {
    std::string line = std::string(R"({"type":"x",")") + field + "\":" + std::string(bytes) + "}";
    if (auto m = decodeMessage(line)) {
      std::string again = encodeLine(sanitizeMessage(*m));
      if (again == "\n") std::abort();
    }
  }
}

}  // namespace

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
  // The line reader takes exactly what the general JSON reader takes, except nesting
  // past its limit and bytes after a NUL (which the general reader takes for the end).
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto fast = readJson(text);
  bool comparable = text.find('\0') == std::string_view::npos &&
                    (text.find_first_of("[{") == std::string_view::npos || size < 512);
  if (comparable) {
    auto general = parseJson(text);
    if (fast.has_value() != general.has_value()) std::abort();
    if (fast && *fast != *general) std::abort();
  }
  decodeMessage(text);
  if (size < 4096) asNestedValues(text);
  return 0;
}
