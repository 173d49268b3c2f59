/*
 * Builds a new Layout from the pages and favorites an iPad sent, filling in from the current deck
 * whatever the iPad has no say in. mergeIPadLayout drives it: it matches pages and collects
 * renames, indexes the current modules, has mergePage and mergeModule build the pages, and settles
 * favorites last because they may refer to keys on the new pages. Names and ids are looked up in
 * canonical form, so the internal helpers need maps already keyed that way; the public
 * single-module and single-page entries re-key theirs first. The current deck is only read, so a
 * throw at any step leaves it as it was.
 */
#include "model/IPadEdits.h"

#include <algorithm>

#include "model/DeckError.h"
#include "model/StarterDeck.h"
#include "model/TextCompare.h"
#include "model/TextRules.h"
#include "model/Vocabulary.h"

namespace kestrune {

namespace {

constexpr std::size_t kMaxPages = 10;

const char* const kWidgetsOnly = "the iPad can only add widgets, app keys, menu keys and display keys";
const char* const kFavoritesOnly = "favorites can only be keys on this deck, apps or menu items this Mac offered";

std::string quoted(const std::string& text) { return "\xE2\x80\x9C" + text + "\xE2\x80\x9D"; }

// Names and ids compare by canonical equivalence: a name typed on the iPad may arrive
// decomposed while the deck stores it composed.
std::string canon(const std::string& text) { return textKey(text); }

// Each element is converted on its own, so the number and order of elements still count when menu
// paths are compared.
std::vector<std::string> canon(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const auto& t : texts) out.push_back(canon(t));
  return out;
}

bool sameText(const std::string& a, const std::string& b) { return textEqual(a, b); }

// Asked only after a lookup by id has failed, so a stored module with such an id still passes
// while a new one cannot take it.
bool isReservedId(const std::string& id) { return hasTextPrefix(id, "__"); }

// Lookups of one merge, keyed by canonical form.
struct Offers {
  std::set<std::string> apps;
  std::map<std::vector<std::string>, std::string> menus;
  std::map<std::string, std::string> displays;
};

// Only the keys change form; names and shortcut texts stay as offered. If two keys share a
// canonical form, emplace keeps the first in map order.
Offers canonical(const IPadOffers& in) {
  Offers out;
  for (const auto& a : in.apps) out.apps.insert(canon(a));
  for (const auto& [path, key] : in.menus) out.menus.emplace(canon(path), key);
  for (const auto& [id, name] : in.displays) out.displays.emplace(canon(id), name);
  return out;
}

// Expects renames keyed by canonical old name. With "Work" renamed to "Office", a target "Work"
// becomes "Office"; a target with no rename comes back unchanged.
std::optional<std::string> renamed(const std::optional<std::string>& target, const PageRenames& renames) {
  if (!target) return target;
  auto it = renames.find(canon(*target));
  return it == renames.end() ? target : std::optional<std::string>(it->second);
}

// Settings the iPad may give, each only to the type it belongs to.
void takeTypeSettings(const ModuleFace& face, Module& m) {
  // Each field below is assigned in every case, so a setting the face leaves out, or gives with a
  // value that does not fit, is cleared rather than kept from the stored module. Nothing here
  // throws.
  const std::string& type = m.type;
  m.every = type == "water" ? normalizedWaterEvery(face.every) : std::nullopt;
  // A length of 45 is kept, while 0, 181 and 25 itself all end up absent.
  m.length = type == "timer" && face.length && *face.length >= 1 && *face.length <= 180 && *face.length != 25
                 ? face.length
                 : std::nullopt;
  m.zone = type == "clock" && validZone(face.zone) ? face.zone : std::nullopt;
  // False and missing are stored alike, as absent.
  m.seconds = type == "clock" && face.seconds == true ? std::optional<bool>(true) : std::nullopt;
  m.start = type == "timer" && face.start && timerStarts().count(*face.start) ? face.start : std::nullopt;
}

std::optional<std::string> faceAgent(const ModuleFace& face) {
  return face.agent && isAgentChoice(*face.agent) ? face.agent : std::nullopt;
}

// Copies the id and the place and nothing else, so a title, hint or action sent in the face
// reaches a new module only where the caller sets it.
Module withPlace(const ModuleFace& face, std::string type) {
  Module m;
  m.id = face.id;
  m.type = std::move(type);
  m.x = face.x;
  m.y = face.y;
  m.w = face.w;
  m.h = face.h;
  return m;
}

std::optional<Module> keyFromOfferIn(const ModuleFace& face, const Offers& offers) {
  if (face.type != "key") return std::nullopt;
  // An app key whose title was not offered is not refused yet; it falls through to the menu test.
  if (face.app == true && face.title && offers.apps.count(canon(*face.title))) {
    Module key = withPlace(face, "key");
    key.title = face.title;
    key.action = Action{"app", *face.title, {}, {}, {}};
    return key;
  }
  // The first element goes into the action by itself and the rest as a list, so a path needs at
  // least two. {"Notes", "File", "New"} gives the title "New", the value "Notes" and the list
  // {"File", "New"}.
  if (face.menu && face.menu->size() >= 2) {
    auto it = offers.menus.find(canon(*face.menu));
    if (it != offers.menus.end()) {
      const auto& path = *face.menu;
      Module key = withPlace(face, "key");
      key.title = path.back();
      // The hint comes from the offer, not from the face; an item offered without a shortcut gets
      // none.
      if (!it->second.empty()) key.hint = it->second;
      key.icon = "keyboard";
      key.action = Action{"menu", path.front(), std::vector<std::string>(path.begin() + 1, path.end()), {}, {}};
      return key;
    }
  }
  return std::nullopt;
}

// Tries the id among the current modules first, then the widget types, then offered keys, then
// offered displays; a face that fits none of these refuses the edit. modules and renames must have
// canonical keys.
Module mergeModule(const ModuleFace& face, const ModulesById& modules, const PageRenames& renames,
                   const Offers& offers) {
  auto existing = modules.find(canon(face.id));
  if (existing != modules.end()) {
    const Module& stored = existing->second;
    if (!sameText(face.type, stored.type)) throw DeckError(quoted(face.id) + " changed type");
    Module m = stored;  // id, type, title, hint, state, icon, action and display stay
    // A folder must follow its page's new name, or its target would still be the old one.
    m.page = renamed(stored.page, renames);
    m.x = face.x;
    m.y = face.y;
    m.w = face.w;
    m.h = face.h;
    takeTypeSettings(face, m);
    m.agent = stored.type == "ai" ? faceAgent(face) : stored.agent;
    return m;
  }
  if (isReservedId(face.id)) throw DeckError(quoted(face.id) + " is a reserved id");
  if (iPadWidgetTypes().count(face.type)) {
    Module m = withPlace(face, face.type);
    takeTypeSettings(face, m);
    if (m.type == "ai") m.agent = faceAgent(face);
    return m;
  }
  if (auto key = keyFromOfferIn(face, offers)) return *key;
  if (face.type == "display" && face.display) {
    auto it = offers.displays.find(canon(*face.display));
    if (it != offers.displays.end()) {
      Module m = withPlace(face, "display");
      m.title = it->second;
      m.display = face.display;
      return m;
    }
  }
  throw DeckError(kWidgetsOnly);
}

// old is the current page this face came from, or null for a new page. A face without apps keeps
// the old page's apps, while an empty list clears them.
Page mergePage(const PageFace& face, const Page* old, const ModulesById& modules, const PageRenames& renames,
               const Offers& offers) {
  Page page;
  page.name = face.name;
  if (!face.apps) {
    if (old) page.apps = old->apps;
  } else {
    // The page's own apps count as allowed too, so one set earlier can stay even if it is not
    // among the current offers.
    std::set<std::string> allowed = offers.apps;
    if (old && old->apps)
      for (const auto& a : *old->apps) allowed.insert(canon(a));
    std::vector<std::string> apps;
    std::set<std::string> seen;
    for (const auto& a : *face.apps) {
      std::string c = canon(a);
      // Of several equivalent spellings the first is kept.
      if (!seen.insert(c).second) continue;
      if (!allowed.count(c)) throw DeckError("the iPad can only pick apps this Mac offered");
      apps.push_back(a);
    }
    if (!apps.empty()) page.apps = std::move(apps);
  }
  page.modules.reserve(face.modules.size());
  for (const auto& m : face.modules) page.modules.push_back(mergeModule(m, modules, renames, offers));
  return page;
}

// A name that cleaning would alter is refused, not stored in its cleaned form.
void requirePlainPageName(const std::string& name) {
  auto cleaned = cleanLimited(name, pageNameLimit);
  if (!cleaned || *cleaned != name)
    throw DeckError("a page name is 1 to " + std::to_string(pageNameLimit) + " plain characters");
}

// The first module of each id, by canonical id. A "layout" line may carry thousands of
// favorites and keys; looking each favorite up by a scan made one edit hold the server
// for seconds.
using FirstById = std::map<std::string, const Module*>;

// emplace leaves an id already present alone, which is what makes the first module win. The index
// holds pointers, so the modules must outlive it and their vector must not grow meanwhile.
void addFirstById(FirstById& index, const Module& m) { index.emplace(canon(m.id), &m); }

FirstById firstById(const std::vector<Module>& modules) {
  FirstById index;
  for (const auto& m : modules) addFirstById(index, m);
  return index;
}

const Module* findIn(const FirstById& index, const std::string& canonId) {
  auto it = index.find(canonId);
  return it == index.end() ? nullptr : it->second;
}

}  // namespace

