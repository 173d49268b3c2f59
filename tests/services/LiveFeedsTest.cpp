// Each feed of the live snapshot on its own, over fakes: the pace of its reads, what it
// keeps between them, and the announcements that bring a read forward.
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>

#include "services/AudioFeed.h"
#include "services/BadgeFeed.h"
#include "services/NowPlayingFeed.h"
#include "services/PowerFeed.h"
#include "services/SystemStatsFeed.h"
#include "testing/FakeAudioDevices.h"
#include "testing/FakeBadgeWatcher.h"
#include "testing/FakeClock.h"
#include "testing/FakeHttpClient.h"
#include "testing/FakeMediaPlayers.h"
#include "testing/FakeSystemMeters.h"
#include "tests/QtWait.h"
#include "tests/TestSupport.h"
#include "tests/services/NowPlayingFixtures.h"

namespace kestrune::services {
namespace {

using kestrune::testing::spinUntil;

using platform::AudioScope;

// A snapshot as a refresh starts it.
LiveState fresh() {
  LiveState s;
  // Starting from an empty map lets a feed add its own states, and lets a test compare the whole
  // map with what that feed wrote.
  s.on = std::map<std::string, bool>{};
  return s;
}

// The steps run in order on one feed, and each depends on the counters and read time the earlier
// ones left behind, so moving or inserting a step changes what the later ones should expect.
TEST(SystemStatsFeed, TheLoadSpansTwoReadsAnIntervalApart) {
  platform::FakeSystemMeters meters;
  meters.ticks = CpuTicks{100, 0, 900, 0};
  meters.memory = 0.5;
  SystemStatsFeed feed(meters);
  LiveState shown;

  // The load is the busy share of the growth between two reads. From {100, 0, 900, 0} to {200, 0,
  // 1000, 0} the first and third counters each grow by 100, so 100 of 200 gives 0.5. At 5.8 they
  // grow by 101 and 99, which makes 0.505, too close to 0.5 to replace it, just as memory of 0.91
  // does not replace 0.9. The read at 9 gets no counters, so the one at 12 has nothing to subtract
  // from.
  struct Step {
    const char* what;
    double at;
    bool needed;
    std::optional<CpuTicks> ticks;
    std::optional<double> memory;
    bool read;
    std::optional<double> cpu, mem;
  } steps[] = {
      {"the first read keeps only the counters", 0, true, CpuTicks{100, 0, 900, 0}, 0.5, true, std::nullopt, 0.5},
      {"too soon: nothing is read", 2.8, true, CpuTicks{200, 0, 1000, 0}, 0.9, false, std::nullopt, 0.5},
      {"the interval is over: the load since", 2.9, true, CpuTicks{200, 0, 1000, 0}, 0.9, true, 0.5, 0.9},
      {"jitter keeps what is shown", 5.8, true, CpuTicks{301, 0, 1099, 0}, 0.91, true, 0.5, 0.9},
      {"unneeded: nothing is read or shown", 6, false, CpuTicks{999, 0, 999, 0}, 0.1, false, std::nullopt,
       std::nullopt},
      {"needed again: the counters start afresh", 6.1, true, CpuTicks{1000, 0, 1000, 0}, 0.2, true, std::nullopt, 0.2},
      {"counters that do not read keep the load shown", 9, true, std::nullopt, 0.2, true, std::nullopt, 0.2},
      {"and the next load needs two readings again", 12, true, CpuTicks{1100, 0, 1100, 0}, 0.2, true, std::nullopt,
       0.2},
  };
  for (const auto& s : steps) {
    meters.ticks = s.ticks;
    meters.memory = s.memory;
    // The fake counts its reads over the whole test, so the count is taken before each step to
    // tell whether this step read the meters.
    const int reads = meters.reads;
    LiveState next = fresh();
    feed.read(next, shown, s.at, s.needed);
    EXPECT_EQ(meters.reads > reads, s.read) << s.what;
    EXPECT_EQ(next.cpu, s.cpu) << s.what;
    EXPECT_EQ(next.mem, s.mem) << s.what;
    // The result becomes the shown state of the next step, which is where a skipped read takes its
    // values from.
    shown = next;
  }

  // Another machine: its first counters make no load with the old ones, and are read at
  // once.
  shown.cpu = 0.25;
  feed.restart();
  meters.ticks = CpuTicks{5, 0, 5, 0};
  LiveState next = fresh();
  // This comes only 0.1 s after the read at 12. There is no load to work out from one reading, so
  // the shown 0.25 stays.
  feed.read(next, shown, 12.1, true);
  EXPECT_EQ(next.cpu, 0.25);
  meters.ticks = CpuTicks{15, 0, 15, 0};
  next = fresh();
  feed.read(next, shown, 15, true);
  // From 5 to 15 both counters grow by 10, so the load is 10 of 20. It can only come out if the
  // read at 12.1 took the new machine's counters as its starting point.
  EXPECT_EQ(next.cpu, 0.5);
}

TEST(PowerFeed, BatteryAndDiskAMinuteApart) {
  platform::FakeSystemMeters meters;
  meters.batteryState = platform::BatteryState{0.8, true};
  meters.disk = 0.4;
  PowerFeed feed(meters);
  LiveState shown;

  // Reads fall due 59 s after the last one: 58 is too soon, 59 and 118 are on time. At 59 the disk
  // moves from 0.4 to 0.41 and the shown 0.4 stays, while the battery goes to its new 0.6. The
  // step at 120 reads although only 2 s have passed since 118, because the feed was unneeded in
  // between.
  struct Step {
    const char* what;
    double at;
    bool needed;
    std::optional<platform::BatteryState> battery;
    std::optional<double> disk;
    std::optional<double> level;
    std::optional<bool> charging;
    std::optional<double> diskShown;
  } steps[] = {
      {"the first read", 0, true, platform::BatteryState{0.8, true}, 0.4, 0.8, true, 0.4},
      {"too soon: the shown values", 58, true, platform::BatteryState{0.6, false}, 0.7, 0.8, true, 0.4},
      {"a minute on: read afresh", 59, true, platform::BatteryState{0.6, false}, 0.41, 0.6, false, 0.4},
      {"a battery gone takes its fields", 118, true, std::nullopt, 0.7, std::nullopt, std::nullopt, 0.7},
      {"unneeded: nothing", 119, false, platform::BatteryState{0.5, false}, 0.1, std::nullopt, std::nullopt,
       std::nullopt},
      {"needed again: read at once", 120, true, platform::BatteryState{0.5, false}, 0.1, 0.5, false, 0.1},
  };
  for (const auto& s : steps) {
    meters.batteryState = s.battery;
    meters.disk = s.disk;
    LiveState next = fresh();
    feed.read(next, shown, s.at, s.needed);
    // Level and charging are checked apart, since both must vanish together when the battery is
    // gone while the disk still shows.
    EXPECT_EQ(next.battery, s.level) << s.what;
    EXPECT_EQ(next.charging, s.charging) << s.what;
    EXPECT_EQ(next.disk, s.diskShown) << s.what;
    shown = next;
  }
}

TEST(AudioFeed, SoundAndOutputsAreReadOrCopiedAndChangesAnnounced) {
  platform::FakeAudioDevices audio;
  // The second value comes out as the mute state: true here becomes outputMute, and false for the
  // input becomes mic.
  audio.setDevice(AudioScope::output, {0.8, true, true});
  audio.setDevice(AudioScope::input, {std::nullopt, false, true});
  audio.setOutputs({{"a", "A"}, {"b", "B"}}, "b");
  AudioFeed feed(audio);
  int updates = 0;
  // The subscription is held in a variable because the counting lasts only as long as it lives.
  const auto updatesFollowed = feed.updated.subscribe([&] { ++updates; });

  LiveState next = fresh();
  feed.read(next, LiveState{}, false, true);
  EXPECT_EQ(next.volume, 0.8);
  EXPECT_EQ(next.on, (std::map<std::string, bool>{{"mic", false}, {"outputMute", true}}));

  // A tick without a sound module copies what is shown instead of asking.
  LiveState shown = next;
  // The device now differs from what is shown in both volume and mute, so a copied state can be
  // told from a read one.
  audio.setDevice(AudioScope::output, {0.3, false, true});
  LiveState ticked = fresh();
  feed.read(ticked, shown, true, false);
  EXPECT_EQ(ticked.volume, 0.8);
  EXPECT_EQ(ticked.on, shown.on);
  LiveState read = fresh();
  feed.read(read, shown, true, true);
  EXPECT_EQ(read.volume, 0.3);

  // Output states: on for the default one; one no longer listed is left out.
  std::map<std::string, bool> on;
  // The default output is b, so it is on and a is off. The key without the output prefix adds
  // nothing to the map.
  feed.readOutputs(on, {"output:a", "output:b", "output:gone", "keepawake"});
  EXPECT_EQ(on, (std::map<std::string, bool>{{"output:a", false}, {"output:b", true}}));

  // Changes count only once the feed follows them, and not after it is gone.
  audio.changed.notify();
  EXPECT_EQ(updates, 0);
  feed.start();
  audio.changed.notify();
  EXPECT_EQ(updates, 1);
  {
    // This second feed follows the same devices and ends with the block. The notification after it
    // must reach the first feed alone, so the count grows by exactly one.
    AudioFeed gone(audio);
    gone.start();
  }
  audio.changed.notify();
  EXPECT_EQ(updates, 2);
}

TEST(BadgeFeed, CountsAreReadAtTheIntervalOrWhenAnnounced) {
  platform::FakeBadgeWatcher badges;
  badges.set("thunderbird", 7);
  BadgeFeed feed(badges);
  int updates = 0;
  const auto updatesFollowed = feed.updated.subscribe([&] { ++updates; });
  const std::set<std::string> mail = {"mail"};

  LiveState next = fresh();
  feed.read(next, LiveState{}, 0, {});
  EXPECT_EQ(next.badges, std::nullopt);  // no kind wanted: nothing read
  // The time is still 0, so the call with no kinds wanted has not used up the interval.
  feed.read(next, LiveState{}, 0, mail);
  EXPECT_EQ(next.badges, (std::map<std::string, std::int64_t>{{"mail", 7}}));

  LiveState shown = next;
  badges.set("thunderbird", 9);  // not followed yet: waits for the interval
  EXPECT_EQ(updates, 0);
  next = fresh();
  feed.read(next, shown, 2.8, mail);
  EXPECT_EQ(next.badges, shown.badges);
  next = fresh();
  feed.read(next, shown, 2.9, mail);
  EXPECT_EQ(next.badges, (std::map<std::string, std::int64_t>{{"mail", 9}}));

  shown = next;
  feed.start();
  // The two mail programs add up under one kind: 9 from the first and 3 from this one make the 12
  // expected below.
  badges.set("org.gnome.Evolution.desktop", 3);
  EXPECT_EQ(updates, 1);
  next = fresh();
  // Only 0.1 s has passed since the read at 2.9, so without the announcement the feed would still
  // give 9.
  feed.read(next, shown, 3, mail);  // announced: read at once
  EXPECT_EQ(next.badges, (std::map<std::string, std::int64_t>{{"mail", 12}}));
}

using testing::playing;
using testing::pngBytes;

class NowPlayingFeedTest : public ::testing::Test {
 protected:
  // Both subscriptions are kept in the fixture, so they last through the whole test body.
  void SetUp() override {
    // As the engine does: an announcement makes a refresh.
    followed.push_back(feed->updated.subscribe([this] {
      ++updates;
      refresh();
    }));
    followed.push_back(feed->artChanged.subscribe(
        [this](const std::string& key, const std::string& b64) { arts.emplace_back(key, b64); }));
  }
  // One refresh as the engine makes it: what goes out becomes what is shown.
  void refresh() {
    LiveState next = fresh();
    // The time comes from the fake clock, so a test makes the next poll due by advancing it rather
    // than by waiting.
    feed->read(next, shown, clock.monotonic());
    shown = next;
  }

