#include <gtest/gtest.h>

#include <string>

#include "actions/OneShotAction.h"
#include "model/Log.h"

using namespace kestrune::actions;
using kestrune::Action;
using Log = std::vector<std::string>;

namespace {

struct FakeEffects : OneShotEffects {
  Log calls;
  void launchApp(const std::string& name) override { calls.push_back("app " + name); }
  void openURL(const std::string& address) override { calls.push_back("url " + address); }
  void postHotkey(std::uint16_t code, kestrune::EventFlags flags) override {
    calls.push_back("key " + std::to_string(code) + " " + std::to_string(flags));
  }
  void postMediaKey(int code) override { calls.push_back("media " + std::to_string(code)); }
  void runShortcut(const std::string& name) override { calls.push_back("shortcut " + name); }
  void toggleMicrophone() override { calls.push_back("mic"); }
  void pressMenuItemInBackground(const std::string& app, const std::vector<std::string>& path) override {
    std::string call = "menu " + app;
    for (const auto& t : path) call += "/" + t;
    calls.push_back(call);
  }
};

Action action(std::string type, std::string value, std::optional<std::vector<std::string>> path = std::nullopt) {
  Action a;
  a.type = std::move(type);
  a.value = std::move(value);
  a.path = std::move(path);
  return a;
}

TEST(OneShotAction, EachTypeStartsItsEffectOrLogsWhy) {
  struct Case {
    Action action;
    Log calls;
    Log log;
  };
  const std::vector<Case> cases = {
      {action("app", "NoSuchApp"), {"app NoSuchApp"}, {}},
      {action("url", "https://example.com/a"), {"url https://example.com/a"}, {}},
      {action("url", "not a url"), {}, {}},
      {action("url", "file:///etc/passwd"), {}, {}},
      {action("hotkey", "cmd+shift+4"), {"key 21 " + std::to_string(0x100000 | 0x20000)}, {}},
      {action("hotkey", "cmd+%s"), {}, {"bad hotkey cmd+%s"}},
      {action("media", "mute"), {"media 7"}, {}},
      {action("media", "louder"), {}, {"bad media key louder"}},
      {action("shortcut", "Focus"), {"shortcut Focus"}, {}},
      {action("system", "micmute"), {"mic"}, {}},
      {action("system", "keepawake"), {}, {"unknown action type system"}},
      {action("menu", "Safari", std::vector<std::string>{"File", "New Tab"}), {"menu Safari/File/New Tab"}, {}},
      {action("menu", "Safari", std::vector<std::string>{}), {}, {}},
      {action("menu", "Safari"), {}, {}},
      {action("macro", ""), {}, {"unknown action type macro"}},
  };
  for (const auto& c : cases) {
    FakeEffects effects;
    Log lines;
    kestrune::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    runAction(c.action, effects);
    kestrune::setLogSink(nullptr);
    EXPECT_EQ(effects.calls, c.calls) << c.action.type << " " << c.action.value;
    EXPECT_EQ(lines, c.log) << c.action.type << " " << c.action.value;
  }
}

}  // namespace
