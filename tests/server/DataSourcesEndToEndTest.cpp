// The data sources on real services, end to end: an iPad talks to kestrune-testhost over
// TCP on 127.0.0.1, and the host reads the weather, the agents' usage and the quote over
// real HTTPS from a local server with a certificate made for the test, the position from
// a fake GeoClue on a private system bus, calendars and to-dos from Evolution Data Server
// on a private session bus, and the clipboard of a private X server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "TestPaths.h"
#include "tests/TestSupport.h"
#include "tests/platform/SourcesTestSupport.h"
#include "tests/platform/TestCertificates.h"
#include "tests/platform/XvfbServer.h"
#include "tests/server/TestHost.h"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;
using sourcestest::ChildProcess;
using sourcestest::PrivateBusDaemon;

constexpr const char* kToken = "sk-test-SECRET-4711";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// True once `name` has an owner on the bus at `address`, waiting at most 20 s.
bool waitForName(const std::string& address, const std::string& name) {
  for (int i = 0; i < 200; ++i) {
    ChildProcess call({"gdbus", "call", "--address", address, "--dest", "org.freedesktop.DBus", "--object-path",
                       "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name},
                      true);
    if (call.line(5000) == "(true,)") return true;
    call.wait(5000);
    ::usleep(100000);
  }
  return false;
}

// Every message an iPad received, kept so that later checks can look back.
class IPad {
 public:
  // Pairs with the host.
  explicit IPad(TestHost& host) : client_(std::make_unique<Client>(host.port)) {
    auto h = hello("ipad-" + std::to_string(::getpid()));
    h["code"] = host.code();
    client_->send(h);
  }

  // The first message received so far or within `seconds` that `match` accepts.
  std::optional<Json> waitFor(const std::function<bool(const Json&)>& match, double seconds = 20) {
    for (const auto& m : seen)
      if (match(m)) return m;
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(kestrune::testing::scaledSeconds(seconds)));
    while (auto m = client_->next(secondsLeft(until))) {
      seen.push_back(*m);
      if (match(*m)) return m;
    }
    return std::nullopt;
  }
  // The first live snapshot that `match` accepts.
  std::optional<Json> live(const std::function<bool(const Json&)>& match, double seconds = 20) {
    auto m = waitFor(
        [&](const Json& m) { return m.value("type", "") == "live" && m.contains("live") && match(m.at("live")); },
        seconds);
    if (!m) return std::nullopt;
    return (*m)["live"];
  }
  void send(const Json& m) { client_->send(m); }

  std::vector<Json> seen;

 private:
  std::unique_ptr<Client> client_;
};

// The requests the local HTTPS server received.
std::vector<Json> requests(const fs::path& log) {
  std::vector<Json> out;
  std::istringstream in(readFile(log));
  for (std::string line; std::getline(in, line);)
    if (auto j = Json::parse(line, nullptr, false); !j.is_discarded()) out.push_back(j);
  return out;
}

std::size_t countPath(const std::vector<Json>& seen, const std::string& path) {
  return static_cast<std::size_t>(
      std::count_if(seen.begin(), seen.end(), [&](const Json& r) { return r["path"] == path; }));
}

