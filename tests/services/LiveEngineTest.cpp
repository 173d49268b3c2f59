// The live collector over fake desktop services and fixture /proc and /sys folders: how
// often each reader runs, the smoothing of small changes, the lock, the page of the
// front application, the launcher badges, the track and its artwork, and the
// permission requests.
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/MainThread.h"
#include "platform/linux/ProcSystemMeters.h"
#include "services/LiveEngine.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"
#include "tests/QtWait.h"
#include "tests/TestSupport.h"
#include "tests/services/NowPlayingFixtures.h"

namespace kestrune::services {
namespace {

using kestrune::testing::spinUntil;

using platform::AudioScope;

Module mod(const std::string& type, std::optional<std::string> state = std::nullopt) {
  Module m;
  m.id = type + state.value_or("");
  m.type = type;
  m.state = std::move(state);
  return m;
}

Layout deckOf(std::vector<Module> modules) {
  Layout deck;
  deck.pages.push_back(Page{"Main", std::move(modules), std::nullopt});
  return deck;
}

std::string statLine(std::uint64_t busy, std::uint64_t idle) {
  // user nice system idle iowait irq softirq steal
  return "cpu  " + std::to_string(busy) + " 0 0 " + std::to_string(idle) + " 0 0 0 0 0 0\n";
}

std::string memInfo(std::uint64_t total, std::uint64_t available) {
  return "MemTotal: " + std::to_string(total) + " kB\nMemFree: 1 kB\nMemAvailable: " + std::to_string(available) +
         " kB\n";
}

class LiveEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.write("proc/stat", statLine(100, 900));
    root.write("proc/meminfo", memInfo(1000, 500));
    root.mkdir("sys/class/power_supply");
    engine = std::make_unique<LiveEngine>(LiveEngine::Sources{
        .session = desktop.session,
        .workspace = desktop.workspace,
        .audio = desktop.audio,
        .players = desktop.players,
        .badges = desktop.badges,
        .meters = meters,
        .appearance = desktop.appearance,
        .location = desktop.location,
        .http = desktop.http,
        .settings = settings,
        .clock = clock,
        .agents = nullptr,
        .permissionBook = &book,
        .keepAwakeOn = [this] { return keepAwake; },
        .artworkHost = "art.example",
    });
    following.push_back(engine->changed.subscribe([this](const LiveState&) { ++changes; }));
    following.push_back(engine->artChanged.subscribe(
        [this](const std::string& key, const std::string& b64) { arts.emplace_back(key, b64); }));
  }

  int argc = 0;
  QCoreApplication app{argc, nullptr};
  kestrune::testing::TempFolder root;
  // The machine's meters on the fixture's /proc and /sys.
  platform::ProcSystemMeters meters{root.path(), root.path()};
  platform::FakeDesktop desktop;
  platform::MemorySettingsStore settings;
  Permissions::Book book{settings};
  platform::FakeClock clock{0, 1000};
  bool keepAwake = false;
  std::unique_ptr<LiveEngine> engine;
  int changes = 0;
  std::vector<std::pair<std::string, std::string>> arts;
  std::vector<platform::Subscription> following;
};

TEST_F(LiveEngineTest, ProcessorAndMemoryFollowTheirIntervalAndIgnoreJitter) {
  engine->setNeeds(deckOf({mod("stats")}));
  engine->start();
  // The first read only stores the processor counters.
  EXPECT_EQ(engine->state().cpu, std::nullopt);
  EXPECT_EQ(engine->state().mem, 0.5);
  int before = changes;

  struct Step {
    const char* what;
    double advance;
    std::uint64_t busy, idle, available;
    std::optional<double> cpu, mem;
    bool changed;
  } steps[] = {
      {"too soon: nothing is read", 1.0, 300, 1100, 100, std::nullopt, 0.5, false},
      {"3 s after the first read: the load over the interval", 2.0, 400, 1200, 100, 0.5, 0.9, true},
      {"jitter below 0.02 keeps the values", 3.0, 501, 1300, 110, 0.5, 0.9, false},
      {"a real change is taken", 3.0, 801, 1400, 300, 0.75, 0.7, true},
      {"too soon again: nothing sent", 1.0, 1000, 1400, 900, 0.75, 0.7, false},
  };
  for (const auto& s : steps) {
    root.write("proc/stat", statLine(s.busy, s.idle));
    root.write("proc/meminfo", memInfo(1000, s.available));
    clock.advance(s.advance);
    engine->tick();
    EXPECT_EQ(engine->state().cpu, s.cpu) << s.what;
    EXPECT_EQ(engine->state().mem, s.mem) << s.what;
    EXPECT_EQ(changes, before + (s.changed ? 1 : 0)) << s.what;
    before = changes;
  }
}

