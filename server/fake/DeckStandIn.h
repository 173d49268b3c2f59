/*
 * Loads the deck from deck.json, checks its shape and derives from it what callers ask for: page
 * and favorite faces, and lookups by module id, type or app. The path starts at loadDeck, which
 * writes a starter file when there is none and hands out a layout only after validateLayout
 * accepted it. The functions that walk the pages index "pages", "modules" and the checked module
 * fields directly, so they rely on that validation. Results are copies, and nothing is kept
 * between calls but the constant starter text.
 */
#pragma once
// Private stand-in for the deck records, store and faces, used only until the shared
// model versions are merged in. The deck is kept as its JSON object here.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "model/FileUtil.h"
#include "model/JsonCoding.h"

namespace kestrune::standin {

using Layout = Json;

inline const std::string& starterDeckBytes() {
  static const std::string bytes = R"({
  "pages" : [
    {
      "modules" : [
        { "h" : 1, "id" : "clock", "type" : "clock", "w" : 2, "x" : 0, "y" : 0 },
        { "action" : { "type" : "app", "value" : "Files" }, "h" : 1, "id" : "files",
          "title" : "Files", "type" : "key", "w" : 1, "x" : 2, "y" : 0 }
      ],
      "name" : "Main"
    }
  ]
}
)";
  return bytes;
}

// Compares byte for byte: the same deck saved with other spacing or key order no longer counts as
// the starter. Absent bytes give false.
inline bool isStarterDeck(const std::optional<std::string>& bytes) {
  return bytes && *bytes == starterDeckBytes();
}

// validateLayout would refuse this value with "no pages", yet the page walks below accept it and
// find nothing.
inline Layout emptyLayout() { return Json{{"pages", Json::array()}}; }

// Either `layout` and `bytes` are set and `error` is empty, or `error` says what failed and the
// other two stay empty.
struct DeckLoad {
  std::optional<Layout> layout;
  std::string bytes;  // exactly what was decoded
  std::string error;
};

// Returns the first problem found, or an empty string for a usable deck. Positions, sizes, actions
// and favorites are not looked at, so later code has to test for those itself.
inline std::string validateLayout(const Json& j) {
  if (!j.is_object()) return "the deck is not a JSON object";
  auto pages = j.find("pages");
  if (pages == j.end() || !pages->is_array()) return "missing pages";
  if (pages->empty()) return "no pages";
  for (const auto& p : *pages) {
    // Each key is tested before it is indexed, because a const Json must not be indexed with a key
    // it lacks.
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) return "a page without a name";
    if (!p.contains("modules") || !p["modules"].is_array()) return "page " + p["name"].get<std::string>() + " has no modules";
    for (const auto& m : p["modules"])
      if (!m.is_object() || !m.contains("id") || !m["id"].is_string() || !m.contains("type") || !m["type"].is_string())
        return "a module without id or type";
  }
  return {};
}

inline DeckLoad loadDeck(const std::filesystem::path& folder) {
  auto file = folder / "deck.json";
  DeckLoad out;
  std::error_code ec;
  // A new starter file is read back through the same steps as an existing one. A folder that could
  // not be created shows up as the failed write that follows.
  if (!std::filesystem::exists(file, ec)) {
    std::filesystem::create_directories(folder, ec);
    std::string why;
    if (!writeFileAtomically(file, starterDeckBytes(), &why)) {
      out.error = "could not write deck.json: " + why;
      return out;
    }
  }
  std::string why;
  auto bytes = readFileLimited(file, 8u << 20, &why);
  if (!bytes) {
    out.error = "could not read deck.json" + (why.empty() ? std::string() : ": " + why);
    return out;
  }
  auto json = parseJson(*bytes);
  if (!json) {
    out.error = "deck.json is not valid JSON";
    return out;
  }
  if (auto e = validateLayout(*json); !e.empty()) {
    out.error = e;
    return out;
  }
  out.layout = *json;
  out.bytes = std::move(*bytes);
  return out;
}

// The first match in page order wins when an id occurs twice. No id, or an unknown one, gives
// nothing.
inline std::optional<Json> findModule(const Layout& deck, const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  for (const auto& p : deck["pages"])
    for (const auto& m : p["modules"])
      if (m["id"] == *id) return m;
  return std::nullopt;
}

// Copies only the listed keys that are present. The action itself stays out; just an "app" action
// leaves its value, so the starter's "files" module gets "app": "Files" and its clock gets no
// "app".
inline Json moduleFace(const Json& m) {
  Json f = Json::object();
  for (const char* k : {"id", "type", "x", "y", "w", "h", "title", "hint", "state", "page", "icon"})
    if (m.contains(k)) f[k] = m[k];
  if (m.contains("action") && m["action"].value("type", "") == "app") f["app"] = m["action"].value("value", "");
  return f;
}

inline Json pageFaces(const Layout& deck) {
  Json pages = Json::array();
  for (const auto& p : deck["pages"]) {
    Json modules = Json::array();
    for (const auto& m : p["modules"]) modules.push_back(moduleFace(m));
    Json face{{"name", p["name"]}, {"modules", modules}};
    if (p.contains("apps")) face["apps"] = p["apps"];
    pages.push_back(face);
  }
  return pages;
}

inline Json defaultFavorites() {
  return Json::array({Json{{"id", "fav-mute"}, {"type", "key"}, {"x", 0}, {"y", 0}, {"w", 1}, {"h", 1},
                           {"action", {{"type", "media"}, {"value", "mute"}}}}});
}

// The defaults stand in only when the "favorites" key is missing; an empty list stays empty.
inline Json favoriteFaces(const Layout& deck) {
  Json src = deck.contains("favorites") ? deck["favorites"] : defaultFavorites();
  Json out = Json::array();
  for (const auto& m : src) out.push_back(moduleFace(m));
  return out;
}

inline Json defaultFavoriteFaces() {
  Json out = Json::array();
  for (const auto& m : defaultFavorites()) out.push_back(moduleFace(m));
  return out;
}

// Looks at pages only; favorites are not searched, unlike in moduleTypes.
inline bool hasWidget(const Layout& deck, const char* type) {
  for (const auto& p : deck["pages"])
    for (const auto& m : p["modules"])
      if (m["type"] == type) return true;
  return false;
}

// Maps an app to the name of the first page that lists it: with "Files" on pages A and B, the
// result is A. Entries that are not strings are skipped.
inline std::map<std::string, std::string> pagesByApp(const Layout& deck) {
  std::map<std::string, std::string> out;
  for (const auto& p : deck["pages"])
    if (p.contains("apps") && p["apps"].is_array())
      for (const auto& a : p["apps"])
        if (a.is_string() && !out.count(a.get<std::string>())) out[a.get<std::string>()] = p["name"];
  return out;
}

// One entry per module, repeats included. Favorites were not validated, hence the fallback to an
// empty type there.
inline std::vector<std::string> moduleTypes(const Layout& deck) {
  std::vector<std::string> out;
  for (const auto& p : deck["pages"])
    for (const auto& m : p["modules"]) out.push_back(m["type"]);
  if (deck.contains("favorites"))
    for (const auto& m : deck["favorites"]) out.push_back(m.value("type", ""));
  return out;
}

inline Json templateFaces() {
  return Json::array({Json{{"id", "starter"}, {"title", "Starter"}, {"preview", "0,0,2,1,w;2,0,1,1,k"}}});
}

}  // namespace kestrune::standin