// A local HTTPS server for the data sources, a fake GeoClue on a private system bus,
// and the test host over them.
class DataSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sourcestest::makeCertificates(folder.path(), "")) << "openssl could not make the test certificates";
    ASSERT_TRUE(sourcestest::makeCertificates(folder.path(), "other-"));
  }

  // The server answers the forecast as `mode` says, with the certificate of the
  // authority named by `prefix` ("" is the one the host trusts).
  void startServer(const std::string& mode, const std::string& prefix = "") {
    server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", KESTRUNE_SOURCE_DIR "/tests/server/data_sources_server.py",
                                 (folder.path() / (prefix + "leaf.pem")).string(),
                                 (folder.path() / (prefix + "leaf.key")).string(), mode, log.string()},
        true);
    port = server->line();
    ASSERT_FALSE(port.empty()) << "the HTTPS server did not start";
  }

  void startGeoClue() {
    ASSERT_FALSE(systemBus.address.empty()) << "dbus-daemon is not available";
    geoclue = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", "-m", "dbusmock", "--system", "--template",
                                 KESTRUNE_SOURCE_DIR "/tests/platform/fake_geoclue.py", "-p",
                                 R"({"lat": 48.1372, "lon": 11.5756})"},
        false, std::map<std::string, std::string>{{"DBUS_SYSTEM_BUS_ADDRESS", systemBus.address}});
    ASSERT_TRUE(waitForName(systemBus.address, "org.freedesktop.GeoClue2")) << "the fake GeoClue did not start";
  }

  void startHost(const std::string& deck, const std::string& realServices = "http,location",
                 std::vector<std::pair<std::string, std::string>> env = {}) {
    std::ofstream(folder.path() / "data" / "deck.json", std::ios::binary) << deck;
    env.emplace_back("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address);
    env.emplace_back("HOME", (folder.path() / "home").string());
    host = std::make_unique<TestHost>(
        folder.path() / "data",
        std::vector<std::string>{"--real", realServices, "--test-ca", (folder.path() / "ca.pem").string(),
                                 "--test-origin", "https://127.0.0.1:" + port, "--settings",
                                 (folder.path() / "settings.json").string()},
        env, TestHost::defaultExe(), errors);
    ASSERT_NE(host->port, 0) << readFile(errors);
    ipad = std::make_unique<IPad>(*host);
    ASSERT_TRUE(ipad->waitFor([](const Json& m) { return m.value("type", "") == "deck"; }));
  }

  // Presses "Allow" on the location row of the permissions panel, as the user would.
  void allowLocation() {
    ipad->send(Json{{"type", "perms"}, {"value", 1}});  // shows the panel
    ASSERT_TRUE(host->waitFor("call PermsPanel.show "));
    host->command("allow location");
    ASSERT_TRUE(host->waitFor(R"(call PermsPanel.answered ["location"])", 60));
  }

  TempFolder folder;
  fs::path log = folder.path() / "requests.log";
  fs::path errors = folder.path() / "host.err";
  std::unique_ptr<ChildProcess> server;
  std::string port;
  PrivateBusDaemon systemBus;
  std::unique_ptr<ChildProcess> geoclue;
  std::unique_ptr<TestHost> host;
  std::unique_ptr<IPad> ipad;
};

const char* kWeatherDeck = R"({"pages":[{"name":"One","modules":[
  {"id":"w","type":"weather","x":0,"y":0,"w":2,"h":2}]}]})";