TEST_F(LiveEngineTest, BatteryAndDiskAreReadAMinuteApart) {
  root.write("sys/class/power_supply/BAT0/type", "Battery");
  root.write("sys/class/power_supply/BAT0/capacity", "80");
  root.write("sys/class/power_supply/BAT0/status", "Charging");
  engine->setNeeds(deckOf({mod("stats")}));
  engine->start();
  EXPECT_EQ(engine->state().battery, 0.8);
  EXPECT_EQ(engine->state().charging, true);
  ASSERT_TRUE(engine->state().disk);
  EXPECT_GE(*engine->state().disk, 0.0);

  root.write("sys/class/power_supply/BAT0/capacity", "60");
  root.write("sys/class/power_supply/BAT0/status", "Discharging");
  clock.advance(58);
  engine->tick();
  EXPECT_EQ(engine->state().battery, 0.8);
  clock.advance(1);
  engine->tick();
  EXPECT_EQ(engine->state().battery, 0.6);
  EXPECT_EQ(engine->state().charging, false);

  // A battery that goes away takes its fields with it; without stats nothing is read.
  std::filesystem::remove_all(root.path() / "sys/class/power_supply/BAT0");
  clock.advance(59);
  engine->tick();
  EXPECT_EQ(engine->state().battery, std::nullopt);
  EXPECT_EQ(engine->state().charging, std::nullopt);
  engine->setNeeds(deckOf({}));
  engine->refresh();
  EXPECT_EQ(engine->state().disk, std::nullopt);
  EXPECT_EQ(engine->state().mem, std::nullopt);
}

TEST_F(LiveEngineTest, LockKeepsThePageOfTheFrontApplication) {
  engine->setNeeds(deckOf({}));
  engine->setAppPages({{"Notes", "Writing"}});
  engine->start();
  EXPECT_EQ(engine->state().locked, false);
  EXPECT_EQ(engine->state().page, std::nullopt);

  platform::RunningApp notes;
  notes.name = "Notes";
  notes.bundleId = "notes";
  desktop.workspace.front = notes;
  engine->refresh();
  EXPECT_EQ(engine->state().page, "Writing");

  int before = changes;
  desktop.session.setLocked(true);
  EXPECT_EQ(changes, before + 1);
  EXPECT_EQ(engine->state().locked, true);
  desktop.workspace.front.reset();
  engine->refresh();
  EXPECT_EQ(engine->state().page, "Writing");  // kept while locked
  desktop.session.setLocked(false);
  EXPECT_EQ(engine->state().locked, false);
  EXPECT_EQ(engine->state().page, std::nullopt);
}

TEST_F(LiveEngineTest, SoundChangesArriveAtOnceAndTicksCopyWhenUnneeded) {
  engine->setNeeds(deckOf({mod("volume"), mod("key", "output:b"), mod("key", "output:gone"), mod("key", "keepawake")}));
  desktop.audio.setOutputs({{"a", "A"}, {"b", "B"}}, "a");
  engine->start();
  EXPECT_EQ(engine->state().volume, 0.5);
  EXPECT_EQ(engine->state().on, (std::map<std::string, bool>{
                                    {"mic", false}, {"outputMute", false}, {"output:b", false}, {"keepawake", false}}));

  desktop.audio.setDevice(AudioScope::output, {0.8, true, true});
  desktop.audio.setOutputs({{"a", "A"}, {"b", "B"}}, "b");
  keepAwake = true;
  int before = changes;
  desktop.audio.changed.notify();
  EXPECT_EQ(changes, before + 1);
  EXPECT_EQ(engine->state().volume, 0.8);
  EXPECT_EQ(engine->state().on, (std::map<std::string, bool>{
                                    {"mic", false}, {"outputMute", true}, {"output:b", true}, {"keepawake", true}}));

  // A tick never reads the module states; without a sound module it copies the sound.
  engine->setNeeds(deckOf({mod("key", "keepawake")}));
  keepAwake = false;
  desktop.audio.setDevice(AudioScope::output, {0.3, false, true});
  engine->tick();
  EXPECT_EQ(engine->state().volume, 0.8);
  EXPECT_EQ(engine->state().on->at("keepawake"), true);
  engine->refresh();
  EXPECT_EQ(engine->state().volume, 0.3);
  EXPECT_EQ(engine->state().on->at("keepawake"), false);
}