  int argc = 0;
  // The application is declared before the feed and so outlives it; the poll's answers arrive
  // while its events are processed.
  QCoreApplication app{argc, nullptr};
  kestrune::testing::TempFolder folder;
  platform::FakeMediaPlayers players;
  platform::FakeHttpClient http;
  platform::FakeClock clock{0, 1000};
  std::unique_ptr<NowPlayingFeed> feed = std::make_unique<NowPlayingFeed>(players, http, clock, "art.example");
  LiveState shown;
  int updates = 0;
  std::vector<platform::Subscription> followed;
  std::vector<std::pair<std::string, std::string>> arts;
};

TEST_F(NowPlayingFeedTest, APollIsAnnouncedAndItsTrackAndArtworkGoOut) {
  auto cover = folder.write("cover.png", pngBytes(40));
  players.setPlayers({"Music"}, {playing("Song", 10, "file://" + cover.string())});

  refresh();  // starts the first read; nothing to show yet
  EXPECT_EQ(shown.track, std::nullopt);
  EXPECT_TRUE(feed->pollInFlight());
  // Waits for both, as the track and its artwork go out through separate announcements.
  ASSERT_TRUE(spinUntil([&] { return shown.track.has_value() && !arts.empty(); }));
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(shown.track->title, "Song");
  EXPECT_EQ(arts[0].first, trackKey(*shown.track));
  EXPECT_EQ(feed->art(), arts[0]);

  // Played on where it should be: the shown track stays, its artwork is not read again.
  clock.advance(3);
  // After 3 s the song should be at 13, and 13.5 is close enough to count as played on, so the
  // position stays 10. The new artwork address would show up as a pending request if it were
  // followed.
  players.setPlayers({"Music"}, {playing("Song", 13.5, "https://art.example/other")});
  refresh();
  ASSERT_TRUE(spinUntil([&] { return updates == 2; }));
  EXPECT_EQ(shown.track->position, 10);
  EXPECT_TRUE(http.pending().empty());

  // A new track with artwork on the image host: downloaded, shrunk and announced.
  clock.advance(2);
  players.setPlayers({"Music"}, {playing("Next", 0, "https://art.example/next")});
  refresh();
  ASSERT_TRUE(spinUntil([&] { return updates == 3; }));
  EXPECT_EQ(shown.track->title, "Next");
  ASSERT_EQ(http.pending().size(), 1u);
  platform::HttpReply reply;
  reply.status = 200;
  reply.body = pngBytes(600);
  // Nothing is downloaded until the test answers the request, so the track is already shown before
  // its artwork exists.
  ASSERT_TRUE(http.answer("https://art.example/next", reply));
  ASSERT_TRUE(spinUntil([&] { return arts.size() == 2; }));
  EXPECT_EQ(arts[1].first, trackKey(*shown.track));
  QImage shrunk;
  ASSERT_TRUE(shrunk.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(arts[1].second))));
  EXPECT_EQ(shrunk.width(), 300);
}

TEST_F(NowPlayingFeedTest, APlayersSignalBringsAReadOnlyWhileNeeded) {
  // Atomic, so the count holds even if the hook runs on another thread than the test's.
  std::atomic<int> reads = 0;
  players.setWhileReading([&] { ++reads; });
  players.setPlayers({"Music"}, {playing("Song", 0, std::nullopt)});
  feed->setNeeded(false);
  feed->start();
  refresh();
  players.changed.notify();
  // Gives anything the signal may have queued a chance to run, so that the zeros below mean
  // something.
  QCoreApplication::processEvents();
  EXPECT_FALSE(feed->pollInFlight());
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(shown.track, std::nullopt);

  // Needed: the signal alone brings a read, and its answer goes out.
  feed->setNeeded(true);
  players.changed.notify();
  ASSERT_TRUE(spinUntil([&] { return shown.track.has_value(); }));
  // The refresh that follows the answer starts no second read, since the clock has not moved.
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(shown.track->title, "Song");
}

}  // namespace
}  // namespace kestrune::services
