/*
 * Turns messages into JSON and back by way of a JSON tree. Reading parses a line, insists on an
 * object and takes its fields one by one; writing builds an object under the same keys, refuses
 * numbers JSON cannot hold, then prints and escapes it. The keys in fromJson and toJson must stay
 * in step, or a field is lost in one direction.
 */
#include "model/Message.h"

#include "model/JsonReader.h"

namespace kestrune {

Message Message::fromJson(const Json& j) {
  requireObject(j);
  Message m;
  m.type = required<std::string>(j, "type");
  m.deviceId = optional<std::string>(j, "deviceId");
  m.name = optional<std::string>(j, "name");
  m.id = optional<std::string>(j, "id");
  m.value = optional<double>(j, "value");
  m.pages = optional<std::vector<PageFace>>(j, "pages");
  m.live = optional<LiveState>(j, "live");
  m.rev = optional<std::int64_t>(j, "rev");
  m.apps = optional<std::vector<std::string>>(j, "apps");
  m.error = optional<std::string>(j, "error");
  m.total = optional<std::int64_t>(j, "total");
  m.menu = optional<std::vector<MenuEntry>>(j, "menu");
  m.truncated = optional<bool>(j, "truncated");
  m.path = optional<std::vector<std::string>>(j, "path");
  m.favorites = optional<std::vector<ModuleFace>>(j, "favorites");
  m.favoriteDefaults = optional<std::vector<ModuleFace>>(j, "favoriteDefaults");
  m.confirm = optional<bool>(j, "confirm");
  m.clips = optional<std::vector<ClipItem>>(j, "clips");
  m.code = optional<std::string>(j, "code");
  m.token = optional<std::string>(j, "token");
  m.quote = optional<std::string>(j, "quote");
  m.art = optional<std::string>(j, "art");
  m.author = optional<std::string>(j, "author");
  m.day = optional<std::string>(j, "day");
  m.templates = optional<std::vector<TemplateFace>>(j, "templates");
  m.features = optional<std::vector<std::string>>(j, "features");
  m.perms = optional<std::vector<PermRow>>(j, "perms");
  return m;
}

Json Message::toJson() const {
  Json j = Json::object();
  put(j, "type", type);
  put(j, "deviceId", deviceId);
  put(j, "name", name);
  put(j, "id", id);
  put(j, "value", value);
  put(j, "pages", pages);
  put(j, "live", live);
  put(j, "rev", rev);
  put(j, "apps", apps);
  put(j, "error", error);
  put(j, "total", total);
  put(j, "menu", menu);
  put(j, "truncated", truncated);
  put(j, "path", path);
  put(j, "favorites", favorites);
  put(j, "favoriteDefaults", favoriteDefaults);
  put(j, "confirm", confirm);
  put(j, "clips", clips);
  put(j, "code", code);
  put(j, "token", token);
  put(j, "quote", quote);
  put(j, "art", art);
  put(j, "author", author);
  put(j, "day", day);
  put(j, "templates", templates);
  put(j, "features", features);
  put(j, "perms", perms);
  return j;
}

std::optional<Message> decodeMessageViaTree(std::string_view line) {
  auto j = readJson(line);
  if (!j || !j->is_object()) return std::nullopt;
  // fromJson reports a bad field by throwing. Its own error and the library's both become an empty
  // result, so a line such as {"type":5} costs only that line.
  try {
    return Message::fromJson(*j);
  } catch (const DecodeError&) {
    return std::nullopt;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> encodeMessageViaTree(const Message& message) {
  Json j = message.toJson();
  // The library prints NaN and infinity as null, which would change a value without a sign, so
  // this check comes before dump.
  if (!allFinite(j)) return std::nullopt;
  // Texts read from the desktop (menu titles, track names) may hold bytes that are not
  // UTF-8; they go out as U+FFFD rather than costing the whole message.
  std::string raw = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  // Sixteen spare bytes hold the backslashes of sixteen slashes; with more, the string grows.
  out.reserve(raw.size() + 16);
  // A slash can stand only inside a string here, since JSON's own punctuation has none, so
  // escaping each one keeps the text valid: "a/b" goes out as "a\/b".
  for (char c : raw) {
    if (c == '/')
      out += "\\/";
    else
      out.push_back(c);
  }
  return out;
}

}  // namespace kestrune