TEST_F(LiveEngineTest, LauncherBadgesOfMailApplications) {
  engine->setNeeds(deckOf({mod("mail")}));
  engine->start();
  EXPECT_EQ(engine->state().badges, (std::map<std::string, std::int64_t>{}));
  desktop.badges.set("thunderbird", 7);
  EXPECT_EQ(engine->state().badges, (std::map<std::string, std::int64_t>{{"mail", 7}}));
  desktop.badges.set("org.gnome.Evolution.desktop", 3);  // a second mail application adds up
  EXPECT_EQ(engine->state().badges, (std::map<std::string, std::int64_t>{{"mail", 10}}));
  desktop.badges.set("org.telegram.desktop", 4);  // a chat application: not wanted here
  EXPECT_EQ(engine->state().badges, (std::map<std::string, std::int64_t>{{"mail", 10}}));
  desktop.badges.set("thunderbird", 0);
  desktop.badges.set("org.gnome.Evolution.desktop", 0);
  EXPECT_EQ(engine->state().badges, (std::map<std::string, std::int64_t>{}));
  engine->setNeeds(deckOf({}));
  engine->refresh();
  EXPECT_EQ(engine->state().badges, std::nullopt);
}

using testing::playing;
using testing::pngBytes;

TEST_F(LiveEngineTest, TrackIsSmoothedAndItsArtworkReadOnce) {
  auto art = root.write("cover.png", pngBytes(40));
  desktop.players.setPlayers({"Music"}, {playing("Song", 10, "file://" + art.string())});
  engine->setNeeds(deckOf({mod("nowplaying")}));
  engine->start();
  ASSERT_TRUE(spinUntil([&] { return engine->state().track.has_value() && !arts.empty(); }));
  EXPECT_EQ(engine->state().track->title, "Song");
  EXPECT_EQ(arts.size(), 1u);
  EXPECT_EQ(arts[0].first, trackKey(*engine->state().track));
  EXPECT_EQ(engine->art(), arts[0]);

  // Polled 3 s later where it should be: the sent track stays.
  clock.advance(3);
  desktop.players.setPlayers({"Music"}, {playing("Song", 13.5, "file://" + art.string())});
  int before = changes;
  engine->tick();
  ASSERT_TRUE(spinUntil([&] { return !engine->pollInFlight(); }));
  EXPECT_EQ(engine->state().track->position, 10);
  EXPECT_EQ(changes, before);

  // A new track replaces it at once; its oversize artwork file is refused.
  std::string big(2'000'001, 'x');
  auto bigArt = root.write("big.png", big);
  clock.advance(2);
  desktop.players.setPlayers({"Music"}, {playing("Other", 0, "file://" + bigArt.string())});
  engine->tick();
  ASSERT_TRUE(spinUntil([&] { return engine->state().track && engine->state().track->title == "Other"; }));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_EQ(arts.size(), 1u);
  EXPECT_EQ(engine->art(), arts[0]);  // the last good artwork stays
}

// Any program on the session bus can publish a player's metadata: a title and artist of
// millions of characters reach the snapshot cut.
TEST_F(LiveEngineTest, HugeTrackTextsAreCutWhereTheyAreRead) {
  auto huge = playing(std::string(2'000'000, 't'), 0, std::nullopt);
  huge.track.artist = std::string(1'000'000, 'a') + "\xCC\x81";
  desktop.players.setPlayers({"Music"}, {huge});
  engine->setNeeds(deckOf({mod("nowplaying")}));
  engine->start();
  ASSERT_TRUE(spinUntil([&] { return engine->state().track.has_value(); }));
  EXPECT_EQ(engine->state().track->title, std::string(200, 't'));
  EXPECT_EQ(engine->state().track->artist, std::string(200, 'a'));
}

