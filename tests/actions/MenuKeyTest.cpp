/*
 * Checks the menu key, which opens an application if needed, brings it to the front and presses a
 * menu item, and the two helpers that list and find applications by name. Apps builds a fake
 * desktop with a single application, Notes, and notes launches, activations and presses in one
 * list, so their order is checked too. Naps are recorded instead of slept, and log lines are
 * caught by LogCapture for the length of a case.
 */
#include <gtest/gtest.h>

#include <string>

#include "actions/MenuKey.h"
#include "model/Log.h"
#include "testing/FakeDesktop.h"

using namespace kestrune::actions;
using Log = std::vector<std::string>;

namespace {

// A desktop where Notes runs or starts, and shows its menu bar after some looks. Only
// launches, activations and presses are noted.
struct Apps {
  // Declared before the desktop, whose recorder and menu item write to it, so it is built first
  // and destroyed last.
  Log calls;
  kestrune::platform::FakeDesktop desktop{[this](const std::string& name, const kestrune::Json& args) {
    if (name == "Launcher.launchApp") calls.push_back("launch " + args[0].get<std::string>());
    if (name == "Workspace.bringToFront") calls.push_back("activate " + args[0].get<std::string>());
  }};
  kestrune::platform::RunningApp notes{"Notes", "Notes", "org.example.Notes", 10, "Notes"};

  Apps(bool running, bool launches, int barAfterLooks) {
    if (running) desktop.workspace.running.push_back(notes);
    desktop.launcher.setInstalled({"Notes"});
    // The launch call is noted whether or not Notes starts; with launches false it never joins the
    // running list, which is the case of an application that does not come up.
    desktop.launcher.onLaunch = [this, launches](const std::string&) {
      if (launches) desktop.workspace.running.push_back(notes);
    };
    desktop.menus.setUnreadable("Notes", barAfterLooks);
    desktop.menus.setMenuBar("Notes",
                             MenuNode::menuBar({MenuNode::submenu("Apple", {}),
                                                MenuNode::submenu("File", {MenuNode::command("New", "n", 0, [this] {
                                                                    calls.push_back("pressed");
                                                                    return true;
                                                                  })})}));
  }
};

// The log sink is one setting for the whole program and holds a pointer to this object, so the
// destructor has to take it out again before lines goes away.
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
  // The wait for the application and its menu bar gives up after 25 naps of 0.2, which is 5
  // seconds.
  const std::vector<double> waitedOut(25, 0.2);
  // The nap of 0.15 belongs between bringing the application to the front and pressing the item.
  std::vector<double> waitedOutThenPress = waitedOut;
  waitedOutThenPress.push_back(0.15);
  // A menu bar that shows after 2 looks costs two naps of 0.2 before the activation. An
  // application that never starts ends the attempt without an activation, but one that runs
  // without a readable menu bar is still activated and tried, and the log then says the item was
  // not found.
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
    Apps apps(c.running, c.launches, c.barAfterLooks);
    auto platform = apps.desktop.platform();
    int mainHops = 0;
    // Runs the job in place and counts it, to show that the work on the desktop goes through
    // runOnMain.
    platform.runOnMain = [&](const std::function<void()>& job) {
      ++mainHops;
      job();
    };
    std::vector<double> naps;
    LogCapture capture;
    openAppAndPressMenuItem("Notes", c.path, platform, [&](double s) { naps.push_back(s); });
    EXPECT_GT(mainHops, 0) << c.name;
    EXPECT_EQ(apps.calls, c.calls) << c.name;
    EXPECT_EQ(naps, c.naps) << c.name;
    EXPECT_EQ(capture.lines, c.log) << c.name;
  }
}

TEST(MenuKey, AppNamesOnceEachIgnoringCase) {
  // Plain character order would put the capitals first; here alpha comes before Beta, and the
  // second Beta is dropped.
  EXPECT_EQ(sortedAppNames({"Beta", "alpha", "Terminal", "Beta", "Safari"}),
            (std::vector<std::string>{"alpha", "Beta", "Safari", "Terminal"}));
  EXPECT_TRUE(sortedAppNames({}).empty());
}

}  // namespace

namespace {

TEST(MenuKey, RunningApplicationsAreFoundByShownNameThenName) {
  using kestrune::platform::RunningApp;
  // The name an application shows wins over its other name, even when the other match comes
  // earlier in the list: Editor finds pid 2 and not pid 1. Loose matches by its shown name but has
  // no second name or identifier, so it is passed over.
  std::vector<RunningApp> apps = {
      {"Bearbeiter", "Editor", "org.example.Editor", 1, "E"},
      {"Editor", "Other", "org.example.Other", 2, "O"},
      {"Loose", std::nullopt, std::nullopt, 3, "L"},  // no desktop entry: not regular
  };
  EXPECT_EQ(runningAppNamed(apps, "Editor")->pid, 2);
  EXPECT_EQ(runningAppNamed(apps, "Bearbeiter")->pid, 1);
  EXPECT_EQ(runningAppNamed(apps, "Other")->pid, 2);
  EXPECT_EQ(runningAppNamed(apps, "Loose"), std::nullopt);
  EXPECT_EQ(runningAppNamed(apps, "Nope"), std::nullopt);
}

}  // namespace
