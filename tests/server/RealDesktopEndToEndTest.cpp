// The program's services over the real Linux backends, end to end: an iPad talks to
// kestrune-testhost over TCP on 127.0.0.1, the host runs the chosen services over a
// private X server and private buses, and what reached the desktop is read there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "tests/TestSupport.h"
#include "tests/platform/TestProcess.h"
#include "tests/platform/XvfbServer.h"
#include "tests/server/TestHost.h"

// Xlib's macros last: they clash with names in the headers above.
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include "TestPaths.h"
#include "tests/platform/KeyWatch.h"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;
using kestrune::test::eventually;
using kestrune::test::KeyWatch;
using kestrune::test::TestProcess;

using Presses = std::vector<std::pair<bool, int>>;

// Drives the test host with real key and menu backends and checks the outcome at the receiving
// end: key events recorded on a private X server, or lines printed by two small menu applications.
// Each fixture brings up the X server first, then the watcher or the applications, and the host
// last, so that the host finds a working desktop. Tests then pair an iPad, send presses and
// compare. Key events are reduced here to pairs of press flag and keycode, the form in which
// `shortcut` builds the expected sequence.
Presses presses(const std::vector<kestrune::test::KeyEvent>& events) {
  Presses out;
  for (const auto& e : events) out.emplace_back(e.press, e.keycode);
  return out;
}

// The presses and releases of a shortcut: modifiers down in order, the key down and up,
// the modifiers up in reverse order.
Presses shortcut(KeyWatch& watch, const std::vector<KeySym>& modifiers, KeySym key) {
  // For Shift and Super with the key 4 this gives Shift down, Super down, 4 down, 4 up, Super up,
  // Shift up: two entries for each key involved, six in all.
  Presses out;
  // Events carry keycodes, which depend on the server's keyboard map, so each keysym is looked up
  // through the watcher of that same server.
  for (KeySym m : modifiers) out.emplace_back(true, watch.codeOf(m));
  out.emplace_back(true, watch.codeOf(key));
  out.emplace_back(false, watch.codeOf(key));
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) out.emplace_back(false, watch.codeOf(*it));
  return out;
}

Json msg(const char* type, const char* id) { return Json{{"type", type}, {"id", id}}; }

// Takes the host as a parameter so that both fixtures can use it. A missing deck marks the test as
// failed, but the client is still returned.
std::unique_ptr<Client> pair(TestHost& host, const std::string& deviceId) {
  auto c = std::make_unique<Client>(host.port);
  auto h = hello(deviceId);
  h["code"] = host.code();
  c->send(h);
  EXPECT_TRUE(c->nextOfType("deck"));
  return c;
}

// The macro mixes two kinds of steps on purpose: its two hotkeys arrive at the X server, while the
// app, url and volume steps show up as printed calls. Five steps mean six progress reports.
const char* kKeysDeck = R"({"pages":[{"name":"One","modules":[
  {"id":"shot","type":"key","x":0,"y":0,"w":1,"h":1,"action":{"type":"hotkey","value":"cmd+shift+4"}},
  {"id":"play","type":"key","x":1,"y":0,"w":1,"h":1,"action":{"type":"media","value":"playpause"}},
  {"id":"mac","type":"key","x":2,"y":0,"w":1,"h":1,"action":{"type":"macro","value":"","steps":[
    {"type":"hotkey","value":"ctrl+c","wait":0.2},
    {"type":"app","value":"Notes"},
    {"type":"url","value":"https://example.com/a?b=1"},
    {"type":"volume","value":"40"},
    {"type":"hotkey","value":"escape"}]}}]}]})";

class RealKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without an X server there is nothing to observe, so the test is skipped instead of failing.
    if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
    std::ofstream(folder.path() / "deck.json", std::ios::binary) << kKeysDeck;
    // The watcher is connected and ready before the host exists, so it cannot miss the host's
    // first key event.
    watch = std::make_unique<KeyWatch>(xvfb.display);
    ASSERT_TRUE(watch->ready());
    // Only "keys" is made real; launching, opening URLs and audio still go to the fakes that print
    // their calls, which the macro test reads.
    host = std::make_unique<TestHost>(folder.path(), std::vector<std::string>{"--real", "keys"},
                                      std::vector<std::pair<std::string, std::string>>{{"DISPLAY", xvfb.display}});
    ASSERT_NE(host->port, 0);
  }

  // Members are destroyed in reverse order, so the host and the watcher are gone before the X
  // server they are connected to.
  kestrune::test::XvfbServer xvfb;
  TempFolder folder;
  std::unique_ptr<KeyWatch> watch;
  std::unique_ptr<TestHost> host;
};

