/*
 * Checks the reading and pressing of application menus, from shortcut text alone, through a
 * session bus without accessibility, to real Qt and GTK programs on a private X server. The
 * application tests build an AccessibleDesktop first, because it sets the bus address in this
 * process's environment that the reader goes by. They then start the program, wait for its menu
 * bar, compare the entries read and press some by path. A press is proved by the TRIGGERED line
 * the program itself prints. The environment changes outlast a test, so each test that needs a bus
 * sets its own address.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QCoreApplication>

#include "TestPaths.h"
#include "actions/MenuWalk.h"
#include "platform/linux/AtspiKeyBinding.h"
#include "platform/linux/AtspiMenuReader.h"
#include "platform/linux/LinuxAccessibilityTrust.h"
#include "platform/linux/XTestKeyPoster.h"
#include "tests/TestSupport.h"
#include "tests/platform/QtApp.h"
#include "tests/platform/TestProcess.h"
#include "tests/platform/XvfbServer.h"

using namespace kestrune;
using namespace kestrune::platform;
using kestrune::test::eventually;
using kestrune::test::TestProcess;

namespace {

using kestrune::test::app;

// An X server, a private session bus and an accessibility bus on it, with a private
// HOME and XDG folders: what a desktop session gives the applications whose menus are
// read.
struct AccessibleDesktop {
  // Members are destroyed in reverse order, so the launcher goes before the bus and display it was
  // started with, and the folder holding their files goes last.
  kestrune::testing::TempFolder home;
  kestrune::test::XvfbServer xvfb;
  kestrune::test::DBusDaemon bus;
  std::unique_ptr<TestProcess> launcher;
  TestProcess::Environment env;

  AccessibleDesktop() {
    // Without a display or a bus the launcher stays null, ready() is false and this process's
    // environment is left as it was.
    if (xvfb.display.empty() || bus.address.empty()) return;
    // The XDG rules want a runtime folder that its owner alone can enter, hence mode 0700 below.
    auto runtime = home.mkdir("run");
    ::chmod(runtime.c_str(), 0700);
    // The memory backend keeps GSettings away from the user's stored settings. NO_AT_BRIDGE is set
    // to 0 to replace an inherited 1, which would keep GTK off the accessibility bus.
    env = {{"DISPLAY", xvfb.display},
           {"DBUS_SESSION_BUS_ADDRESS", bus.address},
           {"HOME", home.path().string()},
           {"XDG_RUNTIME_DIR", runtime.string()},
           {"XDG_CONFIG_HOME", home.mkdir("config").string()},
           {"XDG_DATA_HOME", home.mkdir("data").string()},
           {"XDG_CACHE_HOME", home.mkdir("cache").string()},
           {"GSETTINGS_BACKEND", "memory"},
           {"NO_AT_BRIDGE", "0"}};
    // This process follows the same session bus, so the reader finds the accessibility
    // bus the way it does on a desktop.
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    // Started last, once the environment it is given is complete. It provides org.a11y.Bus on the
    // session bus. ready() tells that this object was made, not that the accessibility bus answers
    // yet; waitForMenuBar bridges that time.
    launcher = std::make_unique<TestProcess>(
        std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, env);
  }
  bool ready() const { return launcher != nullptr; }
};

// Joins the path and the shortcut into one comparable line: {"File", "New Tab"} with key ⌃⇧T gives
// "File › New Tab = ⌃⇧T". The separator is left out while the text is empty, so none leads the
// line.
std::string entryText(const MenuEntry& e) {
  std::string text;
  for (const auto& t : e.path) text += (text.empty() ? "" : " › ") + t;
  return text + " = " + e.key.value_or("none");
}

// Keeps the order of the entries, so the comparisons below check menu order as well.
std::vector<std::string> entryTexts(const actions::MenuRead& read) {
  std::vector<std::string> out;
  for (const auto& e : read.entries) out.push_back(entryText(e));
  return out;
}

// Starts the application and waits until its menu bar can be read.
MenuElementPtr waitForMenuBar(AtspiMenuReader& reader, const RunningApp& running) {
  MenuElementPtr bar;
  // The lambda stores each try in bar, so the one that succeeds is returned without a second
  // lookup. When time runs out bar is still null, and the callers stop on that with ASSERT_NE.
  eventually([&] { return (bar = reader.menuBar(running)) != nullptr; }, std::chrono::milliseconds(20000));
  return bar;
}

}  // namespace

TEST(AtspiKeyBinding, ReadsBothToolkitsSpellings) {
  // The command bit is inverted: 8 means that Super or Meta is absent. Ctrl+Shift+T is therefore 4
  // + 1 + 8 = 13, while Ctrl+Alt+Meta+R is 4 + 2 = 6.
  const std::int64_t ctrl = 4, alt = 2, shift = 1, noCmd = 8;
  struct Case {
    const char* binding;
    std::optional<MenuShortcut> expected;
  };
  // In the GTK form the shortcut comes from the third part alone, so "<Alt>f;<Alt>f;" has none.
  // Letters keep the case they arrive in, t from GTK and T from Qt. Separators can be keys too:
  // the last plus of "Ctrl++" and the comma of "Ctrl+," are the key itself, while the comma in
  // "Ctrl+K, Ctrl+C" divides two chords.
  const Case cases[] = {
      // GTK: mnemonic;path;accelerator
      {"t;<Alt>f:t;<Primary><Shift>t", MenuShortcut{"t", ctrl | shift | noCmd}},
      {"o;<Alt>f:o;<Control>o", MenuShortcut{"o", ctrl | noCmd}},
      {"<Alt>f;<Alt>f;", std::nullopt},  // a menu's mnemonic is no shortcut
      {"q;<Alt>f:q;<Super><Alt>q", MenuShortcut{"q", alt}},
      {"x;<Alt>e:x;<Primary>Delete", MenuShortcut{"⌦", ctrl | noCmd}},
      {"p;<Alt>e:p;<Primary>plus", MenuShortcut{"+", ctrl | noCmd}},
      {"n;<Alt>e:n;F5", MenuShortcut{"F5", noCmd}},
      {"n;<Alt>e:n;<Primary>Page_Up", MenuShortcut{"⇞", ctrl | noCmd}},
      {"r;<Alt>e:r;<Primary>Return", MenuShortcut{"↩", ctrl | noCmd}},
      {"b;<Alt>e:b;<Primary>BackSpace", MenuShortcut{"⌫", ctrl | noCmd}},
      {"k;<Alt>e:k;KP_Enter", MenuShortcut{"⌤", noCmd}},
      {"s;<Alt>e:s;<Primary>space", MenuShortcut{"Space", ctrl | noCmd}},
      {"l;<Alt>e:l;<Alt>Left", MenuShortcut{"←", alt | noCmd}},
      // Qt: the key sequence's text
      {"Ctrl+Shift+T", MenuShortcut{"T", ctrl | shift | noCmd}},
      {"Ctrl+Alt+Meta+R", MenuShortcut{"R", ctrl | alt}},
      {"Ctrl++", MenuShortcut{"+", ctrl | noCmd}},
      {"Ctrl+,", MenuShortcut{",", ctrl | noCmd}},
      {"Shift+Del", MenuShortcut{"⌦", shift | noCmd}},
      {"Backspace", MenuShortcut{"⌫", noCmd}},
      {"Esc", MenuShortcut{"⎋", noCmd}},
      {"Ctrl+Tab", MenuShortcut{"⇥", ctrl | noCmd}},
      {"Ctrl+End", MenuShortcut{"↘", ctrl | noCmd}},
      {"Ctrl+K, Ctrl+C", std::nullopt},  // two chords have no one-key form
      {"", std::nullopt},
      {";;", std::nullopt},
      {"<Primary>", std::nullopt},
      {"<Primary", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.binding);
    EXPECT_EQ(menuShortcutFromKeyBinding(c.binding), c.expected);
  }
  // The glyphs the menu rules make of them.
  auto glyphs = [](const char* binding) {
    auto s = menuShortcutFromKeyBinding(binding);
    return s ? actions::menuShortcutText(s->character, s->modifiers) : std::nullopt;
  };
  // The lower-case t is raised to T at this step, not while the binding is parsed.
  EXPECT_EQ(glyphs("t;<Alt>f:t;<Primary><Shift>t"), "⌃⇧T");
  // ⌘ appears because bit 8 is missing from the modifiers, which are 6 here.
  EXPECT_EQ(glyphs("Ctrl+Alt+Meta+R"), "⌃⌥⌘R");
}

TEST(AtspiMenuReader, WithoutAnAccessibilityBusNothingIsRead) {
  app();
  kestrune::test::DBusDaemon bus;  // a session bus without org.a11y.Bus
  if (bus.address.empty()) GTEST_SKIP() << "dbus-daemon is not available";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
  ::unsetenv("AT_SPI_BUS_ADDRESS");
  AtspiMenuReader reader;
  EXPECT_FALSE(reader.available());
  RunningApp running;
  // The test's own process surely exists, so the refusals below come from the missing
  // accessibility bus and not from an unknown process.
  running.pid = ::getpid();
  EXPECT_EQ(reader.menuBar(running), nullptr);
  EXPECT_FALSE(reader.hasWindows(running));
  kestrune::test::XvfbServer xvfb;
  // A plain return, not a skip: the reader's part has been checked by now, and just the trust
  // check needs a display.
  if (xvfb.display.empty()) return;
  XTestKeyPoster keys(xvfb.display);
  EXPECT_FALSE(LinuxAccessibilityTrust(keys, reader).isTrusted());  // keys, but no menus
}

TEST(AtspiMenuReader, ReadsAndPressesTheMenusOfAQtApplication) {
  app();
  AccessibleDesktop desktop;
  if (!desktop.ready()) GTEST_SKIP() << "Xvfb or dbus-daemon is not available";
  kestrune::testing::TempFolder out;
  auto env = desktop.env;
  // Qt must use the X server started here. The second variable makes it publish its accessibility
  // tree without waiting for an assistive tool to announce itself.
  env.push_back({"QT_QPA_PLATFORM", "xcb"});
  env.push_back({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"});
  // The output folder is declared before the process and so outlives it, as the process writes its
  // log there.
  TestProcess qtApp({KESTRUNE_QT_MENU_APP}, env, out.path() / "app.out");

  AtspiMenuReader reader;
  RunningApp running;
  running.pid = qtApp.pid();
  auto bar = waitForMenuBar(reader, running);
  ASSERT_NE(bar, nullptr) << qtApp.output();
  EXPECT_TRUE(reader.available());
  EXPECT_TRUE(reader.hasWindows(running));
  // Trust needs both halves. The same reader passes with a working key poster and fails with one
  // that has no display; the test above covers working keys without menus.
  XTestKeyPoster keys(desktop.xvfb.display);
  EXPECT_TRUE(LinuxAccessibilityTrust(keys, reader).isTrusted());
  XTestKeyPoster noKeys(":65000");  // no X server there: a Wayland session without X
  EXPECT_FALSE(LinuxAccessibilityTrust(noKeys, reader).isTrusted());

  auto read = actions::readMenus(bar);
  EXPECT_FALSE(read.truncated);
  // An item that opens a submenu has no line of its own: Open Recent shows up just as a step in
  // the path of Last Project. Items without a shortcut are still listed.
  EXPECT_EQ(entryTexts(read), (std::vector<std::string>{
                                  "File › Open… = ⌃O",
                                  "File › New Tab = ⌃⇧T",
                                  "File › Open Recent › Last Project = ⌃⌥⌘R",
                                  "File › Quit = ⌃Q",
                                  "Edit › Copy = ⌃C",
                                  "Edit › Select None = none",
                                  "Edit › Zoom In = ⌃+",
                                  "Edit › Delete Line = ⇧⌦",
                              }));

  // The program prints from its own process some time after the press returns, so its log is
  // polled instead of read once.
  EXPECT_TRUE(actions::pressMenuItem(bar, {"File", "New Tab"}));
  EXPECT_TRUE(eventually([&] { return qtApp.output().find("TRIGGERED New Tab") != std::string::npos; }))
      << qtApp.output();
  EXPECT_TRUE(actions::pressMenuItem(bar, {"File", "Open Recent", "Last Project"}));
  EXPECT_TRUE(eventually([&] { return qtApp.output().find("TRIGGERED Last Project") != std::string::npos; }));
  // The File menu exists and the item does not: a path that matches in part must press nothing and
  // give false.
  EXPECT_FALSE(actions::pressMenuItem(bar, {"File", "No Such Item"}));

  // Found by name as well, when the process id is not known.
  RunningApp byName;
  byName.windowClass = "qtmenuapp";
  EXPECT_NE(reader.menuBar(byName), nullptr);
}

TEST(AtspiMenuReader, ReadsAndPressesTheMenusOfAGtkApplication) {
  app();
  // Checked before the desktop is built, so that no servers are started for a test that can't run.
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not available";
  AccessibleDesktop desktop;
  if (!desktop.ready()) GTEST_SKIP() << "Xvfb or dbus-daemon is not available";
  kestrune::testing::TempFolder out;
  // In the script, l=label binds the label of that turn of the loop; without it every item would
  // print the last label. The underscores mark mnemonics and are removed before printing.
  // flush=True matters because Python buffers output that goes to a file, and the test would wait
  // for a line still held in memory.
  auto script = out.write("gtkmenu.py", R"(import gi, sys
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk
w = Gtk.Window(title="GTK Menu Test")
ag = Gtk.AccelGroup(); w.add_accel_group(ag)
mb = Gtk.MenuBar(); box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
box.pack_start(mb, False, False, 0); w.add(box)
def menu(parent, title, items):
    top = Gtk.MenuItem.new_with_mnemonic(title); m = Gtk.Menu(); top.set_submenu(m); parent.append(top)
    return m, ag
def fill(m, items):
    for label, accel in items:
        it = Gtk.MenuItem.new_with_mnemonic(label)
        if accel:
            key, mods = Gtk.accelerator_parse(accel)
            it.add_accelerator("activate", ag, key, mods, Gtk.AccelFlags.VISIBLE)
        it.connect("activate", lambda _w, l=label: print("TRIGGERED", l.replace("_", ""), flush=True))
        m.append(it)
f, _ = menu(mb, "_File", [])
fill(f, [("_Open…", "<Control>o"), ("New _Tab", "<Control><Shift>t")])
sub, _ = menu(f, "Open _Recent", [])
fill(sub, [("Last Project", "<Control><Alt><Super>r")])
fill(f, [("_Quit", "<Control>q")])
e, _ = menu(mb, "_Edit", [])
fill(e, [("_Copy", "<Control>c"), ("Select None", None)])
h, _ = menu(mb, "_Help", [])
fill(h, [("About", None)])
w.connect("destroy", Gtk.main_quit); w.show_all(); Gtk.main()
)");
  TestProcess gtkApp({"/usr/bin/python3", script.string()}, desktop.env, out.path() / "app.out");

  AtspiMenuReader reader;
  RunningApp running;
  running.pid = gtkApp.pid();
  auto bar = waitForMenuBar(reader, running);
  ASSERT_NE(bar, nullptr) << gtkApp.output();
  EXPECT_TRUE(reader.hasWindows(running));

  auto read = actions::readMenus(bar);
  // The script also builds Help › About, which is missing here because the read leaves it out.
  EXPECT_EQ(entryTexts(read), (std::vector<std::string>{
                                  "File › Open… = ⌃O",
                                  "File › New Tab = ⌃⇧T",
                                  "File › Open Recent › Last Project = ⌃⌥⌘R",
                                  "File › Quit = ⌃Q",
                                  "Edit › Copy = ⌃C",
                                  "Edit › Select None = none",
                              }));

  EXPECT_TRUE(actions::pressMenuItem(bar, {"Edit", "Copy"}));
  EXPECT_TRUE(eventually([&] { return gtkApp.output().find("TRIGGERED Copy") != std::string::npos; }))
      << gtkApp.output();
  // Items under the Help menu can still be pressed.
  EXPECT_TRUE(actions::pressMenuItem(bar, {"Help", "About"}));
  // The search covers the whole log, where the Copy line still stands, so each press needs a label
  // of its own to be told apart.
  EXPECT_TRUE(eventually([&] { return gtkApp.output().find("TRIGGERED About") != std::string::npos; }));

  // An application that is not running has no menu bar.
  RunningApp gone;
  // Process 1 exists on Linux, but it shows no windows on this private accessibility bus, and that
  // is what the reader goes by.
  gone.pid = 1;
  EXPECT_EQ(reader.menuBar(gone), nullptr);
  EXPECT_FALSE(reader.hasWindows(gone));
}
