#pragma once
// Menus of other applications in memory, by the application's shown name: a menu bar
// set as a tree or built from a list of commands, a delay per application to let a
// later read finish first, and whether it shows windows. Every call is reported
// ("MenuReader.menuBar ["Notes"]"); pressing a built command reports
// "MenuReader.press [app, path]". Safe to call from any thread.
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "model/WireRecords.h"
#include "platform/MenuReader.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeMenuReader : public MenuReader {
 public:
  explicit FakeMenuReader(CallSink sink = nullptr) : sink_(std::move(sink)) {}
  bool available() const override;
  MenuElementPtr menuBar(const RunningApp& app) override;
  bool hasWindows(const RunningApp& app) override;

  void setMenuBar(const std::string& app, MenuElementPtr bar);
  // A menu bar whose menus hold these commands, after a first (system) menu of the
  // application's own: each path is the menu title, submenu titles and the command's
  // title, each key the shortcut glyphs ("⌥⌘E") that the command's character and
  // modifier bits stand for.
  void setEntries(const std::string& app, const std::vector<MenuEntry>& entries);
  void setDelay(const std::string& app, int milliseconds);
  void setWindows(const std::string& app, bool hasWindows);
  // The next `reads` reads of that application's menu bar give nothing (it is starting).
  void setUnreadable(const std::string& app, int reads);
  void setAvailable(bool available);

 private:
  CallSink sink_;
  mutable std::mutex mutex_;
  bool available_ = true;
  std::map<std::string, MenuElementPtr> bars_;
  std::map<std::string, int> delays_;
  std::map<std::string, int> unreadable_;
  std::set<std::string> withWindows_;
};

}  // namespace kestrune::platform