TEST_F(RealKeysTest, PressesArriveAsXKeyEvents) {
  auto ipad = pair(*host, "ipad");
  ipad->send(msg("press", "shot"));
  // Shift is expected before Super although the deck says "cmd+shift+4": the order of the
  // modifiers does not follow the text. Command becomes the left Super key.
  auto expected = shortcut(*watch, {XK_Shift_L, XK_Super_L}, XK_4);
  EXPECT_EQ(presses(watch->take(expected.size())), expected);

  ipad->send(msg("press", "play"));
  int play = watch->codeOf(XF86XK_AudioPlay);
  // X keycodes start at 8, so 0 is no key, and comparing events against it would prove nothing.
  ASSERT_NE(play, 0);
  EXPECT_EQ(presses(watch->take(2)), (Presses{{true, play}, {false, play}}));
  // A key left down would affect whatever is typed next, so the press is complete only when
  // everything is released.
  EXPECT_TRUE(watch->nothingPressed());
}

// The steps run in order, each through the same services as a one-shot action, with a
// progress report before each and one at the end.
TEST_F(RealKeysTest, MacroStepsRunInOrderWithTheirProgress) {
  // Lets the macro's app step find "Notes" on the faked desktop.
  host->command("installed Notes");
  auto ipad = pair(*host, "ipad");
  host->skipOutput();
  ipad->send(msg("press", "mac"));

  std::vector<Json> reports;
  while (auto m = ipad->nextOfType("macro", 10)) {
    reports.push_back(*m);
    // Value 6 is the final report, one past the five steps. Stopping at an error as well ends a
    // failed run early, and its last report is then printed by the size check.
    if ((*m)["value"] == 6 || m->contains("error")) break;
  }
  ASSERT_EQ(reports.size(), 6u) << (reports.empty() ? "" : reports.back().dump());
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i]["id"], "mac");
    // Index 0 carries value 1 and index 5 carries value 6, while the total stays at 5 throughout.
    EXPECT_EQ(reports[i]["value"], static_cast<int>(i) + 1);
    EXPECT_EQ(reports[i]["total"], 5);
    EXPECT_FALSE(reports[i].contains("error"));
  }

  // Control+C gives four events and Escape two. Taking all six together also checks that the first
  // hotkey is finished before the last one begins.
  auto expected = shortcut(*watch, {XK_Control_L}, XK_c);
  auto escape = shortcut(*watch, {}, XK_Escape);
  expected.insert(expected.end(), escape.begin(), escape.end());
  EXPECT_EQ(presses(watch->take(expected.size())), expected);
  EXPECT_TRUE(watch->nothingPressed());

  // The desktop calls between the keys, in step order.
  host->skipOutput();
  // Goes through all lines since the host started, so any earlier launcher or audio call would
  // shift the indexes checked below.
  std::vector<std::string> calls;
  for (const auto& line : host->lines)
    if (line.rfind("call Launcher.", 0) == 0 || line.rfind("call AudioDevices.", 0) == 0) calls.push_back(line);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], R"(call Launcher.launchApp ["Notes"])");
  EXPECT_EQ(calls[1], R"(call Launcher.openURL ["https:\/\/example.com\/a?b=1"])");
  // Only the start of the method's name is checked, since a volume step may print more than one
  // audio call.
  EXPECT_NE(calls[2].find("AudioDevices.set"), std::string::npos) << calls[2];
}

// An X server with a private session bus and an accessibility bus on it, in a private
// HOME: where the menus of other applications are read.
struct AccessibleDesktop {
  // The order of these members matters: they are destroyed in reverse, so the launcher stops
  // before the bus and the X server it uses, and the home folder goes after all of them.
  TempFolder home;
  kestrune::test::XvfbServer xvfb;
  kestrune::test::DBusDaemon bus;
  std::unique_ptr<TestProcess> launcher;
  TestProcess::Environment env;