TEST_F(DataSourcesTest, WeatherOfTheRoundedPositionReachesTheIPad) {
  folder.mkdir("data");
  startServer("ok");
  startGeoClue();
  startHost(kWeatherDeck);
  // The location was never allowed: no position is asked for and nothing fails.
  auto first = ipad->live([](const Json& l) { return l.contains("location"); });
  ASSERT_TRUE(first) << readFile(errors);
  EXPECT_EQ((*first)["location"], false);
  EXPECT_FALSE(first->contains("weatherFailed"));
  EXPECT_FALSE(first->contains("weather"));

  allowLocation();
  auto live = ipad->live([](const Json& l) { return l.contains("weather"); });
  ASSERT_TRUE(live) << readFile(errors);
  ASSERT_TRUE((*live)["weather"].is_object());
  const Json& w = (*live)["weather"];
  EXPECT_EQ(w["city"], "Munich");
  EXPECT_EQ(w["temp"], 21.5);
  EXPECT_EQ(w["feels"], 20.25);
  EXPECT_EQ(w["high"], 24.0);
  EXPECT_EQ(w["low"], 12.5);
  EXPECT_EQ(w["condition"], "Partly Cloudy");
  EXPECT_EQ(w["icon"], "partly");
  EXPECT_EQ(w["rain"], 35);
  EXPECT_EQ(w["uv"], 4);
  ASSERT_EQ(w["hours"].size(), 6u);
  EXPECT_GE(w["hours"][0]["time"].get<double>(), static_cast<double>(std::time(nullptr)) - 3600 * 14);
  EXPECT_EQ(w["legal"], "https://open-meteo.com/");
  for (const char* absent : {"minutes", "minutesStart", "markLight", "markDark"}) EXPECT_FALSE(w.contains(absent));
  EXPECT_EQ((*live)["location"], true);
  EXPECT_FALSE(live->contains("weatherFailed"));

  // Only the rounded position left the computer, and the place was looked up once.
  auto seen = requests(log);
  EXPECT_EQ(countPath(seen, "/reverse"), 1u);
  EXPECT_EQ(countPath(seen, "/v1/forecast"), 1u);
  for (const auto& r : seen) {
    const std::string query = r["query"];
    EXPECT_EQ(query.find("48.1372"), std::string::npos) << query;
    if (r["path"] == "/reverse") {
      EXPECT_NE(query.find("lat=48.14&lon=11.58"), std::string::npos) << query;
    }
    if (r["path"] == "/v1/forecast") {
      EXPECT_NE(query.find("latitude=48.14&longitude=11.58"), std::string::npos) << query;
    }
  }
  host.reset();
  EXPECT_EQ(readFile(errors).find("location failed"), std::string::npos) << readFile(errors);

  // The next start asks for the weather at once: the desktop's answer was kept.
  startHost(kWeatherDeck);
  auto again = ipad->live([](const Json& l) { return l.contains("weather"); });
  ASSERT_TRUE(again) << readFile(errors);
  EXPECT_EQ((*again)["location"], true);
  EXPECT_EQ((*again)["weather"]["city"], "Munich");
  EXPECT_EQ(countPath(requests(log), "/v1/forecast"), 2u);
}