// "key" and "display" are absent on purpose of the lookup: mergeModule accepts those types only
// against an offer.
const std::set<std::string>& iPadWidgetTypes() {
  static const std::set<std::string> types{"clock", "weather", "calendar",   "volume",    "stats",    "timer",
                                           "water", "ai",      "nowplaying", "shortcuts", "displays", "clipboard",
                                           "motto", "todo",    "messages",   "mail",      "reminders"};
  return types;
}

std::optional<std::int64_t> normalizedWaterEvery(std::optional<std::int64_t> every) {
  if (!every || *every == defaultWaterInterval) return std::nullopt;
  if (isWaterInterval(*every)) return every;
  return std::nullopt;
}

// Converts all offers on each call; code here that already holds canonical offers uses
// keyFromOfferIn directly.
std::optional<Module> keyFromOffer(const ModuleFace& face, const IPadOffers& offers) {
  return keyFromOfferIn(face, canonical(offers));
}

Module mergeIPadModule(const ModuleFace& face, const ModulesById& modules, const PageRenames& renames,
                       const IPadOffers& offers) {
  // Callers outside a whole merge may key their maps as they like; rebuild canonical keys.
  ModulesById canonModules;
  // Where two ids share a canonical form, assignment lets the later one in map order win.
  for (const auto& [id, m] : modules) canonModules[canon(id)] = m;
  PageRenames canonRenames;
  for (const auto& [from, to] : renames) canonRenames[canon(from)] = to;
  return mergeModule(face, canonModules, canonRenames, canonical(offers));
}