  AccessibleDesktop() {
    // Each early return leaves `launcher` null, which is what `ready` reports, so the fixture can
    // skip the test.
    if (xvfb.display.empty() || bus.address.empty()) return;
    if (::access("/usr/libexec/at-spi-bus-launcher", X_OK) != 0) return;
    // The XDG base directory specification demands that the runtime directory be accessible to its
    // owner only, hence the mode 0700 set next.
    auto runtime = home.mkdir("run");
    ::chmod(runtime.c_str(), 0700);
    // This environment is reused for the applications and the host, which puts them all on the
    // same display and bus. The memory backend keeps GSettings from reading or writing the user's
    // settings, and NO_AT_BRIDGE set to 0 leaves GTK's accessibility bridge on.
    env = {{"DISPLAY", xvfb.display},
           {"DBUS_SESSION_BUS_ADDRESS", bus.address},
           {"HOME", home.path().string()},
           {"XDG_RUNTIME_DIR", runtime.string()},
           {"XDG_CONFIG_HOME", home.mkdir("config").string()},
           {"XDG_DATA_HOME", home.mkdir("data").string()},
           {"XDG_CACHE_HOME", home.mkdir("cache").string()},
           {"GSETTINGS_BACKEND", "memory"},
           {"NO_AT_BRIDGE", "0"}};
    launcher = std::make_unique<TestProcess>(
        std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, env);
  }
  // True once the launcher has been started, which does not mean that the accessibility bus
  // already answers; `menuOf` therefore keeps asking.
  bool ready() const { return launcher != nullptr; }
};

// Choosing an item prints its label without the mnemonic underscore, so "_New Game" gives
// "TRIGGERED New Game". The flush is needed because Python buffers output that goes to a file, and
// `l=label` binds each label when its item is made; otherwise each item would print the last label
// of its menu.
const char* kGtkMenuApp = R"(import gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, GLib
GLib.set_prgname("GtkMenu")
w = Gtk.Window(title="GTK Menu")
ag = Gtk.AccelGroup(); w.add_accel_group(ag)
mb = Gtk.MenuBar(); box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
box.pack_start(mb, False, False, 0); w.add(box)
def menu(title, items):
    top = Gtk.MenuItem.new_with_mnemonic(title); m = Gtk.Menu(); top.set_submenu(m); mb.append(top)
    for label, accel in items:
        it = Gtk.MenuItem.new_with_mnemonic(label)
        if accel:
            key, mods = Gtk.accelerator_parse(accel)
            it.add_accelerator("activate", ag, key, mods, Gtk.AccelFlags.VISIBLE)
        it.connect("activate", lambda _w, l=label: print("TRIGGERED", l.replace("_", ""), flush=True))
        m.append(it)
menu("_Game", [("_New Game", "<Control>n"), ("_Copy", "<Control>c")])
menu("_Help", [("About", "F1")])
w.connect("destroy", Gtk.main_quit); w.show_all(); Gtk.main()
)";

const char* kMenusDeck = R"({"pages":[{"name":"P","modules":[
  {"id":"sc","type":"shortcuts","x":0,"y":0,"w":4,"h":3},
  {"id":"tab","type":"key","x":4,"y":0,"w":1,"h":1,"title":"New Tab",
   "action":{"type":"menu","value":"QtMenuApp","path":["File","New Tab"]}}]}]})";

class RealMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop.ready()) GTEST_SKIP() << "Xvfb, dbus-daemon or AT-SPI is not available";
    std::ofstream(folder.path() / "deck.json", std::ios::binary) << kMenusDeck;
    auto env = desktop.env;
    // The application needs the X platform to appear on the private display, and the second
    // variable makes Qt expose its menus even though no assistive technology has asked for them.
    env.push_back({"QT_QPA_PLATFORM", "xcb"});
    env.push_back({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"});
    qtApp =
        std::make_unique<TestProcess>(std::vector<std::string>{KESTRUNE_QT_MENU_APP}, env, folder.path() / "qt.out");
    auto script = folder.write("gtkmenu.py", kGtkMenuApp);
    gtkApp = std::make_unique<TestProcess>(std::vector<std::string>{"/usr/bin/python3", script.string()}, desktop.env,
                                           folder.path() / "gtk.out");
    auto hostEnv = desktop.env;
    // The host shows no windows of its own on the display; it still receives DISPLAY for its key
    // backend.
    hostEnv.push_back({"QT_QPA_PLATFORM", "offscreen"});
    host = std::make_unique<TestHost>(folder.path(), std::vector<std::string>{"--real", "keys,menus"}, hostEnv);
    ASSERT_NE(host->port, 0);
    host->command("apps QtMenuApp GtkMenu");
  }

  // The reply to a "menu" request for the application, once its menus can be read.
  Json menuOf(Client& ipad, const std::string& name) {
    // Kept outside the lambda so that the last reply is returned even when no attempt succeeds,
    // and the caller's comparison then shows it.
    Json reply;
    eventually(
        [&] {
          // Asks anew on each attempt, because an application that is still starting may have no
          // readable menus yet. Up to 5 seconds go to one reply and about 30 to the whole wait.
          ipad.send(Json{{"type", "menu"}, {"name", name}});
          auto m = ipad.nextOfType("menu", 5);
          reply = m.value_or(Json());
          return m && (*m)["menu"].is_array() && !(*m)["menu"].empty();
        },
        std::chrono::milliseconds(30000));
    return reply;
  }

  // Declared first and so destroyed last: the host and both applications end before the buses and
  // the X server.
  AccessibleDesktop desktop;
  TempFolder folder;
  std::unique_ptr<TestProcess> qtApp, gtkApp;
  std::unique_ptr<TestHost> host;
};