struct Refusal {
  const char* name;
  const char* mode;
  const char* authority;  // the prefix of the server's certificate
  std::size_t forecastRequests;
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

class WeatherRefusalTest : public DataSourcesTest, public ::testing::WithParamInterface<Refusal> {};

// A forecast that cannot be had leaves the weather out, flags the failure and logs it.
TEST_P(WeatherRefusalTest, IsAFailure) {
  const auto& c = GetParam();
  folder.mkdir("data");
  startServer(c.mode, c.authority);
  startGeoClue();
  startHost(kWeatherDeck);
  allowLocation();
  auto live = ipad->live([](const Json& l) { return l.contains("weatherFailed"); }, 40);
  ASSERT_TRUE(live) << readFile(errors);
  EXPECT_EQ((*live)["weatherFailed"], true);
  EXPECT_FALSE(live->contains("weather"));
  host.reset();
  EXPECT_NE(readFile(errors).find("Kestrune: weather failed: "), std::string::npos) << readFile(errors);
  EXPECT_EQ(countPath(requests(log), "/v1/forecast"), c.forecastRequests);
}

INSTANTIATE_TEST_SUITE_P(Replies, WeatherRefusalTest,
                         ::testing::Values(Refusal{"Status500", "500", "", 1}, Refusal{"Redirect", "redirect", "", 1},
                                           Refusal{"Oversize", "oversize", "", 1}, Refusal{"Endless", "endless", "", 1},
                                           Refusal{"ForeignAuthority", "ok", "other-", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The usage endpoint is asked with the login only after the user agreed; the quote of
// the day arrives; the token never reaches the log.
TEST_F(DataSourcesTest, UsageAfterConsentOnlyAndTheDaysQuote) {
  folder.mkdir("data");
  folder.write("home/.claude/.credentials.json", std::string(R"({"claudeAiOauth":{"accessToken":")") + kToken +
                                                     R"(","subscriptionType":"pro","expiresAt":99999999999999}})");
  fs::permissions(folder.path() / "home/.claude/.credentials.json", fs::perms::owner_read | fs::perms::owner_write);
  startServer("ok");
  startGeoClue();
  startHost(R"({"pages":[{"name":"One","modules":[{"id":"a","type":"ai","x":0,"y":0,"w":2,"h":1}]}]})");

  auto agentStatus = [](const char* status) {
    return [status](const Json& l) {
      return l.contains("agents") && !l.at("agents").empty() && l.at("agents")[0].value("status", "") == status;
    };
  };
  ASSERT_TRUE(ipad->live(agentStatus("consent")));
  auto quote = ipad->waitFor([](const Json& m) { return m.value("type", "") == "quote" && m.contains("quote"); });
  ASSERT_TRUE(quote);
  EXPECT_EQ((*quote)["quote"], "Well begun is half done.");
  EXPECT_EQ((*quote)["author"], "Aristotle");
  EXPECT_EQ(countPath(requests(log), "/api/oauth/usage"), 0u);

  host->command("answer yes");
  host->command("toggle usage");
  auto live = ipad->live(agentStatus("ok"));
  ASSERT_TRUE(live) << readFile(errors);
  EXPECT_EQ((*live)["agents"][0]["session"], 0.4);
  EXPECT_EQ((*live)["agents"][0]["weekly"], 0.1);
  auto seen = requests(log);
  ASSERT_EQ(countPath(seen, "/api/oauth/usage"), 1u);
  for (const auto& r : seen)
    if (r["path"] == "/api/oauth/usage") {
      EXPECT_EQ(r["authorization"], std::string("Bearer ") + kToken);
    }
  EXPECT_EQ(countPath(seen, "/api/today"), 1u);

  host.reset();
  EXPECT_EQ(readFile(errors).find(kToken), std::string::npos);
}

std::string utc(std::time_t t) {
  char text[32];
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

std::string localDate(std::time_t t, int days = 0) {
  std::tm tm{};
  localtime_r(&t, &tm);
  tm.tm_mday += days;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  std::time_t noon = std::mktime(&tm);
  localtime_r(&noon, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &tm);
  return text;
}

// Evolution Data Server, freshly started on a loaded machine, can be slow to start its
// factories; a run that meets such a pause waits it out.
constexpr int kEdsPatience = 150;

// Runs the helper that writes and reads Evolution Data Server as another program would;
// its output's first line.
std::optional<std::string> eds(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/python3", KESTRUNE_SOURCE_DIR "/tests/server/eds_items.py"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess helper(argv, true);
  std::string line = helper.line(kEdsPatience * 1000);
  if (helper.wait(kEdsPatience * 1000) != 0) return std::nullopt;
  return line;
}

TEST(DataSourcesCalendarTest, EventsAndToDosOfEvolutionDataServer) {
  if (!fs::exists("/usr/libexec/evolution-source-registry")) GTEST_SKIP() << "Evolution Data Server is not installed";
  TempFolder dir;
  std::vector<std::pair<std::string, std::string>> env;
  for (const auto& [name, sub] : std::vector<std::pair<const char*, const char*>>{{"HOME", "home"},
                                                                                  {"XDG_CONFIG_HOME", "config"},
                                                                                  {"XDG_DATA_HOME", "xdgdata"},
                                                                                  {"XDG_CACHE_HOME", "cache"},
                                                                                  {"XDG_RUNTIME_DIR", "run"}}) {
    ::setenv(name, dir.mkdir(sub).c_str(), 1);
    env.emplace_back(name, (dir.path() / sub).string());
  }
  fs::permissions(dir.path() / "run", fs::perms::owner_all);
  // The built-in birthdays calendar is switched off, as a user can: it is read through the
  // address book, whose factory Evolution Data Server on a loaded machine now and then
  // starts only minutes later, and this test's events and to-dos are in the system lists.
  const fs::path sources = dir.path() / "config" / "evolution" / "sources";
  fs::create_directories(sources);
  std::ofstream(sources / "birthdays.source") << "[Data Source]\nDisplayName=Birthdays & Anniversaries\n"
                                                 "Enabled=false\nParent=contacts-stub\n\n"
                                                 "[Calendar]\nBackendName=contacts\n";
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  env.emplace_back("GSETTINGS_BACKEND", "memory");
  PrivateBusDaemon bus;  // started after the environment is set: the services it starts inherit it
  if (bus.address.empty()) GTEST_SKIP() << "dbus-daemon is not available";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
  env.emplace_back("DBUS_SESSION_BUS_ADDRESS", bus.address);

  const std::time_t now = std::time(nullptr);
  const std::string event = "BEGIN:VEVENT\nUID:";
  ASSERT_TRUE(eds(
      {"add", "events",
       event + "dentist\nSUMMARY:Dentist\nDTSTART:" + utc(now + 7200) + "\nDTEND:" + utc(now + 10800) + "\nEND:VEVENT",
       "events",
       event + "holiday\nSUMMARY:Holiday\nDTSTART;VALUE=DATE:" + localDate(now) +
           "\nDTEND;VALUE=DATE:" + localDate(now, 1) + "\nEND:VEVENT",
       "events",
       event + "call\nSUMMARY:Call\nDTSTART:" + utc(now + 3600) + "\nDTEND:" + utc(now + 5400) + "\nEND:VEVENT",
       "tasks", "BEGIN:VTODO\nUID:milk\nSUMMARY:Buy milk\nSTATUS:NEEDS-ACTION\nEND:VTODO", "tasks",
       "BEGIN:VTODO\nUID:plants\nSUMMARY:Water plants\nDUE:" + utc(now + 600) + "\nRRULE:FREQ=DAILY\nEND:VTODO"}));

  fs::create_directories(dir.path() / "data");
  std::ofstream(dir.path() / "data" / "deck.json", std::ios::binary) << R"({"pages":[{"name":"One","modules":[
    {"id":"cal","type":"calendar","x":0,"y":0,"w":2,"h":1},
    {"id":"todo","type":"todo","x":0,"y":1,"w":2,"h":1}]}]})";
  {
    TestHost host(dir.path() / "data", {"--real", "calendar"}, env);
    ASSERT_NE(host.port, 0);
    IPad ipad(host);
    ASSERT_TRUE(ipad.waitFor([](const Json& m) { return m.value("type", "") == "deck"; }));

    auto live = ipad.live([](const Json& l) { return l.contains("events") && l.contains("todos"); }, kEdsPatience);
    ASSERT_TRUE(live);
    std::vector<std::pair<std::string, bool>> events;
    for (const auto& e : (*live)["events"]) events.emplace_back(e["title"], e["allDay"]);
    EXPECT_EQ(events,
              (std::vector<std::pair<std::string, bool>>{{"Call", false}, {"Dentist", false}, {"Holiday", true}}));
    EXPECT_EQ((*live)["events"][1]["start"], static_cast<double>(now + 7200));
    // The repeating to-do is neither listed nor counted.
    ASSERT_EQ((*live)["todos"].size(), 1u);
    EXPECT_EQ((*live)["todos"][0]["title"], "Buy milk");
    EXPECT_EQ((*live)["todoCount"], 1);

    ipad.send(Json{{"type", "press"}, {"id", "todo"}, {"name", (*live)["todos"][0]["id"]}});
    auto after = ipad.live([](const Json& l) { return l.contains("todos") && l.at("todos").empty(); }, kEdsPatience);
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)["todoCount"], 0);
  }
  EXPECT_EQ(eds({"status", "milk"}), "COMPLETED");
  auto plants = eds({"status", "plants"});
  ASSERT_TRUE(plants);
  EXPECT_NE(*plants, "COMPLETED");
  bus.stopPeers();
}

