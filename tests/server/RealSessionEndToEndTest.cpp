// System actions, macros, the lock, wake and launcher badges over the real session
// backends, end to end: an iPad presses keys of kestrune-testhost, which runs the session
// service over logind and the screen saver, here python-dbusmock services on a private
// system bus and session bus, and hears launcher badges on that session bus.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>

#include "tests/TestSupport.h"
#include "tests/platform/ChildProcess.h"
#include "tests/platform/DBusMock.h"
#include "tests/server/TestHost.h"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;
using kestrune::test::DBusDaemon;
using kestrune::test::DBusMock;
using kestrune::test::eventually;

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "test_server";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  return instance ? *instance : *QCoreApplication::instance();
}

Json msg(const char* type, const char* id) { return Json{{"type", type}, {"id", id}}; }

// Kestrune's idle inhibitors that logind holds.
int inhibitorCount(DBusMock& logind) {
  auto reply = logind.call("org.freedesktop.login1.Manager", "ListInhibitors");
  if (reply.arguments().isEmpty()) return -1;
  const auto arg = reply.arguments().first().value<QDBusArgument>();
  int count = 0;
  arg.beginArray();
  while (!arg.atEnd()) {
    QString what, who, why, mode;
    uint uid, pid;
    arg.beginStructure();
    arg >> what >> who >> why >> mode >> uid >> pid;
    arg.endStructure();
    if (what == "idle" && mode == "block") ++count;
  }
  arg.endArray();
  return count;
}

const char* kSessionDeck = R"({"pages":[{"name":"One","modules":[
  {"id":"sleep","type":"key","x":0,"y":0,"w":1,"h":1,"action":{"type":"system","value":"sleep"}},
  {"id":"awake","type":"key","x":1,"y":0,"w":1,"h":1,"action":{"type":"system","value":"keepawake"}},
  {"id":"saver","type":"key","x":2,"y":0,"w":1,"h":1,"action":{"type":"system","value":"screensaver"}},
  {"id":"mac","type":"key","x":3,"y":0,"w":1,"h":1,"action":{"type":"macro","value":"","steps":[
    {"type":"volume","value":"10","wait":8},
    {"type":"volume","value":"20"}]}},
  {"id":"mail","type":"mail","x":4,"y":0,"w":1,"h":1}]}]})";

class RealSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    if (systemDaemon.address.empty() || sessionDaemon.address.empty()) GTEST_SKIP() << "dbus-daemon is not available";
    // Named after the buses: a connection name in use would give the last test's bus.
    systemBus = QDBusConnection::connectToBus(QString::fromStdString(systemDaemon.address),
                                              QString::fromStdString("test-system " + systemDaemon.address));
    sessionBus = QDBusConnection::connectToBus(QString::fromStdString(sessionDaemon.address),
                                               QString::fromStdString("test-session " + sessionDaemon.address));
    logind =
        std::make_unique<DBusMock>(systemDaemon.address, *systemBus, "org.freedesktop.login1",
                                   "/org/freedesktop/login1", std::vector<std::string>{"--template", "logind"}, true);
    if (!logind->ready()) GTEST_SKIP() << "python3-dbusmock is not available";
    logind->mock("AddSession", {"c1", "seat0", 0u, "root", true});

    std::ofstream(folder.path() / "deck.json", std::ios::binary) << kSessionDeck;
    host = std::make_unique<TestHost>(folder.path(), std::vector<std::string>{"--real", "session,badges"},
                                      std::vector<std::pair<std::string, std::string>>{
                                          {"DBUS_SYSTEM_BUS_ADDRESS", systemDaemon.address},
                                          {"DBUS_SESSION_BUS_ADDRESS", sessionDaemon.address},
                                          {"XDG_SESSION_ID", "c1"},
                                          {"DISPLAY", ""},
                                      },
                                      TestHost::defaultExe(), errors);
    ASSERT_NE(host->port, 0);
    ipad = pair("ipad");
  }

  std::unique_ptr<Client> pair(const std::string& deviceId) {
    auto c = std::make_unique<Client>(host->port);
    auto h = hello(deviceId);
    h["code"] = host->code();
    c->send(h);
    EXPECT_TRUE(c->nextOfType("deck"));
    return c;
  }
  // Presses the key and gives the notice it brought within a moment, if any.
  std::optional<std::string> press(const char* id) {
    ipad->send(msg("press", id));
    auto notice = ipad->nextOfType("notice", 0.8);
    if (!notice) return std::nullopt;
    return (*notice)["error"].get<std::string>();
  }

  // Presses the mail widget; gives the applications the press tried to open.
  std::vector<std::string> pressMail() {
    host->skipOutput();
    const auto from = host->lines.size();
    ipad->send(msg("press", "mail"));
    ipad->send(Json{{"type", "ping"}, {"value", 7}});
    while (auto pong = ipad->nextOfType("pong"))
      if ((*pong)["value"] == 7) break;
    // Printed before the answer to the ping was sent.
    EXPECT_TRUE(host->seenSince(from, "call Launcher.defaultApplication "));
    host->skipOutput();
    std::vector<std::string> opened;
    const std::string launch = "call Launcher.launchApp ";
    for (std::size_t i = from; i < host->lines.size(); ++i)
      if (host->lines[i].rfind(launch, 0) == 0) opened.push_back(host->lines[i].substr(launch.size()));
    return opened;
  }
  std::string errorText() const {
    std::ifstream in(errors);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Reads messages until the latest live snapshot satisfies the condition.
  bool liveUntil(const std::function<bool(const Json&)>& condition, double seconds = 5) {
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (auto m = ipad->next(secondsLeft(until))) {
      if ((*m)["type"] != "live") continue;
      live = (*m)["live"];
      if (condition(live)) return true;
    }
    return false;
  }

  // A mail application on the session bus of its own connection: it announces Geary's
  // count, and quits (leaves the bus) when told. It stays until then, so the iPad sees
  // the count before it goes, however the two reach the program.
  struct Geary {
    QString name;
    explicit Geary(const std::string& address) : name("geary " + QString::fromStdString(address)) {
      QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), name);
      auto signal = QDBusMessage::createSignal("/x", "com.canonical.Unity.LauncherEntry", "Update");
      signal << QString("application://org.gnome.Geary.desktop")
             << QVariantMap{{"count", QVariant::fromValue(qint64(7))}, {"count-visible", true}};
      bus.send(signal);
    }
    void quit() { QDBusConnection::disconnectFromBus(name); }
  };

  DBusDaemon systemDaemon, sessionDaemon;
  std::optional<QDBusConnection> systemBus, sessionBus;
  std::unique_ptr<DBusMock> logind;
  TempFolder folder;
  std::filesystem::path errors = folder.path() / "host.err";
  std::unique_ptr<TestHost> host;
  std::unique_ptr<Client> ipad;
  Json live;
};

