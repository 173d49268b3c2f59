#include "model/LineCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/WireCodec.h"

namespace kestrune {

namespace {
constexpr std::size_t kShortestMessage = sizeof(R"({"type":""})") - 1;

// A message is a JSON object, possibly after a byte-order mark and white space: any
// other line would only fail in the decoder, which costs far more than this look.
bool mayHoldMessage(const char* p, const char* end) {
  while (p != end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  return p != end && (*p == '{' || *p == '\xEF');
}
}  // namespace

std::string encodeLine(const Message& message) {
  std::string line;
  appendMessage(message, line);
  line.push_back('\n');
  return line;
}

std::vector<Message> drainLines(std::string& buffer, std::size_t maxDecoded) {
  std::vector<Message> out;
  std::size_t start = 0;
  const char* data = buffer.data();
  const std::size_t size = buffer.size();
  // Messages are large records; one allocation for the batch avoids moving them again
  // and again as the list grows. Only lines long enough to hold a message count (the
  // shortest is {"type":""}), so a buffer of empty lines reserves nothing.
  std::size_t lines = 0;
  for (std::size_t at = 0; at < size && lines < maxDecoded;) {
    const void* nl = std::memchr(data + at, '\n', size - at);
    if (!nl) break;
    std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nl) - data);
    if (end - at >= kShortestMessage) ++lines;
    at = end + 1;
  }
  out.reserve(lines);
  std::size_t decoded = 0;
  while (start < size && decoded < maxDecoded) {
    // Runs of empty lines go by without a search each.
    while (start < size && data[start] == '\n') ++start;
    const void* nl = std::memchr(data + start, '\n', size - start);
    if (!nl) break;
    std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nl) - data);
    // Each message is read in its place in the list. A line too short to hold one, or
    // that is no JSON object, never reaches the reader (it could only fail there, at far
    // more cost), so the list never outgrows what was reserved.
    if (mayHoldMessage(data + start, data + end)) {
      ++decoded;
      if (end - start >= kShortestMessage &&
          !decodeMessageInto(std::string_view(data + start, end - start), out.emplace_back()))
        out.pop_back();
    }
    start = end + 1;
  }
  // One erase for the whole batch keeps draining linear in the buffer's size.
  if (start > 0) buffer.erase(0, start);
  return out;
}

IdleDecision idleCheck(std::optional<double> lastActivity, double lastTick, double now) {
  if (!lastActivity) return {false, std::nullopt};
  if (now - lastTick > kLateTickSeconds) return {false, now};
  return {now - *lastActivity > kIdleLimitSeconds, lastActivity};
}

std::optional<double> firstIdleDropTick(std::optional<double> lastActivity, double lastTick, double period) {
  if (!lastActivity || !(period > 0)) return std::nullopt;
  const double ticks = std::floor((*lastActivity + kIdleLimitSeconds - lastTick) / period) + 1;
  return lastTick + period * std::max(1.0, ticks);
}

}  // namespace kestrune