// Page names are checked in mergeIPadLayout, not here, and the caller decides which page old is.
Page mergeIPadPage(const PageFace& face, const Page* old, const ModulesById& modules, const PageRenames& renames,
                   const IPadOffers& offers) {
  ModulesById canonModules;
  for (const auto& [id, m] : modules) canonModules[canon(id)] = m;
  PageRenames canonRenames;
  for (const auto& [from, to] : renames) canonRenames[canon(from)] = to;
  return mergePage(face, old, canonModules, canonRenames, canonical(offers));
}

Layout mergeIPadLayout(const Layout& current, const std::vector<PageFace>& pages,
                       const std::optional<std::vector<ModuleFace>>& favorites, const IPadOffers& rawOffers) {
  // 1. Page count: a deck that already has more pages may keep them.
  if (pages.size() > kMaxPages && pages.size() > current.pages.size())
    throw DeckError("a deck has at most " + std::to_string(kMaxPages) + " pages");

  const Offers offers = canonical(rawOffers);

  // 2. Each iPad page claims the current page it came from, by its former name or its name.
  std::set<std::string> claimed;
  // Must be complete before any module is merged, since a folder on the first page may point to a
  // page renamed further on.
  PageRenames renames;
  std::vector<const Page*> matched;
  matched.reserve(pages.size());
  for (const auto& face : pages) {
    const std::string& key = face.was ? *face.was : face.name;
    const std::string keyCanon = canon(key);
    const Page* found = nullptr;
    for (const auto& p : current.pages)
      if (canon(p.name) == keyCanon) {
        found = &p;
        break;
      }
    if (found) {
      // Without this, two faces could both inherit the apps of one current page.
      if (!claimed.insert(keyCanon).second) throw DeckError("two pages claim the page " + quoted(key));
      // A rename is a name other than the key; a name that differs from it only in its
      // byte form (composed against decomposed accents) is the same name.
      if (!sameText(face.name, key)) {
        requirePlainPageName(face.name);
        renames[keyCanon] = face.name;
      }
    } else if (face.was) {
      // A former name that matches nothing refuses the edit; only a face without one may become a
      // new page.
      throw DeckError("the page " + quoted(*face.was) + " is gone");
    } else {
      requirePlainPageName(face.name);
    }
    // Null is pushed for a new page too, which keeps matched[i] in step with pages[i].
    matched.push_back(found);
  }

  // 3. The current modules by id; a repeated id gives the later module.
  ModulesById modules;
  // Indexing across all pages lets a module moved to another page keep its stored title and
  // action.
  for (const auto& p : current.pages)
    for (const auto& m : p.modules) modules[canon(m.id)] = m;

  // 4. The new pages.
  Layout result;
  result.pages.reserve(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i)
    result.pages.push_back(mergePage(pages[i], matched[i], modules, renames, offers));

  // 5. Favorites.
  if (!favorites) {
    result.favorites = current.favorites;
  } else {
    std::vector<const ModuleFace*> unique;
    std::set<std::string> seen;
    for (const auto& f : *favorites)
      if (seen.insert(canon(f.id)).second) unique.push_back(&f);
    const auto& defaults = defaultFavorites();
    // The same ids in the same order as the defaults are stored as absent. With defaults a, b, c,
    // a list a, b, b, c counts as the defaults, but b, a, c is stored as a list, and so is an
    // empty one. The size test must precede std::equal, which would otherwise read past the end of
    // defaults.
    bool followsDefaults = !unique.empty() && unique.size() == defaults.size() &&
                           std::equal(unique.begin(), unique.end(), defaults.begin(),
                                      [](const ModuleFace* f, const Module& m) { return sameText(f->id, m.id); });
    if (followsDefaults) {
      result.favorites = std::nullopt;
    } else {
      const FirstById ownFavorites = firstById(current.favorites ? *current.favorites : defaults);
      const FirstById defaultsById = firstById(defaults);
      // Taken from the new pages, so a key added in this same edit can be a favorite at once. The
      // pointers hold because result.pages no longer changes.
      FirstById pageKeys;
      for (const auto& p : result.pages)
        for (const auto& m : p.modules)
          if (m.type == "key") addFirstById(pageKeys, m);
      std::vector<Module> chosen;
      for (const ModuleFace* f : unique) {
        const std::string id = canon(f->id);
        // The order decides which copy wins when an id occurs in several places: the current
        // favorite, then the default, then the page key.
        const Module* stored = findIn(ownFavorites, id);
        if (!stored) stored = findIn(defaultsById, id);
        if (!stored) stored = findIn(pageKeys, id);
        if (stored) {
          // The stored module is copied whole; nothing but the id is used from the face.
          chosen.push_back(*stored);
          continue;
        }
        if (isReservedId(f->id)) throw DeckError(kFavoritesOnly);
        auto key = keyFromOfferIn(*f, offers);
        if (!key) throw DeckError(kFavoritesOnly);
        chosen.push_back(std::move(*key));
      }
      result.favorites = std::move(chosen);
    }
  }

  // 6. Hidden shortcuts are the computer's.
  result.hiddenShortcuts = current.hiddenShortcuts;

  // 7. The whole deck must pass validation.
  result.validate();
  return result;
}

}  // namespace kestrune
