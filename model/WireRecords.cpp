/*
 * Turns small records into JSON objects and back, and compares them by value. Each fromJson calls
 * requireObject before it looks up a field, then fills a fresh record and returns it; toJson
 * starts from an empty object and puts in the same keys. The key strings are written once per
 * direction, so a new or renamed field has to change in both, and a new one also in operator==, or
 * a difference in it goes unnoticed. Texts compare through same, so equal records may still differ
 * in their bytes.
 */
#include "model/WireRecords.h"

#include "model/TextRules.h"
#include "model/WireEquality.h"

namespace kestrune {

using wireeq::same;

MenuEntry MenuEntry::fromJson(const Json& j) {
  requireObject(j);
  MenuEntry e;
  e.path = required<std::vector<std::string>>(j, "path");
  e.key = optional<std::string>(j, "key");
  return e;
}

Json MenuEntry::toJson() const {
  Json j = Json::object();
  put(j, "path", path);
  put(j, "key", key);
  return j;
}

// The path compares element by element: {"File", "Open"} differs from {"Open", "File"} and from
// {"File"}. Two entries without a key match when their paths do.
bool operator==(const MenuEntry& a, const MenuEntry& b) { return same(a.path, b.path) && same(a.key, b.key); }

ClipItem ClipItem::fromJson(const Json& j) {
  requireObject(j);
  ClipItem c;
  c.id = required<std::string>(j, "id");
  c.preview = required<std::string>(j, "preview");
  c.time = required<double>(j, "time");
  return c;
}

Json ClipItem::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "preview", preview);
  put(j, "time", time);
  return j;
}

// The time has no tolerance: 10.0 and 10.5 differ, and an item whose time is NaN does not equal
// even itself.
bool operator==(const ClipItem& a, const ClipItem& b) {
  return same(a.id, b.id) && same(a.preview, b.preview) && same(a.time, b.time);
}

Screen Screen::fromJson(const Json& j) {
  requireObject(j);
  Screen s;
  s.id = required<std::string>(j, "id");
  s.name = required<std::string>(j, "name");
  s.on = required<bool>(j, "on");
  s.connected = required<bool>(j, "connected");
  s.builtin = required<bool>(j, "builtin");
  s.x = required<double>(j, "x");
  s.y = required<double>(j, "y");
  s.w = required<double>(j, "w");
  s.h = required<double>(j, "h");
  return s;
}

Json Screen::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "name", name);
  put(j, "on", on);
  put(j, "connected", connected);
  put(j, "builtin", builtin);
  put(j, "x", x);
  put(j, "y", y);
  put(j, "w", w);
  put(j, "h", h);
  return j;
}

// State and geometry count as much as identity: a screen whose x goes from 0 to 1 is unequal to
// its earlier value under the same id.
bool operator==(const Screen& a, const Screen& b) {
  return same(a.id, b.id) && same(a.name, b.name) && a.on == b.on && a.connected == b.connected &&
         a.builtin == b.builtin && same(a.x, b.x) && same(a.y, b.y) && same(a.w, b.w) && same(a.h, b.h);
}

PermRow PermRow::fromJson(const Json& j) {
  requireObject(j);
  PermRow r;
  r.id = required<std::string>(j, "id");
  r.title = required<std::string>(j, "title");
  r.ok = required<bool>(j, "ok");
  return r;
}

Json PermRow::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "title", title);
  put(j, "ok", ok);
  return j;
}

// A row whose ok turns from false to true is unequal to the earlier one, though id and title stay.
bool operator==(const PermRow& a, const PermRow& b) {
  return same(a.id, b.id) && same(a.title, b.title) && a.ok == b.ok;
}

Quote Quote::fromJson(const Json& j) {
  requireObject(j);
  Quote q;
  q.text = required<std::string>(j, "text");
  q.author = required<std::string>(j, "author");
  return q;
}

Json Quote::toJson() const {
  Json j = Json::object();
  put(j, "text", text);
  put(j, "author", author);
  return j;
}

bool operator==(const Quote& a, const Quote& b) { return same(a.text, b.text) && same(a.author, b.author); }

TemplateFace TemplateFace::fromJson(const Json& j) {
  requireObject(j);
  TemplateFace t;
  t.id = required<std::string>(j, "id");
  t.title = required<std::string>(j, "title");
  t.preview = required<std::string>(j, "preview");
  return t;
}

Json TemplateFace::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "title", title);
  put(j, "preview", preview);
  return j;
}

bool operator==(const TemplateFace& a, const TemplateFace& b) {
  return same(a.id, b.id) && same(a.title, b.title) && same(a.preview, b.preview);
}

}  // namespace kestrune