TEST_F(LiveEngineTest, ArtworkDownloadsOnlyFromTheImageHost) {
  struct Case {
    const char* url;
    bool fetched;
  } cases[] = {
      {"https://art.example/cover", true},        {"http://art.example/cover", false},
      {"https://art.example:444/cover", false},   {"https://user@art.example/cover", false},
      {"https://elsewhere.example/cover", false},
  };
  engine->setNeeds(deckOf({mod("nowplaying")}));
  engine->start();
  int n = 0;
  for (const auto& c : cases) {
    clock.advance(2);
    desktop.players.setPlayers({"Music"}, {playing("Song " + std::to_string(++n), 0, std::string(c.url))});
    engine->tick();
    ASSERT_TRUE(spinUntil(
        [&] { return engine->state().track && engine->state().track->title == "Song " + std::to_string(n); }));
    auto pending = desktop.http.pending();
    EXPECT_EQ(pending.size(), c.fetched ? 1u : 0u) << c.url;
    if (!c.fetched || pending.empty()) continue;
    EXPECT_FALSE(pending[0].followRedirects);
    EXPECT_EQ(pending[0].maxBodyBytes, 2'000'000u);
    platform::HttpReply reply;
    reply.status = 200;
    reply.body = pngBytes(600);
    ASSERT_TRUE(desktop.http.answer(c.url, reply));
    ASSERT_TRUE(spinUntil([&] { return !arts.empty(); }));
    QImage shrunk;
    ASSERT_TRUE(shrunk.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(arts.back().second))));
    EXPECT_EQ(std::max(shrunk.width(), shrunk.height()), 300);
  }
}