TEST_F(RealSessionTest, SystemActionsReachLogindAndTheScreenSaver) {
  EXPECT_EQ(press("sleep"), std::nullopt);
  EXPECT_TRUE(eventually([&] { return logind->calls("Suspend") == 1; }));

  // Without a screen saver on the session bus, keep-awake is logind's idle inhibitor.
  EXPECT_EQ(press("awake"), std::nullopt);
  EXPECT_TRUE(eventually([&] { return inhibitorCount(*logind) == 1; }));
  EXPECT_EQ(press("awake"), std::nullopt);
  EXPECT_TRUE(eventually([&] { return inhibitorCount(*logind) == 0; }));

  EXPECT_EQ(press("saver"), std::optional<std::string>("Couldn't start the screen saver."));
  DBusMock saver(sessionDaemon.address, *sessionBus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                 {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"});
  ASSERT_TRUE(saver.ready());
  saver.addMethod("org.freedesktop.ScreenSaver", "SetActive", "b", "b", "ret = True");
  EXPECT_EQ(press("saver"), std::nullopt);
  EXPECT_EQ(saver.calls("SetActive"), 1);

  // logind refuses: the sentence reaches the iPad.
  logind->addMethod("org.freedesktop.login1.Manager", "Suspend", "b", "",
                    "raise dbus.exceptions.DBusException('no', name='org.freedesktop.DBus.Error.AccessDenied')");
  EXPECT_EQ(press("sleep"), std::optional<std::string>("Couldn't put the Mac to sleep."));
}

// Locking the session during a macro's wait stops the macro there, with the step
// number in the report.
TEST_F(RealSessionTest, LockingTheSessionStopsAMacro) {
  host->skipOutput();
  ipad->send(msg("press", "mac"));
  auto first = ipad->nextOfType("macro", 5);
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)["value"], 1);
  ASSERT_TRUE(host->waitFor("call AudioDevices.setVolume", 5));
  logind->call("org.freedesktop.login1.Session", "SetLockedHint", {true}, "/org/freedesktop/login1/session/c1");

  std::optional<Json> last;
  while (auto m = ipad->nextOfType("macro", 5)) {
    last = m;
    if (m->contains("error")) break;
  }
  ASSERT_TRUE(last && last->contains("error"));
  EXPECT_EQ((*last)["error"], "The Mac was locked or asleep, so the macro stopped after step 1.");
  host->skipOutput();
  int volumes = 0;
  for (const auto& line : host->lines) volumes += line.rfind("call AudioDevices.setVolume", 0) == 0;
  EXPECT_EQ(volumes, 1);
}

