/*
 * Converts between Message records and lines of JSON, one message per line, and decides when a
 * quiet connection is to be cancelled. Outgoing records go through toJson and encodeLine; incoming
 * text collects in a caller's buffer, from which drainLines takes the complete lines and decodes
 * them with fromJson. idleCheck is separate and keeps no state: the caller stores the activity
 * time it returns and passes it in again.
 */
#pragma once
// Private stand-in for the wire records and line codec, used only until the shared
// model versions are merged in. Nested records are kept as JSON here.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/JsonCoding.h"

namespace kestrune::standin {

// One record serves all message types: `type` is required, and the other fields are set only when
// the message carries them. Which fields belong to which type is not checked here.
struct Message {
  std::string type;
  std::optional<std::string> deviceId, name, id;
  std::optional<double> value;
  std::optional<Json> pages, live;
  std::optional<std::int64_t> rev;
  std::optional<std::vector<std::string>> apps;
  std::optional<std::string> error;
  std::optional<std::int64_t> total;
  std::optional<Json> menu;
  std::optional<bool> truncated;
  std::optional<std::vector<std::string>> path;
  std::optional<Json> favorites, favoriteDefaults;
  std::optional<bool> confirm;
  std::optional<Json> clips;
  std::optional<std::string> code, token, quote, art, author, day;
  std::optional<Json> templates;
  std::optional<std::vector<std::string>> features;
  std::optional<Json> perms;

  Message() = default;
  explicit Message(std::string t) : type(std::move(t)) {}

  // Reads an array whose elements must all be objects. A missing key or null gives nothing, an
  // empty array stays an empty array, and any other shape throws DecodeError with the key.
  static std::optional<Json> list(const Json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return std::nullopt;
    if (!it->is_array()) throw DecodeError(key);
    for (const auto& e : *it)
      if (!e.is_object()) throw DecodeError(key);
    return *it;
  }

  // Throws DecodeError when a nested field has the wrong shape, so a caller gets a whole message
  // or none. A new field needs a line here and one in toJson, or it is lost in one direction.
  static Message fromJson(const Json& o) {
    requireObject(o);
    Message m(required<std::string>(o, "type"));
    m.deviceId = optional<std::string>(o, "deviceId");
    m.name = optional<std::string>(o, "name");
    m.id = optional<std::string>(o, "id");
    m.value = optional<double>(o, "value");
    m.pages = list(o, "pages");
    // Handled apart from list() because "live" is a single object, not an array.
    if (auto it = o.find("live"); it != o.end() && !it->is_null()) {
      if (!it->is_object()) throw DecodeError("live");
      m.live = *it;
    }
    m.rev = optional<std::int64_t>(o, "rev");
    m.apps = optional<std::vector<std::string>>(o, "apps");
    m.error = optional<std::string>(o, "error");
    m.total = optional<std::int64_t>(o, "total");
    m.menu = list(o, "menu");
    m.truncated = optional<bool>(o, "truncated");
    m.path = optional<std::vector<std::string>>(o, "path");
    m.favorites = list(o, "favorites");
    m.favoriteDefaults = list(o, "favoriteDefaults");
    m.confirm = optional<bool>(o, "confirm");
    m.clips = list(o, "clips");
    m.code = optional<std::string>(o, "code");
    m.token = optional<std::string>(o, "token");
    m.quote = optional<std::string>(o, "quote");
    m.art = optional<std::string>(o, "art");
    m.author = optional<std::string>(o, "author");
    m.day = optional<std::string>(o, "day");
    m.templates = list(o, "templates");
    m.features = optional<std::vector<std::string>>(o, "features");
    m.perms = list(o, "perms");
    return m;
  }

  Json toJson() const {
    Json o = Json::object();
    o["type"] = type;
    // Nested Json values are copied as they are; an unset one leaves its key out rather than
    // writing null.
    auto raw = [&](const char* k, const std::optional<Json>& v) {
      if (v) o[k] = *v;
    };
    put(o, "deviceId", deviceId);
    put(o, "name", name);
    put(o, "id", id);
    put(o, "value", value);
    raw("pages", pages);
    raw("live", live);
    put(o, "rev", rev);
    put(o, "apps", apps);
    put(o, "error", error);
    put(o, "total", total);
    raw("menu", menu);
    put(o, "truncated", truncated);
    put(o, "path", path);
    raw("favorites", favorites);
    raw("favoriteDefaults", favoriteDefaults);
    put(o, "confirm", confirm);
    raw("clips", clips);
    put(o, "code", code);
    put(o, "token", token);
    put(o, "quote", quote);
    put(o, "art", art);
    put(o, "author", author);
    put(o, "day", day);
    raw("templates", templates);
    put(o, "features", features);
    raw("perms", perms);
    return o;
  }
};

// A record that cannot be dumped becomes an empty line, which drainLines skips on the other side,
// so the line framing holds.
inline std::string encodeLine(const Message& m) {
  auto text = dumpCompact(m.toJson());
  return text ? *text + "\n" : std::string("\n");
}

// Takes the complete lines out of `buffer` and leaves an unfinished last one for the next call:
// after "A\nB" only "B" remains. Lines that are not JSON or do not decode are dropped without
// ending the loop.
inline std::vector<Message> drainLines(std::string& buffer) {
  std::vector<Message> out;
  std::size_t start = 0;
  for (;;) {
    auto nl = buffer.find('\n', start);
    if (nl == std::string::npos) break;
    auto json = parseJson(std::string_view(buffer).substr(start, nl - start));
    // Moved on before decoding, so a bad line is passed over too.
    start = nl + 1;
    if (!json) continue;
    try {
      out.push_back(Message::fromJson(*json));
    } catch (const DecodeError&) {
    }
  }
  // Erased once at the end; the views into the buffer are no longer in use by then.
  buffer.erase(0, start);
  return out;
}

// `lastActivity` is the value to use at the next check, which may differ from the one passed in.
struct IdleVerdict {
  bool cancel = false;
  std::optional<double> lastActivity;
};

// Without a recorded activity nothing is cancelled. With activity at 100, a last tick at 109 and
// now 111, the idle time of 11 exceeds 10 and cancels.
inline IdleVerdict idleCheck(std::optional<double> lastActivity, double lastTick, double now) {
  if (!lastActivity) return {false, std::nullopt};
  // A gap of more than 6 between ticks means the checks themselves stood still, so the idle time
  // starts anew. With the last tick at 104 and now 111, activity becomes 111 and nothing is
  // cancelled.
  if (now - lastTick > 6) return {false, now};
  return {now - *lastActivity > 10, lastActivity};
}

}  // namespace kestrune::standin