TEST(DataSourcesClipboardTest, CopiesEnterTheHistoryOnlyAfterConsent) {
  test::XvfbServer xvfb;
  if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  TempFolder dir;
  fs::create_directories(dir.path() / "data");
  std::ofstream(dir.path() / "data" / "deck.json", std::ios::binary)
      << R"({"pages":[{"name":"One","modules":[{"id":"c","type":"clipboard","x":0,"y":0,"w":2,"h":2}]}]})";
  TestHost host(dir.path() / "data", {"--real", "clipboard"}, {{"DISPLAY", xvfb.display}, {"QT_QPA_PLATFORM", "xcb"}});
  ASSERT_NE(host.port, 0);
  IPad ipad(host);
  ASSERT_TRUE(ipad.waitFor([](const Json& m) { return m.value("type", "") == "deck"; }));

  // The clipboard's change count as the host's poll last saw it.
  long count = -1;
  auto polledAfterChange = [&] {
    // The copying program may take a while to own the clipboard on a busy machine.
    const auto until = std::chrono::steady_clock::now() + scaled(std::chrono::seconds(20));
    while (std::chrono::steady_clock::now() < until) {
      host.command("poll-clipboard");
      auto line = host.waitFor("clipboard-count ", scaledSeconds(5));
      if (!line) return false;
      long now = std::stol(line->substr(16));
      if (now > count) {
        count = now;
        return true;
      }
      ::usleep(100000);
    }
    return false;
  };
  ASSERT_TRUE(polledAfterChange());
  auto xclip = [&](const std::string& name, const std::string& text) {
    auto file = dir.write(name, text);
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{"bash", "-c", "exec xclip -quiet -selection clipboard < '" + file.string() + "'"},
        false, std::map<std::string, std::string>{{"DISPLAY", xvfb.display}});
  };
  auto owner = xclip("before.txt", "copied before consent");
  ASSERT_TRUE(polledAfterChange());

  host.command("answer yes");
  host.command("toggle clipboard");
  // Commands run in order: once this poll answers, the consent is stored.
  host.command("poll-clipboard");
  ASSERT_TRUE(host.waitFor("clipboard-count "));
  owner = xclip("after.txt", "copied after consent");
  ASSERT_TRUE(polledAfterChange());
  auto previews = [](const Json& m) {
    std::vector<std::string> out;
    if (m.contains("clips") && m.at("clips").is_array())
      for (const auto& c : m.at("clips")) out.push_back(c.value("preview", ""));
    return out;
  };
  auto clipCount = [&](const Json& m) { return m.value("type", "") == "clipboard" ? previews(m).size() : 0u; };
  auto clips = ipad.waitFor([&](const Json& m) { return clipCount(m) == 1; });
  ASSERT_TRUE(clips);
  EXPECT_EQ(previews(*clips), std::vector<std::string>{"copied after consent"});

  // A password manager's copy and a text over the limit never enter it; a later copy does.
  owner.reset();
  {
    ChildProcess marked({KESTRUNE_CLIP_WRITER, "hunter2"}, true,
                        {{"DISPLAY", xvfb.display}, {"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_EQ(marked.line(), "ready");
    ASSERT_TRUE(polledAfterChange());
  }
  owner = xclip("big.txt", std::string(100001, 'x'));
  ASSERT_TRUE(polledAfterChange());
  owner = xclip("last.txt", "the last copy");
  ASSERT_TRUE(polledAfterChange());
  clips = ipad.waitFor([&](const Json& m) { return clipCount(m) >= 2; });
  ASSERT_TRUE(clips);
  EXPECT_EQ(previews(*clips), (std::vector<std::string>{"the last copy", "copied after consent"}));
}

}  // namespace
}  // namespace kestrune::testing
