#include "model/DeckFaces.h"

#include "model/WireEquality.h"

namespace kestrune {

using wireeq::same;

ModuleFace ModuleFace::fromJson(const Json& j) {
  requireObject(j);
  ModuleFace f;
  f.id = required<std::string>(j, "id");
  f.type = required<std::string>(j, "type");
  f.x = required<std::int64_t>(j, "x");
  f.y = required<std::int64_t>(j, "y");
  f.w = required<std::int64_t>(j, "w");
  f.h = required<std::int64_t>(j, "h");
  f.title = optional<std::string>(j, "title");
  f.hint = optional<std::string>(j, "hint");
  f.state = optional<std::string>(j, "state");
  f.page = optional<std::string>(j, "page");
  f.app = optional<bool>(j, "app");
  f.icon = optional<std::string>(j, "icon");
  f.agent = optional<std::string>(j, "agent");
  f.menu = optional<std::vector<std::string>>(j, "menu");
  f.display = optional<std::string>(j, "display");
  f.every = optional<std::int64_t>(j, "every");
  f.length = optional<std::int64_t>(j, "length");
  f.zone = optional<std::string>(j, "zone");
  f.seconds = optional<bool>(j, "seconds");
  f.start = optional<std::string>(j, "start");
  return f;
}

Json ModuleFace::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "type", type);
  put(j, "x", x);
  put(j, "y", y);
  put(j, "w", w);
  put(j, "h", h);
  put(j, "title", title);
  put(j, "hint", hint);
  put(j, "state", state);
  put(j, "page", page);
  put(j, "app", app);
  put(j, "icon", icon);
  put(j, "agent", agent);
  put(j, "menu", menu);
  put(j, "display", display);
  put(j, "every", every);
  put(j, "length", length);
  put(j, "zone", zone);
  put(j, "seconds", seconds);
  put(j, "start", start);
  return j;
}

bool operator==(const ModuleFace& a, const ModuleFace& b) {
  return same(a.id, b.id) && same(a.type, b.type) && a.x == b.x && a.y == b.y && a.w == b.w &&
         a.h == b.h && same(a.title, b.title) && same(a.hint, b.hint) && same(a.state, b.state) &&
         same(a.page, b.page) && same(a.app, b.app) && same(a.icon, b.icon) &&
         same(a.agent, b.agent) && same(a.menu, b.menu) && same(a.display, b.display) &&
         same(a.every, b.every) && same(a.length, b.length) && same(a.zone, b.zone) &&
         same(a.seconds, b.seconds) && same(a.start, b.start);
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
  return same(a.name, b.name) && same(a.modules, b.modules) && same(a.apps, b.apps) &&
         same(a.was, b.was);
}

}  // namespace kestrune
