/*
 * Converts the deck records to and from JSON. Reading goes from the layout down through pages and
 * modules to actions, each level first insisting on an object and then pulling its fields by key;
 * writing mirrors this with the same keys. Only the shape of the data is checked here, not the
 * deck's rules, so a freshly read layout still needs validate(). Macro steps make actions
 * recursive, and a depth counter per thread bounds that recursion while reading.
 */
#include "model/Deck.h"

#include "model/ModuleFields.h"

namespace kestrune {
namespace {

// Steps inside steps are never valid, but a file may nest them without end; reading
// stops at a depth that no real deck reaches instead of exhausting the stack.
constexpr int kMaxStepNesting = 32;
// One counter per thread, so decks read at the same time on different threads don't use up each
// other's depth.
thread_local int stepNesting = 0;

struct NestingGuard {
  NestingGuard() {
    // The check comes before the increment: a constructor that throws never runs its destructor,
    // so counting first would leave the depth one too high for later reads on this thread.
    if (stepNesting >= kMaxStepNesting) throw DecodeError("macro steps nested too deeply");
    ++stepNesting;
  }
  ~NestingGuard() { --stepNesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

// Required fields are plain members, optional ones std::optional.
template <class T>
void readField(const Json& j, const char* key, T& out) {
  out = required<T>(j, key);
}
// For an optional member this overload is the more specialised one and wins, so the type of a
// field alone decides whether its key may be missing.
template <class T>
void readField(const Json& j, const char* key, std::optional<T>& out) {
  out = optional<T>(j, key);
}

}  // namespace

Action Action::fromJson(const Json& j) {
  requireObject(j);
  Action a;
  a.type = required<std::string>(j, "type");
  a.value = required<std::string>(j, "value");
  a.path = optional<std::vector<std::string>>(j, "path");
  {
    // Held only while the steps are read, and released on an exception too. The outermost action
    // raises the depth from 0 to 1, so 32 levels can be read and an action at the 33rd throws,
    // whether or not it has steps.
    NestingGuard guard;
    a.steps = optional<std::vector<Action>>(j, "steps");
  }
  a.wait = optional<double>(j, "wait");
  return a;
}

Json Action::toJson() const {
  Json j = Json::object();
  put(j, "type", type);
  put(j, "value", value);
  put(j, "path", path);
  put(j, "steps", steps);
  put(j, "wait", wait);
  return j;
}

bool operator==(const Action& a, const Action& b) {
  // Comparing the steps calls this operator again for each pair, so nested lists are compared in
  // full and in order.
  return a.type == b.type && a.value == b.value && a.path == b.path && a.steps == b.steps && a.wait == b.wait;
}

Module Module::fromJson(const Json& j) {
  requireObject(j);
  Module m;
  // Reading and writing walk the same field list, so a field added there is handled in both
  // directions. The action is not on that list and needs its own line in each.
  forEachSharedModuleField([&](const char* key, auto& field) { readField(j, key, field); }, m);
  m.action = optional<Action>(j, "action");
  return m;
}

Json Module::toJson() const {
  Json j = Json::object();
  forEachSharedModuleField([&](const char* key, const auto& field) { put(j, key, field); }, *this);
  put(j, "action", action);
  return j;
}

Module placedModule(std::string id, std::string type, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  Module m;
  m.id = std::move(id);
  m.type = std::move(type);
  m.x = x;
  m.y = y;
  m.w = w;
  m.h = h;
  return m;
}

Page Page::fromJson(const Json& j) {
  requireObject(j);
  Page p;
  p.name = required<std::string>(j, "name");
  p.modules = required<std::vector<Module>>(j, "modules");
  p.apps = optional<std::vector<std::string>>(j, "apps");
  return p;
}

Json Page::toJson() const {
  Json j = Json::object();
  put(j, "name", name);
  put(j, "modules", modules);
  put(j, "apps", apps);
  return j;
}

Layout Layout::fromJson(const Json& j) {
  requireObject(j);
  Layout l;
  l.pages = required<std::vector<Page>>(j, "pages");
  // Absent and empty favorites stay distinct through reading and writing: absent stands for the
  // default ones, an empty list for none.
  l.favorites = optional<std::vector<Module>>(j, "favorites");
  l.hiddenShortcuts = optional<HiddenShortcuts>(j, "hiddenShortcuts");
  return l;
}

Json Layout::toJson() const {
  Json j = Json::object();
  put(j, "pages", pages);
  put(j, "favorites", favorites);
  put(j, "hiddenShortcuts", hiddenShortcuts);
  return j;
}

DeckButton DeckButton::fromJson(const Json& j) {
  requireObject(j);
  DeckButton b;
  b.id = required<std::string>(j, "id");
  b.title = required<std::string>(j, "title");
  b.color = optional<std::string>(j, "color");
  // Unlike a module, whose action may be absent, an old-format button without one fails to read.
  b.action = required<Action>(j, "action");
  return b;
}

Json DeckButton::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "title", title);
  put(j, "color", color);
  put(j, "action", action);
  return j;
}

}  // namespace kestrune