// The session's lock, as logind announces it either way, reaches the iPad; presses wait
// while it is locked.
TEST_F(RealSessionTest, LockAndWakeFromLogindReachTheIPad) {
  const QString session = "/org/freedesktop/login1/session/c1";
  struct Step {
    const char* method;
    QList<QVariant> args;
    bool locked;
  } steps[] = {
      {"Lock", {}, true},
      {"Unlock", {}, false},
      {"SetLockedHint", {true}, true},
      {"SetLockedHint", {false}, false},
  };
  for (const auto& s : steps) {
    logind->call("org.freedesktop.login1.Session", s.method, s.args, session);
    EXPECT_TRUE(liveUntil([&](const Json& l) { return l["locked"] == s.locked; })) << s.method << live.dump();
  }

  // Going to sleep does nothing; waking up makes the server take stock (a fresh snapshot).
  // Gives the index of the host's first output line after the signal.
  auto prepareForSleep = [&](bool sleeping) {
    host->skipOutput();
    const auto from = host->lines.size();
    logind->mock("EmitSignal", {"org.freedesktop.login1.Manager", "PrepareForSleep", "b",
                                QVariant::fromValue(QVariantList{sleeping})});
    return from;
  };
  EXPECT_FALSE(host->seenSince(prepareForSleep(true), "call Live.refresh", 1));
  EXPECT_TRUE(host->seenSince(prepareForSleep(false), "call Live.refresh"));
}

// Launcher badges announced on the session bus: a mail application's count shows on
// the mail widget, goes when it is hidden, and goes when the application quits.
TEST_F(RealSessionTest, LauncherBadgesOfAMailApplication) {
  auto mailCount = [](std::optional<int> count) {
    return [count](const Json& l) {
      if (!l.contains("badges")) return false;
      return count ? l["badges"] == Json{{"mail", *count}} : l["badges"] == Json::object();
    };
  };
  // The count comes, then goes with the application.
  Geary geary(sessionDaemon.address);
  EXPECT_TRUE(liveUntil(mailCount(7))) << live.dump();
  geary.quit();
  EXPECT_TRUE(liveUntil(mailCount(std::nullopt))) << live.dump();

  // A mail application that stays.
  auto update = [&](std::int64_t count, bool visible) {
    auto signal = QDBusMessage::createSignal("/com/canonical/unity/launcherentry/1",
                                             "com.canonical.Unity.LauncherEntry", "Update");
    signal << QString("application://thunderbird.desktop")
           << QVariantMap{{"count", QVariant::fromValue(qint64(count))}, {"count-visible", visible}};
    sessionBus->send(signal);
  };
  update(3, true);
  EXPECT_TRUE(liveUntil(mailCount(3))) << live.dump();
  update(12, true);
  EXPECT_TRUE(liveUntil(mailCount(12))) << live.dump();
  update(12, false);
  EXPECT_TRUE(liveUntil(mailCount(std::nullopt))) << live.dump();
}

// Pressing the mail widget opens the mail application whose count it showed, also after
// that application quit; before any count came, the user's default mail application,
// and without one nothing, quietly.
TEST_F(RealSessionTest, TheMailWidgetOpensTheApplicationItsCountCameFrom) {
  host->command("installed org.gnome.Geary thunderbird org.gnome.Evolution");
  using Opened = std::vector<std::string>;
  EXPECT_EQ(pressMail(), Opened{});
  host->command("default x-scheme-handler/mailto org.gnome.Evolution");
  EXPECT_EQ(pressMail(), Opened{R"(["org.gnome.Evolution"])"});

  Geary geary(sessionDaemon.address);
  ASSERT_TRUE(liveUntil([](const Json& l) {
    return l.contains("badges") && l["badges"] == Json{{"mail", 7}};
  })) << live.dump();
  // Geary quit: its count went, and a press still opens it.
  geary.quit();
  ASSERT_TRUE(liveUntil([](const Json& l) { return l.contains("badges") && l["badges"] == Json::object(); }))
      << live.dump();
  EXPECT_EQ(pressMail(), Opened{R"(["org.gnome.Geary"])"});

  auto signal =
      QDBusMessage::createSignal("/com/canonical/unity/launcherentry/1", "com.canonical.Unity.LauncherEntry", "Update");
  signal << QString("application://thunderbird.desktop")
         << QVariantMap{{"count", QVariant::fromValue(qint64(3))}, {"count-visible", true}};
  sessionBus->send(signal);
  ASSERT_TRUE(liveUntil([](const Json& l) {
    return l.contains("badges") && l["badges"] == Json{{"mail", 3}};
  })) << live.dump();
  EXPECT_EQ(pressMail(), Opened{R"(["thunderbird"])"});

  // The application of the count is no longer installed: the default opens instead.
  host->command("installed org.gnome.Evolution");
  EXPECT_EQ(pressMail(), (Opened{R"(["thunderbird"])", R"(["org.gnome.Geary"])", R"(["org.gnome.Evolution"])"}));
  host.reset();
  const auto log = errorText();
  EXPECT_EQ(log.find("couldn't open"), std::string::npos) << log;
  EXPECT_EQ(log.find("no installed application"), std::string::npos) << log;
}

}  // namespace
}  // namespace kestrune::testing