TEST_F(LiveEngineTest, PermissionRequests) {
  engine->start();
  struct Case {
    const char* row;
    bool calledAtOnce;
  } cases[] = {{"accessibility", true}, {"calendar", true}, {"music", true}, {"nonsense", true}};
  for (const auto& c : cases) {
    int done = 0;
    engine->request(c.row, [&] { ++done; });
    EXPECT_EQ(done, c.calledAtOnce ? 1 : 0) << c.row;
  }
  EXPECT_EQ(settings.flag(Permissions::askedAccessibilityKey), true);
  EXPECT_TRUE(book.lastStatus().empty());  // Music was not running: nothing asked

  desktop.players.setPlayers({"Music"}, {std::nullopt});
  int done = 0;
  engine->request("music", [&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(book.state(Permissions::Row::music, {}), Permissions::State::granted);
  EXPECT_EQ(settings.flag(Permissions::automationKey(Permissions::Row::music)), true);

  // Location: an undecided status asks for a position; the answer completes the request.
  engine->request("location", [&] { ++done; });
  EXPECT_EQ(done, 2);
  desktop.location.accessState = platform::LocationAccess::denied;
  engine->request("location", [&] { ++done; });
  EXPECT_EQ(done, 3);
}

// Without the location permission the weather asks nothing and nothing fails; "Allow"
// asks the desktop, and its answer holds for the next start too.
TEST_F(LiveEngineTest, WeatherWaitsForTheLocationPermission) {
  engine->setNeeds(deckOf({mod("weather")}));
  engine->applyNeeds();
  engine->start();
  EXPECT_EQ(engine->state().location, false);
  EXPECT_EQ(engine->state().weatherFailed, std::nullopt);
  EXPECT_TRUE(desktop.http.pending().empty());
  engine->tick();
  EXPECT_EQ(engine->state().weatherFailed, std::nullopt);

  desktop.location.answer = platform::LocationAccess::granted;
  desktop.location.position = platform::Position{48.1372, 11.5756};
  int done = 0;
  engine->request("location", [&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(engine->state().location, true);
  EXPECT_EQ(settings.flag(Permissions::locationAllowedKey), true);
  ASSERT_EQ(desktop.http.pending().size(), 1u);  // the place of the position, then its weather
  EXPECT_NE(desktop.http.pending()[0].url.find("lat=48.14&lon=11.58"), std::string::npos);

  // The next start: the desktop has not answered yet, the weather is asked for at once.
  engine.reset();
  platform::FakeDesktop next;
  next.location.position = platform::Position{48.1372, 11.5756};
  next.location.answer = platform::LocationAccess::granted;
  engine = std::make_unique<LiveEngine>(LiveEngine::Sources{
      .session = next.session,
      .workspace = next.workspace,
      .audio = next.audio,
      .players = next.players,
      .badges = next.badges,
      .meters = meters,
      .appearance = next.appearance,
      .location = next.location,
      .http = next.http,
      .settings = settings,
      .clock = clock,
      .agents = nullptr,
      .permissionBook = nullptr,
      .keepAwakeOn = nullptr,
  });
  engine->setNeeds(deckOf({mod("weather")}));
  engine->applyNeeds();
  engine->start();
  EXPECT_EQ(engine->state().location, true);
  EXPECT_EQ(next.http.pending().size(), 1u);
  engine.reset();
}

TEST_F(LiveEngineTest, APlayerReadStillRunningIsWaitedForWhenTheEngineGoes) {
  std::atomic<bool> entered = false, finished = false;
  desktop.players.setPlayers({"Music"}, {std::nullopt});
  desktop.players.setWhileReading([&] {
    entered = true;
    // The read goes on until the engine is being destroyed, then reads the players.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!platform::workerStopping() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished = true;
  });
  engine->start();
  ASSERT_TRUE(spinUntil([&] { return entered.load(); }));
  engine.reset();
  // Gone means done: nothing of the engine's runs after this, so the players may go.
  EXPECT_TRUE(finished);
}

TEST_F(LiveEngineTest, ABurstOfPlayerSignalsMakesOneReadAtTheInterval) {
  std::atomic<int> reads = 0;
  desktop.players.setWhileReading([&] { ++reads; });
  desktop.players.setPlayers({"Music"}, {std::nullopt});
  engine->start();
  ASSERT_TRUE(spinUntil([&] { return reads == 1 && !engine->pollInFlight(); }));

  // Too soon after that read: the signals start nothing now, however many there are.
  clock.advance(0.5);
  for (int i = 0; i < 150; ++i) {
    desktop.players.changed.notify();
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(engine->pollInFlight());
  EXPECT_EQ(reads, 1);

  // Once the interval is over they make one read, without a tick.
  ASSERT_TRUE(spinUntil([&] { return reads == 2 && !engine->pollInFlight(); }));
  clock.advance(5);
  QCoreApplication::processEvents();
  EXPECT_FALSE(engine->pollInFlight());
  EXPECT_EQ(reads, 2);
}

TEST_F(LiveEngineTest, TicksComeOnWholeSecondsAndOnlyWhenAPolledReadingIsDue) {
  using namespace std::chrono;
  std::atomic<int> reads = 0;
  desktop.players.setWhileReading([&] { ++reads; });
  engine->start();
  struct Case {
    const char* what;
    std::vector<Module> modules;
    std::vector<std::string> players;
    // The next tick from now, in seconds; none: no tick is waited for.
    std::optional<std::pair<double, double>> tickIn;
    int reads;
  } cases[] = {
      {"only announced values", {mod("volume"), mod("calendar"), mod("messages")}, {}, std::nullopt, 0},
      {"the track, but no player runs", {mod("nowplaying")}, {}, std::nullopt, 0},
      {"the track of a running player, just read", {mod("nowplaying")}, {"Music"}, std::make_pair(1.9, 3.0), 1},
      {"processor and memory, just read", {mod("stats")}, {}, std::make_pair(2.9, 4.0), 0},
      // The first tick: a second after the start, within the timer's tolerance.
      {"the file manager's desktop is looked at each tick", {mod("shortcuts")}, {}, std::make_pair(0.7, 1.4), 0},
  };
  // Battery and disk due two seconds before the processor's next reading wait for it
  // rather than wake the program a second time.
  engine->setNeeds(deckOf({mod("stats")}));
  clock.advance(60);
  engine->refresh();
  clock.advance(57);
  engine->refresh();
  auto before = steady_clock::now();
  engine->setTimer(true);
  ASSERT_TRUE(engine->nextTick().has_value());
  EXPECT_GE(duration<double>(*engine->nextTick() - before).count(), 2.9);

  for (const auto& c : cases) {
    engine->setTimer(false);
    clock.advance(60);
    reads = 0;
    std::vector<std::optional<platform::PlayerTrack>> answers(c.players.size());
    desktop.players.setPlayers(c.players, answers);
    engine->setNeeds(deckOf(c.modules));
    engine->refresh();
    ASSERT_TRUE(spinUntil([&] { return !engine->pollInFlight(); })) << c.what;
    EXPECT_EQ(reads, c.reads) << c.what;
    before = steady_clock::now();
    engine->setTimer(true);
    const auto tick = engine->nextTick();
    ASSERT_EQ(tick.has_value(), c.tickIn.has_value()) << c.what;
    if (!tick) continue;
    const double in = duration<double>(*tick - before).count();
    EXPECT_GE(in, c.tickIn->first) << c.what;
    EXPECT_LE(in, c.tickIn->second) << c.what;
    // Where the program's other coarse timers fire too (the first tick only where the
    // nearest whole second is within its tolerance).
    if (c.tickIn->first > 1.3) {
      EXPECT_EQ(tick->time_since_epoch() % seconds(1), steady_clock::duration::zero()) << c.what;
    }
  }

  // A due tick comes, and the one after it keeps to whole seconds.
  int ticks = 0;
  auto counting = engine->ticked.subscribe([&] { ++ticks; });
  ASSERT_TRUE(spinUntil([&] { return ticks >= 1; }));
  ASSERT_TRUE(engine->nextTick().has_value());
  EXPECT_EQ(engine->nextTick()->time_since_epoch() % seconds(1), steady_clock::duration::zero());
  engine->setTimer(false);
  EXPECT_FALSE(engine->nextTick().has_value());
}

TEST(LiveEngineAim, ReadingsMoveWithinTheToleranceOntoAnIPadsBeat) {
  using namespace std::chrono;
  using ms = milliseconds;
  const auto at = steady_clock::time_point(seconds(1000));
  const auto due = at - ms(100);
  struct Case {
    const char* what;
    std::optional<steady_clock::time_point> heardAt;
    steady_clock::duration gap;
    steady_clock::time_point expected;
  } cases[] = {
      {"no iPad heard", std::nullopt, seconds(5), at},
      {"messages closer than a second make no beat", at - ms(400), ms(500), at},
      {"a beat heard too long ago", at - seconds(16), seconds(5), at},
      // Just after the expected message, which then comes first.
      {"expected a little after the tick", at + ms(100) - seconds(5), seconds(5), at + ms(150)},
      {"expected just before it", at - ms(80) - seconds(5), seconds(5), at - ms(30)},
      // What counts is where in the second the beat falls, not which beat.
      {"a beat two seconds off, a tenth into the second", at + ms(100) - seconds(3), seconds(5), at + ms(150)},
      // Further off, the tick moves towards the beat as far as it may.
      {"expected later than the tolerance", at + ms(400) - seconds(5), seconds(5), at + LiveEngine::tolerance},
      {"expected before the reading is due", at - ms(300) - seconds(5), seconds(5), due},
  };
  for (const auto& c : cases) EXPECT_EQ(LiveEngine::aim(at, due, c.heardAt, c.gap), c.expected) << c.what;
}

TEST_F(LiveEngineTest, AnIPadsMessageTakesTheReadingDueAboutThen) {
  using namespace std::chrono;
  int ticks = 0;
  auto counting = engine->ticked.subscribe([&] { ++ticks; });
  engine->start();
  engine->setNeeds(deckOf({mod("stats")}));
  engine->refresh();
  engine->setTimer(true);
  ASSERT_TRUE(engine->nextTick().has_value());
  const auto tickAt = *engine->nextTick();
  // Wait, without letting the timer run, until its tick is within the tolerance.
  while (steady_clock::now() < tickAt - LiveEngine::tolerance + milliseconds(50))
    std::this_thread::sleep_for(milliseconds(10));

  // Not due yet on the engine's clock: the message changes nothing.
  engine->heard();
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(engine->nextTick(), tickAt);

  // Due: the reading is taken on the message's wake-up, and the next is due from then.
  clock.advance(2.95);
  const auto before = steady_clock::now();
  engine->heard();
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks, 1);
  ASSERT_TRUE(engine->nextTick().has_value());
  EXPECT_GE(*engine->nextTick() - before, seconds(3) - milliseconds(1));
  EXPECT_LE(*engine->nextTick() - steady_clock::now(), seconds(3));
}

}  // namespace
}  // namespace kestrune::services
