// The same bytes through the direct line codec and through the JSON tree it replaced:
// both refuse, or both read the same message; and whatever reads is written to the same
// bytes by both writers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/Message.h"

namespace {

using namespace kestrune;

void compare(std::string_view line) {
  auto direct = decodeMessage(line);
  auto tree = decodeMessageViaTree(line);
  if (direct.has_value() != tree.has_value()) std::abort();
  if (!direct) return;
  // Written by the tree's writer, two equal messages give equal bytes (numbers exactly,
  // 0 and -0 apart, whole numbers apart from fractions by their field's type).
  auto a = encodeMessageViaTree(*direct);
  auto b = encodeMessageViaTree(*tree);
  if (!a || !b || *a != *b) std::abort();
  // And the direct writer gives those bytes too.
  if (encodeMessage(*direct) != a) std::abort();
}

// Known good lines with the input written over part of them, and the input as the value
// of each nested field, so that the records inside a message are in reach at once.
void overSeeds(std::string_view bytes) {
  static const char* const seeds[] = {
      R"({"type":"layout","rev":3,"pages":[{"name":"P","was":"Q","apps":["Music"],"modules":[{"id":"a","type":"timer","x":1,"y":2,"w":2,"h":1,"length":25,"start":"focus","menu":["Mail","File","New"],"zone":"Europe\/Berlin","seconds":true,"display":"1","agent":"claude","every":-0,"state":"s","page":"p","title":"t","hint":"\u21e7\u23184","icon":"i","app":true}]}],"favorites":[{"id":"f","type":"key","x":0,"y":0,"w":1,"h":1}],"favoriteDefaults":[]})",
      R"({"type":"live","live":{"page":"Desk","agents":[{"id":"claude","name":"Claude","plan":"Max","session":0.4,"sessionReset":1e9,"weekly":0.1,"weeklyReset":2,"status":"ok"}],"weather":{"city":"X","temp":20,"high":24,"low":15,"condition":"Sunny","icon":"sun","hours":[{"time":1000,"temp":21,"rain":30}],"rain":40,"feels":-0.0,"uv":7,"minutes":[0,50],"minutesStart":1000,"markLight":"a","markDark":"b","legal":"https:\/\/weatherkit.apple.com\/l"},"events":[{"title":"A","start":1,"end":2,"allDay":false,"color":"#FF0000"}],"location":true,"weatherFailed":false,"volume":0.5,"todos":[{"id":"r","title":"t","due":5,"allDay":true,"color":"c","high":true}],"todoCount":3,"badges":{"mail":2,"b":1e2},"battery":1,"charging":true,"disk":0.25,"on":{"mic":true},"cpu":0.1,"mem":0.2,"locked":false,"track":{"title":"T","artist":"A","position":3,"duration":60,"playing":true,"app":"Music"},"displays":[{"id":"1","name":"D","on":true,"connected":true,"builtin":false,"x":0,"y":0,"w":10,"h":10}]}})",
      R"({"type":"perms","deviceId":"d","name":"n","id":"i","value":2,"total":9007199254740993,"truncated":true,"confirm":false,"code":"1","token":"t","quote":"q","art":"a","author":"au","day":"d","error":"e","apps":["x"],"path":["p"],"features":["f"],"perms":[{"id":"location","title":"Location","ok":false}],"clips":[{"id":"c1","preview":"p","time":17}],"menu":[{"path":["File","Open"],"key":"\u2318O"}],"templates":[{"id":"t","title":"T","preview":"0,0,1,1,k"}]})",
  };
  if (bytes.size() < 2) return;
  std::string line = seeds[static_cast<unsigned char>(bytes[0]) % 3];
  std::size_t at = static_cast<unsigned char>(bytes[1]) * line.size() / 256;
  std::string_view rest = bytes.substr(2);
  std::string over = line;
  over.replace(at, std::min(rest.size(), over.size() - at), rest);
  compare(over);
  std::string inserted = line;
  inserted.insert(at, rest);
  compare(inserted);

  static const char* const fields[] = {"live",      "pages", "favorites", "menu", "clips", "perms",
                                       "templates", "value", "rev",       "apps", "type",  "error"};
  const char* name = fields[static_cast<unsigned char>(bytes[1]) % (sizeof fields / sizeof *fields)];
  compare(std::string(R"({"type":"x",")") + name + "\":" + std::string(rest) + "}");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  compare(bytes);
  if (size < 8192) overSeeds(bytes);
  return 0;
}
