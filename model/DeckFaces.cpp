/*
 * Turns stored pages and modules into the flat faces sent to the iPad, and moves faces to and from
 * JSON. `deckWireForm` calls `pageFaces`, which calls `face` per module; `face` copies the stored
 * fields, then derives a hint, state and icon where the module has none.
 * `forEachSharedModuleField` drives copying, writing and comparing, so a field added there reaches
 * those three. `ModuleFace::fromJson` spells out its keys by hand and has to be extended
 * separately, as do `app` and `menu`, which are handled outside the shared list.
 */
#include "model/DeckFaces.h"

#include <map>
#include <set>

#include "model/Deck.h"
#include "model/Hotkey.h"
#include "model/ModuleFields.h"
#include "model/StarterDeck.h"
#include "model/TextCompare.h"
#include "model/WireEquality.h"

namespace kestrune {

using wireeq::same;

namespace {

// A null value leaves `out` as it was, so in a fresh face an explicit null reads the same as an
// absent key. A decode error is thrown again with the key in front, to tell which field was bad.
template <class T>
void readOptional(const Json& value, const char* key, std::optional<T>& out) {
  if (value.is_null()) return;
  try {
    out = coding::Codec<T>::decode(value);
  } catch (const DecodeError& e) {
    throw DecodeError(std::string(key) + ": " + e.what());
  }
}

template <class T>
void readRequired(const Json& value, const char* key, T& out) {
  // Null counts as absent here too: {"x": null} fails with "missing x", not with a type error.
  if (value.is_null()) throw DecodeError(std::string("missing ") + key);
  try {
    out = coding::Codec<T>::decode(value);
  } catch (const DecodeError& e) {
    throw DecodeError(std::string(key) + ": " + e.what());
  }
}

}  // namespace

// Faces are most of a deck message, so a face is read in one pass over its keys rather
// than by one lookup per field; the rules are those of required and optional.
ModuleFace ModuleFace::fromJson(const Json& j) {
  // Has to come before the loop: on a non-object, `get_ref` throws nlohmann's own type error,
  // which is not a `DecodeError`.
  requireObject(j);
  ModuleFace f;
  // One bit per required key, in the order of `names` below: bit i stands for names[i]. kAll is
  // their sum, 1+2+4+8+16+32 = 63, and changes with any new required key.
  enum : unsigned { kId = 1, kType = 2, kX = 4, kY = 8, kW = 16, kH = 32, kAll = 63 };
  unsigned seen = 0;
  for (const auto& [key, value] : j.get_ref<const Json::object_t&>()) {
    // The key's length picks the few names worth comparing. A new key belongs under the case of
    // its own length; elsewhere it would never match, and unmatched keys are skipped without an
    // error.
    switch (key.size()) {
      case 1:
        switch (key[0]) {
          case 'x':
            // The bit is set after the read returns, so a value that fails to decode never counts
            // as seen.
            readRequired(value, "x", f.x), seen |= kX;
            break;
          case 'y':
            readRequired(value, "y", f.y), seen |= kY;
            break;
          case 'w':
            readRequired(value, "w", f.w), seen |= kW;
            break;
          case 'h':
            readRequired(value, "h", f.h), seen |= kH;
            break;
        }
        break;
      case 2:
        if (key == "id") readRequired(value, "id", f.id), seen |= kId;
        break;
      case 3:
        if (key == "app") readOptional(value, "app", f.app);
        break;
      case 4:
        if (key == "type")
          readRequired(value, "type", f.type), seen |= kType;
        else if (key == "hint")
          readOptional(value, "hint", f.hint);
        else if (key == "page")
          readOptional(value, "page", f.page);
        else if (key == "icon")
          readOptional(value, "icon", f.icon);
        else if (key == "menu")
          readOptional(value, "menu", f.menu);
        else if (key == "zone")
          readOptional(value, "zone", f.zone);
        break;
      case 5:
        if (key == "title")
          readOptional(value, "title", f.title);
        else if (key == "state")
          readOptional(value, "state", f.state);
        else if (key == "agent")
          readOptional(value, "agent", f.agent);
        else if (key == "every")
          readOptional(value, "every", f.every);
        else if (key == "start")
          readOptional(value, "start", f.start);
        break;
      case 6:
        if (key == "length") readOptional(value, "length", f.length);
        break;
      case 7:
        if (key == "display")
          readOptional(value, "display", f.display);
        else if (key == "seconds")
          readOptional(value, "seconds", f.seconds);
        break;
    }
  }
  // Reports the first missing key in the order of `names`, not of the input. Without "type" and
  // "w", seen is 63-2-16 = 45; bit 0 is set, bit 1 is not, so the text is "missing type".
  if (seen != kAll) {
    const char* names[] = {"id", "type", "x", "y", "w", "h"};
    for (int i = 0; i < 6; ++i)
      if (!(seen & (1u << i))) throw DecodeError(std::string("missing ") + names[i]);
  }
  return f;
}

Json ModuleFace::toJson() const {
  Json j = Json::object();
  forEachSharedModuleField([&](const char* key, const auto& field) { put(j, key, field); }, *this);
  put(j, "app", app);
  put(j, "menu", menu);
  return j;
}

bool operator==(const ModuleFace& a, const ModuleFace& b) {
  // `app` and `menu` are not among the shared fields, so they are compared here; left out, faces
  // differing only in these would count as equal.
  bool equal = same(a.app, b.app) && same(a.menu, b.menu);
  forEachSharedModuleField([&](const char*, const auto& x, const auto& y) { equal = equal && same(x, y); }, a, b);
  return equal;
}

PageFace PageFace::fromJson(const Json& j) {
  requireObject(j);
  PageFace p;
  p.name = required<std::string>(j, "name");
  p.modules = required<std::vector<ModuleFace>>(j, "modules");
  p.apps = optional<std::vector<std::string>>(j, "apps");
  p.was = optional<std::string>(j, "was");
  return p;
}

Json PageFace::toJson() const {
  Json j = Json::object();
  put(j, "name", name);
  put(j, "modules", modules);
  put(j, "apps", apps);
  put(j, "was", was);
  return j;
}

bool operator==(const PageFace& a, const PageFace& b) {
  return same(a.name, b.name) && same(a.modules, b.modules) && same(a.apps, b.apps) && same(a.was, b.was);
}

namespace {

// Consulted for "system" actions only, ahead of the value table. "micmute" stands in both tables,
// so it gets "mic" under another action type as well.
const std::map<std::string, std::string, std::less<>>& systemIcons() {
  static const std::map<std::string, std::string, std::less<>> table = {
      {"micmute", "mic"},       {"keepawake", "coffee"}, {"sleep", "sleep"}, {"displaysleep", "displayoff"},
      {"screensaver", "photo"}, {"darkmode", "moon"},
  };
  return table;
}

// Icons by action value, whatever the action's type.
const std::map<std::string, std::string, std::less<>>& valueIcons() {
  // Keys match exactly, including case and the order of modifiers: "cmd+shift+4" gives "capture",
  // while "shift+cmd+4" finds nothing here and falls back to the icon of its type.
  static const std::map<std::string, std::string, std::less<>> table = {
      {"previous", "prev"},
      {"playpause", "play"},
      {"next", "next"},
      {"mute", "speaker"},
      {"brightnessup", "sun"},
      {"brightnessdown", "sun"},
      {"volumeup", "speaker"},
      {"volumedown", "speaker"},
      {"micmute", "mic"},
      {"Finder", "finder"},
      {"Safari", "globe"},
      {"Notes", "note"},
      {"Mail", "mail"},
      {"Terminal", "terminal"},
      {"Music", "music"},
      {"Photos", "photo"},
      {"Calendar", "calendar"},
      {"Messages", "message"},
      {"Calculator", "calculator"},
      {"System Settings", "gear"},
      {"cmd+space", "search"},
      {"cmd+shift+4", "capture"},
      {"cmd+shift+3", "capture"},
      {"ctrl+cmd+q", "lock"},
      {"ctrl+up", "spaces"},
  };
  return table;
}

const std::map<std::string, std::string, std::less<>>& typeIcons() {
  static const std::map<std::string, std::string, std::less<>> table = {
      {"app", "app"}, {"url", "globe"}, {"hotkey", "keyboard"}, {"shortcut", "bolt"}, {"macro", "macro"},
  };
  return table;
}

}  // namespace

std::optional<std::string> actionHint(const Action& action) {
  if (action.type == "hotkey") return hotkeyDisplayText(action.value);
  if (action.type == "macro") {
    // A macro without a step list counts as zero steps and reads "0 steps".
    std::size_t n = action.steps ? action.steps->size() : 0;
    return std::to_string(n) + (n == 1 ? " step" : " steps");
  }
  return std::nullopt;
}

// Goes from the most specific rule to the least: system prefixes and names, then the value, then
// the type, then "keyboard". An app action for "Safari" gets "globe" from its value; an app not in
// the table gets "app" from its type. A system action unknown to its own table still tries the
// later ones.
std::string actionIcon(const Action& action) {
  if (action.type == "system") {
    if (hasTextPrefix(action.value, "folder:")) return "folder";
    if (hasTextPrefix(action.value, "output:")) return "headphones";
    if (auto it = systemIcons().find(action.value); it != systemIcons().end()) return it->second;
  }
  if (auto it = valueIcons().find(action.value); it != valueIcons().end()) return it->second;
  if (auto it = typeIcons().find(action.type); it != typeIcons().end()) return it->second;
  return "keyboard";
}

ModuleFace face(const Module& module) {
  ModuleFace f;
  // The copy comes first, since it would overwrite the derived values. The tests below look at
  // whether `module` has a value, so a stored empty text counts as set and is kept.
  forEachSharedModuleField([](const char*, auto& to, const auto& from) { to = from; }, f, module);
  // What the module leaves open is filled in from its action and type.
  if (!module.hint && module.action) f.hint = actionHint(*module.action);
  // A module with display "clock" and no state of its own gets the state "display:clock".
  if (!module.state && module.display) f.state = "display:" + *module.display;
  // Set even when there is no action, so the face carries an explicit false rather than no value.
  f.app = module.action && module.action->type == "app";
  // The "display" type takes precedence over an action's icon. A module of another type with
  // neither icon nor action is left without one.
  if (!module.icon) {
    if (module.type == "display")
      f.icon = "display";
    else if (module.action)
      f.icon = actionIcon(*module.action);
  }
  return f;
}

std::vector<PageFace> pageFaces(const std::vector<Page>& pages) {
  std::vector<PageFace> out;
  out.reserve(pages.size());
  for (const auto& page : pages) {
    PageFace p;
    p.name = page.name;
    p.apps = page.apps;
    p.modules.reserve(page.modules.size());
    for (const auto& m : page.modules) p.modules.push_back(face(m));
    out.push_back(std::move(p));
  }
  return out;
}

std::string layoutCode(const std::vector<Page>& pages) {
  // Collected over all pages before one is chosen, because a folder on a later page may open an
  // earlier one.
  std::set<std::string> folderTargets;
  for (const auto& page : pages)
    for (const auto& m : page.modules)
      if (m.type == "folder" && m.page) folderTargets.insert(*m.page);
  for (const auto& page : pages) {
    if (folderTargets.count(page.name)) continue;
    std::string code;
    // A key at 0,0 sized 1 by 1 and a 2 by 1 widget at 1,0 give "0,0,1,1,k;1,0,2,1,w".
    for (const auto& m : page.modules) {
      if (!code.empty()) code += ';';
      code += std::to_string(m.x) + ',' + std::to_string(m.y) + ',' + std::to_string(m.w) + ',' + std::to_string(m.h) +
              (m.type == "key" ? ",k" : ",w");
    }
    // Returns for the first top-level page even if it has no modules, so an empty first page gives
    // an empty code instead of passing the choice on.
    return code;
  }
  return "";
}

DeckWireForm deckWireForm(const Layout& layout) {
  DeckWireForm form;
  form.pages = pageFaces(layout.pages);
  const auto& defaults = defaultFavorites();
  // Only an absent list falls back to the defaults; a stored but empty one stays empty, so a deck
  // can have no favorites.
  for (const auto& m : layout.favorites ? *layout.favorites : defaults) form.favorites.push_back(face(m));
  for (const auto& m : defaults) form.favoriteDefaults.push_back(face(m));
  return form;
}

}  // namespace kestrune