Json entry(std::vector<std::string> path, const char* key = nullptr) {
  Json e{{"path", path}};
  // A command without a shortcut has no "key" field at all, and an empty one would make the exact
  // comparisons fail.
  if (key) e["key"] = key;
  return e;
}

TEST_F(RealMenusTest, MenusAreListedPressedAndFollowTheFrontApplication) {
  auto ipad = pair(*host, "ipad");

  // The comparison fixes the order and the number of entries. A submenu adds one more path
  // element, as in "Last Project", and "Open Recent" itself gets no entry of its own.
  auto qt = menuOf(*ipad, "QtMenuApp");
  EXPECT_EQ(qt["menu"], Json::array({
                            entry({"File", "Open…"}, "⌃O"),
                            entry({"File", "New Tab"}, "⌃⇧T"),
                            entry({"File", "Open Recent", "Last Project"}, "⌃⌥⌘R"),
                            entry({"File", "Quit"}, "⌃Q"),
                            entry({"Edit", "Copy"}, "⌃C"),
                            entry({"Edit", "Select None"}),
                            entry({"Edit", "Zoom In"}, "⌃+"),
                            entry({"Edit", "Delete Line"}, "⇧⌦"),
                        }))
      << qtApp->output();
  // The first menu is read like the others; "Help" is not listed.
  auto gtk = menuOf(*ipad, "GtkMenu");
  EXPECT_EQ(gtk["menu"], Json::array({entry({"Game", "New Game"}, "⌃N"), entry({"Game", "Copy"}, "⌃C")}))
      << gtkApp->output();

  // A menu key presses the command in the running application.
  ipad->send(msg("press", "tab"));
  EXPECT_TRUE(eventually([&] { return qtApp->output().find("TRIGGERED New Tab") != std::string::npos; }))
      << qtApp->output();

  // The shortcuts widget lists the front application's commands without the common
  // Control shortcuts, and presses them.
  ipad->typesWithin(0.2);
  host->command("front QtMenuApp");
  auto shortcuts = ipad->nextOfType("shortcuts", 10);
  ASSERT_TRUE(shortcuts);
  EXPECT_EQ((*shortcuts)["name"], "QtMenuApp");
  // Of the eight commands above five remain: Quit and Copy drop out as common Control shortcuts,
  // and Select None because it has no shortcut.
  EXPECT_EQ((*shortcuts)["menu"], Json::array({
                                      entry({"File", "Open…"}, "⌃O"),
                                      entry({"File", "New Tab"}, "⌃⇧T"),
                                      entry({"File", "Open Recent", "Last Project"}, "⌃⌥⌘R"),
                                      entry({"Edit", "Zoom In"}, "⌃+"),
                                      entry({"Edit", "Delete Line"}, "⇧⌦"),
                                  }));
  host->command("front GtkMenu");
  shortcuts = ipad->nextOfType("shortcuts", 10);
  ASSERT_TRUE(shortcuts);
  EXPECT_EQ((*shortcuts)["name"], "GtkMenu");
  EXPECT_EQ((*shortcuts)["menu"], Json::array({entry({"Game", "New Game"}, "⌃N")}));
  // Unlike the key "tab", whose command is stored in the deck, the widget follows the front
  // application, so the press itself names the application and the path.
  ipad->send(Json{{"type", "press"}, {"id", "sc"}, {"name", "GtkMenu"}, {"path", {"Game", "New Game"}}});
  EXPECT_TRUE(eventually([&] { return gtkApp->output().find("TRIGGERED New Game") != std::string::npos; }))
      << gtkApp->output();
}

}  // namespace
}  // namespace kestrune::testing
