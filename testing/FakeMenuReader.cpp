/*
 * Serves menu bars stored under an application's shown name, either given as a tree or built from
 * command paths. Each read reports itself, picks its answer under the lock and sleeps afterwards
 * if a delay is set. Built commands carry their own press handler, which reports to the same sink.
 */
#include "testing/FakeMenuReader.h"

#include <chrono>
#include <thread>

namespace kestrune::platform {

namespace {

// The localized name comes first, then the plain name, then an empty string. The setters must use
// this same name for their state to be found.
std::string shownName(const RunningApp& app) { return app.localizedName.value_or(app.name.value_or("")); }

// The character and modifier bits that glyphs such as "⌃⌥⇧⌘X" stand for (⌃ 4, ⌥ 2, ⇧ 1,
// no ⌘: 8).
void applyKey(MenuNode& node, const std::string& key) {
  // The negative entry marks a bit to clear: 8 means that ⌘ is absent, so seeing ⌘ removes it.
  static const std::pair<std::string, std::int64_t> glyphs[] = {{"⌃", 4}, {"⌥", 2}, {"⇧", 1}, {"⌘", -8}};
  std::int64_t bits = 8;
  std::size_t i = 0;
  // Passes repeat until one finds no glyph, so the glyphs may come in any order. For "⌥⌘E" the
  // bits go from 8 to 10 to 2, and "E" remains as the character.
  for (bool more = true; more;) {
    more = false;
    for (const auto& [glyph, bit] : glyphs) {
      if (key.compare(i, glyph.size(), glyph) != 0) continue;
      bits = bit < 0 ? bits & ~std::int64_t{8} : bits | bit;
      i += glyph.size();
      more = true;
    }
  }
  node.character = key.substr(i);
  node.modifiers = bits;
}

// The item titled `title` among `items`, made (holding an empty menu) when missing; its
// menu.
MenuNode& submenuOf(std::vector<MenuElementPtr>& items, const std::string& title) {
  // Reusing the first item with this title puts commands with a common path into one menu.
  for (auto& item : items)
    if (item->title() == title) return static_cast<MenuNode&>(*item->children().front());
  auto menu = std::make_shared<MenuNode>();
  auto item = std::make_shared<MenuNode>();
  item->titleText = title;
  item->items = {menu};
  items.push_back(item);
  return *menu;
}

}  // namespace

bool FakeMenuReader::available() const {
  reportCall(sink_, "MenuReader.available");
  std::lock_guard lock(mutex_);
  return available_;
}

MenuElementPtr FakeMenuReader::menuBar(const RunningApp& app) {
  std::string name = shownName(app);
  reportCall(sink_, "MenuReader.menuBar", Json::array({name}));
  int delay = 0;
  MenuElementPtr bar;
  {
    std::lock_guard lock(mutex_);
    if (auto it = delays_.find(name); it != delays_.end()) delay = it->second;
    // Each failed read uses up one count: after setUnreadable("Notes", 2), two reads give null and
    // the third gives the bar, if one is set.
    if (auto it = unreadable_.find(name); it != unreadable_.end() && it->second > 0) {
      --it->second;
    } else if (auto found = bars_.find(name); found != bars_.end()) {
      bar = found->second;
    }
  }
  // Sleeps outside the lock, so a read for another application can overtake this one.
  if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  return bar;
}

bool FakeMenuReader::hasWindows(const RunningApp& app) {
  std::string name = shownName(app);
  reportCall(sink_, "MenuReader.hasWindows", Json::array({name}));
  std::lock_guard lock(mutex_);
  return withWindows_.count(name) > 0;
}

void FakeMenuReader::setMenuBar(const std::string& app, MenuElementPtr bar) {
  std::lock_guard lock(mutex_);
  bars_[app] = std::move(bar);
}

void FakeMenuReader::setEntries(const std::string& app, const std::vector<MenuEntry>& entries) {
  auto bar = std::make_shared<MenuNode>();
  for (const auto& entry : entries) {
    // A path needs at least a menu title and a command title; shorter ones are skipped.
    if (entry.path.size() < 2) continue;
    MenuNode* menu = &submenuOf(bar->items, entry.path.front());
    // Walks the titles between first and last: for File, Export, PDF it enters Export inside File,
    // and PDF becomes the command.
    for (std::size_t i = 1; i + 1 < entry.path.size(); ++i) menu = &submenuOf(menu->items, entry.path[i]);
    auto command = MenuNode::command(entry.path.back());
    if (entry.key) applyKey(*command, *entry.key);
    // Captures copies, so a press works without referring to this reader or to `entries`.
    command->onPress = [sink = sink_, app, path = entry.path] {
      reportCall(sink, "MenuReader.press", Json::array({app, path}));
      return true;
    };
    menu->items.push_back(command);
  }
  setMenuBar(app, bar);
}

void FakeMenuReader::setDelay(const std::string& app, int milliseconds) {
  std::lock_guard lock(mutex_);
  delays_[app] = milliseconds;
}

void FakeMenuReader::setWindows(const std::string& app, bool hasWindows) {
  std::lock_guard lock(mutex_);
  if (hasWindows)
    withWindows_.insert(app);
  else
    withWindows_.erase(app);
}

void FakeMenuReader::setUnreadable(const std::string& app, int reads) {
  std::lock_guard lock(mutex_);
  unreadable_[app] = reads;
}

void FakeMenuReader::setAvailable(bool available) {
  std::lock_guard lock(mutex_);
  available_ = available;
}

}  // namespace kestrune::platform
