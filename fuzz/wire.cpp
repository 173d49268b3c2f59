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
  static const char* const fields[] = {"live",  "pages",     "favorites", "menu", "clips",
                                       "perms", "templates", "value",     "rev"};
  for (const char* field : fields) {
    std::string line = std::string(R"({"type":"x",")") + field + "\":" + std::string(bytes) + "}";
    if (auto m = decodeMessage(line)) {
      std::string again = encodeLine(sanitizeMessage(*m));
      if (again == "\n") std::abort();
    }
  }
}

// Known good lines with the input written over part of them: deep records stay in
// reach from the first run, without a stored corpus.
void overSeeds(std::string_view bytes) {
  using namespace kestrune;
  static const char* const seeds[] = {
      R"({"type":"layout","rev":3,"pages":[{"name":"P","was":"Q","apps":["Music"],"modules":[{"id":"a","type":"timer","x":1,"y":2,"w":2,"h":1,"length":25,"start":"focus","menu":["Mail","File","New"]},{"id":"b","type":"water","x":0,"y":0,"w":1,"h":1,"every":45,"app":false}]}],"favorites":[{"id":"f","type":"key","x":0,"y":0,"w":1,"h":1,"title":"T","hint":"\u21e7\u23184","icon":"capture"}]})",
      R"({"type":"live","live":{"page":"Desk","agents":[{"id":"claude","name":"Claude","session":0.4,"sessionReset":1e9,"weekly":0.1,"status":"ok"}],"weather":{"city":"X","temp":20,"high":24,"low":15,"condition":"Sunny","icon":"sun","hours":[{"time":1000,"temp":21,"rain":30}],"rain":40,"uv":7,"minutes":[0,50],"minutesStart":1000,"legal":"https:\/\/weatherkit.apple.com\/l"},"events":[{"title":"A","start":1,"end":2,"allDay":false,"color":"#FF0000"}],"todos":[{"id":"r","title":"t","due":5,"high":true}],"todoCount":3,"badges":{"mail":2},"on":{"mic":true},"track":{"title":"T","artist":"A","position":3,"duration":60,"playing":true,"app":"Music"},"displays":[{"id":"1","name":"D","on":true,"connected":true,"builtin":false,"x":0,"y":0,"w":10,"h":10}]}})",
      R"({"type":"perms","perms":[{"id":"location","title":"Location","ok":false}],"clips":[{"id":"c1","preview":"p","time":17}],"menu":[{"path":["File","Open"],"key":"\u2318O"}],"templates":[{"id":"t","title":"T","preview":"0,0,1,1,k"}]})",
  };
  if (bytes.size() < 2) return;
  std::string line = seeds[static_cast<unsigned char>(bytes[0]) % 3];
  std::size_t at = static_cast<unsigned char>(bytes[1]) * line.size() / 256;
  bytes.remove_prefix(2);
  line.replace(at, std::min(bytes.size(), line.size() - at), bytes);
  if (auto m = decodeMessage(line)) {
    if (encodeLine(sanitizeMessage(*m)) == "\n") std::abort();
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
  bool comparable =
      text.find('\0') == std::string_view::npos && (text.find_first_of("[{") == std::string_view::npos || size < 512);
  if (comparable) {
    auto general = parseJson(text);
    if (fast.has_value() != general.has_value()) std::abort();
    if (fast && *fast != *general) std::abort();
  }
  decodeMessage(text);
  if (size < 4096) {
    asNestedValues(text);
    overSeeds(text);
  }
  return 0;
}
