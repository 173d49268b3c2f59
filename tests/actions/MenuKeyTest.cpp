#include <gtest/gtest.h>

#include <string>

#include "actions/MenuKey.h"
#include "model/Log.h"

using namespace kestrune::actions;
using Log = std::vector<std::string>;

namespace {

struct FakeApps : MenuApps {
  bool running = false;
  bool launches = true;   // a launch makes it run
  int barAfterLooks = 0;  // the menu bar shows from this look on
  int looks = 0;
  Log calls;
  MenuElementPtr bar;

  bool isRunning(const std::string&) override { return running; }
  void launchAndWait(const std::string& name) override {
    calls.push_back("launch " + name);
    running = launches;
  }
  MenuElementPtr menuBar(const std::string&) override {
    if (!running) return nullptr;
    return ++looks > barAfterLooks ? bar : nullptr;
  }
  void activate(const std::string& name) override { calls.push_back("activate " + name); }
};

struct LogCapture {
  Log lines;
  LogCapture() {
    kestrune::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() { kestrune::setLogSink(nullptr); }
};

TEST(MenuKey, OpensWaitsActivatesAndPresses) {
  struct Case {
    const char* name;
    bool running;
    bool launches;
    int barAfterLooks;
    std::vector<std::string> path;
    Log calls;
    std::vector<double> naps;
    Log log;
  };
  const std::vector<double> waitedOut(25, 0.2);
  std::vector<double> waitedOutThenPress = waitedOut;
  waitedOutThenPress.push_back(0.15);
  const std::vector<Case> cases = {
      {"already running", true, true, 0, {"File", "New"}, {"activate Notes", "pressed"}, {0.15}, {}},
      {"closed: opened first",
       false,
       true,
       2,
       {"File", "New"},
       {"launch Notes", "activate Notes", "pressed"},
       {0.2, 0.2, 0.15},
       {}},
      {"never starts",
       false,
       false,
       0,
       {"File", "New"},
       {"launch Notes"},
       waitedOut,
       {"menu key: Notes is not running"}},
      {"runs without a menu bar",
       true,
       true,
       1000,
       {"File", "New"},
       {"activate Notes"},
       waitedOutThenPress,
       {"menu key: Notes › File › New not found"}},
      {"item missing",
       true,
       true,
       0,
       {"File", "Gone"},
       {"activate Notes"},
       {0.15},
       {"menu key: Notes › File › Gone not found"}},
  };
  for (const auto& c : cases) {
    FakeApps apps;
    apps.running = c.running;
    apps.launches = c.launches;
    apps.barAfterLooks = c.barAfterLooks;
    apps.bar = MenuNode::menuBar(
        {MenuNode::submenu("Apple", {}), MenuNode::submenu("File", {MenuNode::command("New", "n", 0, [&apps] {
                                                             apps.calls.push_back("pressed");
                                                             return true;
                                                           })})});
    std::vector<double> naps;
    LogCapture capture;
    openAppAndPressMenuItem("Notes", c.path, apps, [&](double s) { naps.push_back(s); });
    EXPECT_EQ(apps.calls, c.calls) << c.name;
    EXPECT_EQ(naps, c.naps) << c.name;
    EXPECT_EQ(capture.lines, c.log) << c.name;
  }
}

TEST(MenuKey, AppNamesOnceEachIgnoringCase) {
  EXPECT_EQ(sortedAppNames({"Beta", "alpha", "Terminal", "Beta", "Safari"}),
            (std::vector<std::string>{"alpha", "Beta", "Safari", "Terminal"}));
  EXPECT_TRUE(sortedAppNames({}).empty());
}

}  // namespace
