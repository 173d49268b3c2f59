/*
 * Runs X11Workspace against a private Xvfb server on which FakeWindowManager, over a connection of
 * its own, sets the properties a window manager would. A step changes a property through the fake,
 * then turns the event loop until a signal count or an answer shows that the workspace has taken
 * it in, because the change reaches the workspace only as an event from the server. Desktop
 * entries written to a temporary folder decide which windows count as applications. Each case
 * calls app() before it makes a workspace.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <QCoreApplication>

#include "platform/linux/X11Workspace.h"
#include "tests/platform/QtApp.h"
#include "tests/platform/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "tests/QtWait.h"
#include "tests/TestSupport.h"

using namespace kestrune::platform;
namespace fs = std::filesystem;

namespace {

using kestrune::test::app;

using kestrune::testing::spinUntil;

// Plays the window manager: client windows with their class and process id, and the
// EWMH properties on the root window.
struct FakeWindowManager {
  // Null when the server can't be reached. Only the constructor and destructor check it, so a test
  // asserts it before using the other methods.
  Display* dpy = nullptr;
  Window root = 0;
  explicit FakeWindowManager(const std::string& display) : dpy(XOpenDisplay(display.c_str())) {
    if (dpy) root = DefaultRootWindow(dpy);
  }
  ~FakeWindowManager() {
    if (dpy) XCloseDisplay(dpy);
  }
  // False lets the server create the atom when nobody has named it yet, as on a fresh Xvfb.
  Atom atom(const char* name) { return XInternAtom(dpy, name, False); }
  // The window is never mapped: its class and process id are what the tests need. A pid of 0
  // leaves _NET_WM_PID off, for a window that doesn't tell its process.
  Window window(const char* instance, const char* cls, long pid) {
    Window w = XCreateSimpleWindow(dpy, root, 0, 0, 10, 10, 0, 0, 0);
    XClassHint hint{const_cast<char*>(instance), const_cast<char*>(cls)};
    XSetClassHint(dpy, w, &hint);
    if (pid)
      XChangeProperty(dpy, w, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&pid), 1);
    // Waits until the server has handled the requests, so the properties are in place before
    // clients() or active() tells another connection about this window.
    XSync(dpy, False);
    return w;
  }
  // Replaces the whole list. Xlib takes 32-bit property items as an array of long, whatever the
  // width of long, hence the copy.
  void clients(std::vector<Window> list) {
    std::vector<long> v(list.begin(), list.end());
    XChangeProperty(dpy, root, atom("_NET_CLIENT_LIST"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(v.data()), static_cast<int>(v.size()));
    XSync(dpy, False);
  }
  // Passing 0 keeps the property but names no window, which is a different state from the deleted
  // property that removeAll() leaves.
  void active(Window w) {
    long v = static_cast<long>(w);
    XChangeProperty(dpy, root, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&v), 1);
    XSync(dpy, False);
  }
  // The active window goes first, then the list, so whoever sees the list disappear has already
  // been sent the other change.
  void removeAll() {
    XDeleteProperty(dpy, root, atom("_NET_ACTIVE_WINDOW"));
    XDeleteProperty(dpy, root, atom("_NET_CLIENT_LIST"));
    XSync(dpy, False);
  }
};

struct Counts {
  int activate = 0, launch = 0, terminate = 0;
};

// The stream is a temporary and closes at the end of its statement, so the entry is complete on
// disk when this returns.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

}  // namespace

TEST(X11Workspace, WithoutADisplayThereIsNoFrontApplication) {
  app();
  X11Workspace ws(":65000", std::vector<fs::path>{});  // no server there
  EXPECT_FALSE(ws.connected());
  EXPECT_EQ(ws.frontApp(), std::nullopt);
  EXPECT_TRUE(ws.runningApps().empty());
  ws.processEvents();
}

TEST(X11Workspace, FollowsTheWindowManagersPropertiesOnTheRootWindow) {
  app();
  kestrune::test::XvfbServer xvfb;
  if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  FakeWindowManager wm(xvfb.display);
  ASSERT_TRUE(wm.dpy);

  // The process id keeps test processes running side by side apart; a folder left by an earlier
  // process with the same id is cleared first.
  auto dir = fs::temp_directory_path() / ("kestrune-x11ws-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // The editor's StartupWMClass differs from its file name, so its windows can be matched only
  // through that key. The viewer has no such key and is found by its name. The file name without
  // .desktop becomes the bundleId.
  write(
      dir / "org.example.Editor.desktop",
      "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\nStartupWMClass=EditorMain\nExec=editor\n");
  write(dir / "viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer\n");
  // The value is copied because setenv may invalidate the pointer from getenv; afterwards savedAll
  // only tells whether the variable was set. The German locale makes Name[de] the localized name.
  const char* savedAll = std::getenv("LC_ALL");
  std::string saved = savedAll ? savedAll : "";
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);

  {
    // The workspace lives in an inner block so that it is gone before the locale is restored and
    // its folder removed.
    X11Workspace ws(xvfb.display, std::vector<fs::path>{dir});
    ASSERT_TRUE(ws.connected());
    Counts n;
    auto counting = ws.activated.subscribe([&] { ++n.activate; });
    const auto launchedFollowed = ws.launched.subscribe([&] { ++n.launch; });
    const auto terminatedFollowed = ws.terminated.subscribe([&] { ++n.terminate; });

    // No EWMH properties yet: nothing in front, nothing running.
    EXPECT_EQ(ws.frontApp(), std::nullopt);
    EXPECT_TRUE(ws.runningApps().empty());
    // These are the plain names even in a German locale: "Editor" here, but "Bearbeiter" among the
    // running names below.
    EXPECT_EQ(ws.installedAppNames(), (std::vector<std::string>{"Editor", "Viewer"}));

    // Four windows make two applications: the two editor windows share class and process and count
    // once, and xterm has no desktop entry. The single list change gives a single launch signal
    // for both.
    Window editor = wm.window("editor-bin", "EditorMain", 4242);
    Window editor2 = wm.window("editor-bin", "EditorMain", 4242);
    Window viewer = wm.window("viewer", "VIEWER", 4343);
    Window other = wm.window("xterm", "XTerm", 0);
    wm.clients({editor, editor2, viewer, other});
    ASSERT_TRUE(spinUntil([&] { return n.launch == 1; }));
    auto running = ws.runningApps();
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0].bundleId, "org.example.Editor");
    EXPECT_EQ(running[0].localizedName, "Bearbeiter");
    EXPECT_EQ(running[0].name, "Editor");
    EXPECT_EQ(running[0].pid, 4242);
    EXPECT_EQ(running[1].bundleId, "viewer");
    EXPECT_EQ(ws.runningAppNames(), (std::vector<std::string>{"Bearbeiter", "Viewer"}));
    // Only a running application with a window can be brought to the front.
    EXPECT_TRUE(ws.bringToFront(running[1]));
    // Only the bundleId differs from the entry that was just accepted, so the refusal hangs on it
    // alone.
    RunningApp gone = running[1];
    gone.bundleId = "gone";
    EXPECT_FALSE(ws.bringToFront(gone));

    // front tells whether frontApp() has a value at all. The xterm row expects an application
    // whose fields are all empty, the row with window 0 expects none.
    struct Step {
      Window active;
      std::optional<std::string> bundleId, localizedName;
      std::optional<std::int64_t> pid;
      bool front;
    };
    // Starts from the present count, so activations before the loop don't matter; from here each
    // row must add one.
    int expected = n.activate;
    for (const auto& s : std::vector<Step>{
             {viewer, "viewer", "Viewer", 4343, true},
             {editor, "org.example.Editor", "Bearbeiter", 4242, true},
             {other, std::nullopt, std::nullopt, std::nullopt, true},  // no entry: no name
             {0, std::nullopt, std::nullopt, std::nullopt, false},     // no active window
         }) {
      wm.active(s.active);
      ++expected;
      ASSERT_TRUE(spinUntil([&] { return n.activate == expected; })) << s.active;
      auto front = ws.frontApp();
      ASSERT_EQ(front.has_value(), s.front);
      if (!front) continue;
      EXPECT_EQ(front->bundleId, s.bundleId);
      EXPECT_EQ(front->localizedName, s.localizedName);
      EXPECT_EQ(front->pid, s.pid);
    }

    // Another window of the front application takes the focus: no activation.
    std::vector<std::string> seen;
    // The new handler asks frontApp() from inside the signal, so it also checks that the answer is
    // already updated when subscribers run.
    counting.reset();
    const auto activatedFollowed = ws.activated.subscribe([&] {
      auto f = ws.frontApp();
      seen.push_back(f && f->bundleId ? *f->bundleId : "-");
    });
    wm.active(editor);
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }));
    wm.active(editor2);
    // Lets the workspace take the change to editor2 before the viewer replaces it. A wrong
    // activation would then show as a second "org.example.Editor" in seen.
    ws.processEvents();
    wm.active(viewer);
    ASSERT_TRUE(spinUntil([&] { return !seen.empty() && seen.back() == "viewer"; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"org.example.Editor", "viewer"}));

    // The viewer goes away: one termination, no launch.
    wm.clients({editor, editor2, other});
    ASSERT_TRUE(spinUntil([&] { return n.terminate == 1; }));
    EXPECT_EQ(n.launch, 1);
    ASSERT_EQ(ws.runningApps().size(), 1u);

    // The window manager leaves: its properties are gone and nothing is in front.
    wm.removeAll();
    // The second termination is the editor's. Since removeAll() deletes the active window first,
    // the front application can be checked without another wait.
    ASSERT_TRUE(spinUntil([&] { return n.terminate == 2; }));
    EXPECT_EQ(ws.frontApp(), std::nullopt);
    EXPECT_TRUE(ws.runningApps().empty());
  }
  // An unset variable and an empty one are different states, so each is put back as it was.
  if (savedAll)
    ::setenv("LC_ALL", saved.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
  fs::remove_all(dir);
}

// The front and running applications come from what the root window's PropertyNotify
// events showed: asking for them needs no answer from the X server. While another client
// holds the server grabbed, any request would wait for the grab to end; a watchdog ends
// the grab after a generous while and records that it had to.
TEST(X11Workspace, AnswersFromTheWatchedPropertiesWithoutAskingTheServer) {
  app();
  kestrune::test::XvfbServer xvfb;
  if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  FakeWindowManager wm(xvfb.display);
  ASSERT_TRUE(wm.dpy);
  auto dir = fs::temp_directory_path() / ("kestrune-x11ws-grab-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  write(dir / "viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer\n");
  {
    X11Workspace ws(xvfb.display, std::vector<fs::path>{dir});
    ASSERT_TRUE(ws.connected());
    int activated = 0;
    const auto activatedFollowed = ws.activated.subscribe([&] { ++activated; });
    Window viewer = wm.window("viewer", "Viewer", 4343);
    wm.clients({viewer});
    wm.active(viewer);
    // The client list was set before the active window, so once the activation is seen both
    // properties have been taken in and the questions below have their answers at hand.
    ASSERT_TRUE(spinUntil([&] { return activated == 1; }));

    XGrabServer(wm.dpy);
    // Makes sure the grab is in force before the workspace is asked; otherwise the request could
    // still sit in the local buffer.
    XSync(wm.dpy, False);
    std::mutex m;
    std::condition_variable cv;
    bool answered = false, grabEndedByWatchdog = false;
    // Releases the grab whether the answers came or the time ran out. Until the join only this
    // thread uses wm.dpy, as the connection isn't meant for two threads at once.
    std::thread watchdog([&] {
      std::unique_lock lock(m);
      if (!cv.wait_for(lock, std::chrono::milliseconds(kestrune::testing::scaledMs(5000)), [&] { return answered; }))
        grabEndedByWatchdog = true;
      XUngrabServer(wm.dpy);
      XSync(wm.dpy, False);
    });
    auto front = ws.frontApp();
    auto running = ws.runningApps();
    {
      // Set under the lock, so the watchdog can't miss it between testing the condition and going
      // to sleep.
      std::lock_guard lock(m);
      answered = true;
    }
    cv.notify_all();
    // The fatal assertions come after the join: returning earlier would destroy a joinable thread
    // and end the process.
    watchdog.join();
    EXPECT_FALSE(grabEndedByWatchdog) << "the answers waited for the X server";
    ASSERT_TRUE(front);
    EXPECT_EQ(front->bundleId, "viewer");
    EXPECT_EQ(front->pid, 4343);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].bundleId, "viewer");
  }
  fs::remove_all(dir);
}

// An application installed while its window is open: once the index of the desktop
// entries has it, the window belongs to it, and that counts as a launch.
TEST(X11Workspace, AWindowBelongsToAnApplicationInstalledLater) {
  app();
  kestrune::test::XvfbServer xvfb;
  if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  FakeWindowManager wm(xvfb.display);
  ASSERT_TRUE(wm.dpy);
  kestrune::testing::TempFolder dir;
  dir.mkdir("applications");
  X11Workspace ws(xvfb.display, std::vector<fs::path>{dir.path() / "applications"});
  ASSERT_TRUE(ws.connected());
  int launched = 0;
  const auto launchedFollowed = ws.launched.subscribe([&] { ++launched; });
  Window late = wm.window("late-bin", "LateTool", 4545);
  wm.clients({late});
  wm.active(late);
  // A window without a desktop entry still counts as being in front, but has no bundleId and isn't
  // listed as running.
  ASSERT_TRUE(spinUntil([&] { return ws.frontApp().has_value(); }));
  EXPECT_EQ(ws.frontApp()->bundleId, std::nullopt);
  EXPECT_TRUE(ws.runningApps().empty());
  const int launchesBefore = launched;

  // From here on nothing changes on the X side, so the launch can come only from the new file,
  // whose StartupWMClass equals the class of the open window.
  dir.write("applications/org.example.LateTool.desktop",
            "[Desktop Entry]\nType=Application\nName=Late Tool\nStartupWMClass=LateTool\nExec=late\n");
  ASSERT_TRUE(spinUntil([&] { return !ws.runningApps().empty(); }));
  EXPECT_EQ(ws.runningApps()[0].bundleId, "org.example.LateTool");
  ASSERT_TRUE(ws.frontApp());
  EXPECT_EQ(ws.frontApp()->name, "Late Tool");
  EXPECT_EQ(launched, launchesBefore + 1);
}
