// The weather, calendar and to-do feeds over the fake location, HTTPS client and store.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "live/Permissions.h"
#include "model/Log.h"
#include "services/CalendarFeed.h"
#include "services/RememberedLocation.h"
#include "services/TodoFeed.h"
#include "services/WeatherFeed.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"
#include "tests/QtWait.h"
#include "tests/TestSupport.h"

using namespace kestrune;
using namespace kestrune::services;

namespace {

using kestrune::testing::spinUntil;

const char* kForecast = R"({"current":{"temperature_2m":3.5,"apparent_temperature":1,"weather_code":71,"uv_index":1},
  "daily":{"time":[0],"temperature_2m_max":[5],"temperature_2m_min":[-2],"precipitation_probability_max":[60]}})";

platform::ReminderFacts todo(const std::string& id, const std::string& title, bool repeats = false) {
  platform::ReminderFacts t;
  t.id = id;
  t.title = title;
  t.repeats = repeats;
  return t;
}

platform::HttpReply reply(int status, std::string body = {}) {
  platform::HttpReply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

struct WeatherFixture {
  WeatherFixture() {
    setLogSink([this](std::string_view line) { logs.emplace_back(line); });
    desktop.location.accessState = platform::LocationAccess::granted;
    desktop.location.position = platform::Position{48.1372, 11.5756};
    updatedFollowed = feed.updated.subscribe([this] { ++updates; });
  }
  ~WeatherFixture() { setLogSink(nullptr); }

  std::string url(std::size_t i = 0) const { return desktop.http.pending().at(i).url; }

  int argc = 0;
  QCoreApplication app{argc, nullptr};
  platform::FakeDesktop desktop;
  WeatherFeed feed{desktop.location, desktop.http, WeatherHosts{"forecast.test", "places.test"}};
  std::vector<std::string> logs;
  int updates = 0;
  platform::Subscription updatedFollowed;
};

}  // namespace

TEST(WeatherFeed, NamesTheRoundedPlaceOnceAndDelivers) {
  WeatherFixture f;
  f.feed.setActive(true);
  ASSERT_EQ(f.desktop.http.pending().size(), 1u);
  EXPECT_EQ(f.url(), "https://places.test/reverse?format=jsonv2&zoom=10&addressdetails=1&lat=48.14&lon=11.58");
  ASSERT_TRUE(f.desktop.http.answer(f.url(), reply(200, R"({"address":{"town":"Schwabing"}})")));
  ASSERT_EQ(f.desktop.http.pending().size(), 1u);
  EXPECT_EQ(f.url().rfind("https://forecast.test/v1/forecast?latitude=48.14&longitude=11.58&", 0), 0u) << f.url();
  ASSERT_TRUE(f.desktop.http.answer(f.url(), reply(200, kForecast)));
  ASSERT_TRUE(f.feed.current());
  EXPECT_EQ(f.feed.current()->city, "Schwabing");
  EXPECT_EQ(f.feed.current()->condition, "Flurries");
  EXPECT_EQ(f.feed.current()->icon, "snow");
  EXPECT_EQ(f.feed.current()->rain, 60);
  EXPECT_EQ(f.updates, 1);

  // The same rounded position is not looked up again; a failed look-up leaves the name
  // out and the weather is fetched all the same.
  f.desktop.location.position = platform::Position{48.1401, 11.5849};
  f.feed.refresh();
  ASSERT_EQ(f.desktop.http.pending().size(), 1u);
  EXPECT_NE(f.url().find("/v1/forecast?"), std::string::npos);
  f.desktop.http.answer(f.url(), reply(200, kForecast));
  f.desktop.location.position = platform::Position{52.52, 13.4051};
  f.feed.refresh();
  f.desktop.http.answer(f.url(), reply(503));
  EXPECT_NE(f.url().find("latitude=52.52&longitude=13.41"), std::string::npos) << f.url();
  f.desktop.http.answer(f.url(), reply(200, kForecast));
  EXPECT_EQ(f.feed.current()->city, std::nullopt);
  EXPECT_EQ(f.feed.placeLookups(), 2);
  EXPECT_TRUE(f.logs.empty());
}

TEST(WeatherFeed, FailuresKeepTheWeatherAndRetry) {
  WeatherFixture f;
  f.feed.setActive(true);
  f.desktop.http.answer(f.url(), reply(200, "{}"));
  f.desktop.http.answer(f.url(), reply(200, kForecast));
  ASSERT_TRUE(f.feed.current());
  const auto delivered = *f.feed.current();

  platform::HttpReply refused;
  refused.error = "the certificate is not trusted";
  struct Step {
    platform::HttpReply reply;
    double retry;
    int updates;
  } steps[] = {{reply(500), 60, 2}, {reply(302), 60, 2}, {refused, 60, 2}, {reply(200, "<html>"), 600, 2}};
  for (const auto& s : steps) {
    f.feed.refresh();
    f.desktop.http.answer(f.url(), s.reply);
    EXPECT_TRUE(f.feed.failed());
    EXPECT_EQ(f.feed.retryPending(), s.retry);
    EXPECT_EQ(f.updates, s.updates);  // only the first failure tells the owner
    EXPECT_EQ(f.feed.current(), delivered);
  }
  EXPECT_EQ(f.logs,
            (std::vector<std::string>{
                "weather failed: the service answered 500", "weather failed: the service answered 302",
                "weather failed: the certificate is not trusted", "weather failed: the forecast could not be read"}));
  // A delivery resets the count: the next failure retries after 60 s again.
  f.feed.refresh();
  f.desktop.http.answer(f.url(), reply(200, kForecast));
  EXPECT_FALSE(f.feed.failed());
  EXPECT_EQ(f.updates, 3);
  f.feed.refresh();
  f.desktop.http.answer(f.url(), reply(500));
  EXPECT_EQ(f.feed.retryPending(), 60);
  // Turned off, the retry goes and the weather stays.
  f.feed.setActive(false);
  EXPECT_EQ(f.feed.retryPending(), std::nullopt);
  EXPECT_TRUE(f.feed.current());
}

TEST(WeatherFeed, WithoutAPositionNothingIsAsked) {
  WeatherFixture f;
  f.desktop.location.position.reset();
  f.feed.setActive(true);
  EXPECT_TRUE(f.desktop.http.pending().empty());
  EXPECT_TRUE(f.feed.failed());
  EXPECT_EQ(f.logs, std::vector<std::string>{"location failed: no position could be had"});
  // A refused location is not asked at all.
  f.desktop.location.accessState = platform::LocationAccess::denied;
  f.feed.refresh();
  EXPECT_EQ(f.feed.failures(), 1);
}

TEST(WeatherFeed, WithoutTheLocationPermissionNothingIsAskedOrFailed) {
  for (auto access : {platform::LocationAccess::notAsked, platform::LocationAccess::denied}) {
    WeatherFixture f;
    f.desktop.location.accessState = access;
    f.feed.setActive(true);
    f.feed.refresh();
    EXPECT_TRUE(f.desktop.http.pending().empty());
    EXPECT_FALSE(f.feed.failed());
    EXPECT_EQ(f.feed.failures(), 0);
    EXPECT_EQ(f.feed.retryPending(), std::nullopt);
    EXPECT_TRUE(f.logs.empty());
    EXPECT_EQ(f.updates, 0);
    // Allowed through the permission row: the weather is asked for at once.
    f.desktop.location.accessState = platform::LocationAccess::granted;
    f.feed.locationAccessChanged();
    ASSERT_EQ(f.desktop.http.pending().size(), 1u);
    EXPECT_NE(f.url().find("places.test"), std::string::npos);
    EXPECT_EQ(f.updates, 1);
  }
}

// The desktop answers the location only when asked, on every start anew; its last
// answer is kept, so that the weather is asked for at start without a question, and a
// refusal found then is no failure.
TEST(WeatherFeed, TheLocationAnswerIsKeptAcrossStarts) {
  int argc = 0;
  QCoreApplication app{argc, nullptr};
  std::vector<std::string> logs;
  setLogSink([&](std::string_view line) { logs.emplace_back(line); });
  platform::MemorySettingsStore settings;
  struct Start {
    const char* what;
    std::optional<platform::LocationAccess> answer;  // the desktop's, when asked
    bool allowPressed;
    bool asksForWeather;
    std::optional<bool> stored;
    platform::LocationAccess access;
    bool failed;
  } starts[] = {
      {"first start: nothing is asked", platform::LocationAccess::granted, false, false, std::nullopt,
       platform::LocationAccess::notAsked, false},
      {"Allow pressed: the desktop allows", platform::LocationAccess::granted, true, true, true,
       platform::LocationAccess::granted, false},
      {"the next start asks for the weather at once", platform::LocationAccess::granted, false, true, true,
       platform::LocationAccess::granted, false},
      {"no position in time: a failure, and the stored answer stays", std::nullopt, false, false, true,
       platform::LocationAccess::granted, true},
      {"taken back in the desktop's settings: no failure", platform::LocationAccess::denied, false, false, false,
       platform::LocationAccess::denied, false},
      {"the start after it asks nothing", platform::LocationAccess::granted, false, false, false,
       platform::LocationAccess::denied, false},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.what);
    platform::FakeDesktop desktop;  // a new start: the desktop has said nothing yet
    desktop.location.answer = start.answer;
    desktop.location.position = platform::Position{48.1372, 11.5756};
    RememberedLocation location(desktop.location, settings);
    WeatherFeed feed{location, desktop.http, WeatherHosts{"forecast.test", "places.test"}};
    feed.setActive(true);
    if (start.allowPressed) {
      location.requestPosition([&feed](std::optional<platform::Position>) { feed.locationAccessChanged(); });
    }
    EXPECT_EQ(!desktop.http.pending().empty(), start.asksForWeather);
    EXPECT_EQ(settings.flag(Permissions::locationAllowedKey), start.stored);
    EXPECT_EQ(location.access(), start.access);
    EXPECT_EQ(feed.failed(), start.failed);
    EXPECT_EQ(feed.retryPending(), start.failed ? std::optional<double>(60) : std::nullopt);
  }
  setLogSink(nullptr);
  EXPECT_EQ(logs, std::vector<std::string>{"location failed: no position could be had"});
}

// Refused at the last start, then allowed in the desktop's settings while the program
// runs: the location service says so, the answer is stored and the weather asked for at
// once; refused there again, it is stored and nothing more is asked or failed.
TEST(WeatherFeed, AnAnswerChangedInTheDesktopsSettingsIsTakenAtOnce) {
  WeatherFixture f;
  platform::MemorySettingsStore settings;
  settings.set(Permissions::locationAllowedKey, false);
  f.desktop.location.accessState = platform::LocationAccess::notAsked;
  RememberedLocation location(f.desktop.location, settings);
  WeatherFeed feed{location, f.desktop.http, WeatherHosts{"forecast.test", "places.test"}};
  int updates = 0;
  const auto updatesFollowed = feed.updated.subscribe([&] { ++updates; });
  feed.setActive(true);
  EXPECT_EQ(location.access(), platform::LocationAccess::denied);
  EXPECT_TRUE(f.desktop.http.pending().empty());

  f.desktop.location.accessState = platform::LocationAccess::granted;
  f.desktop.location.accessChanged.notify();
  EXPECT_EQ(settings.flag(Permissions::locationAllowedKey), true);
  EXPECT_EQ(location.access(), platform::LocationAccess::granted);
  ASSERT_EQ(f.desktop.http.pending().size(), 1u);
  EXPECT_NE(f.url().find("places.test"), std::string::npos);
  EXPECT_EQ(updates, 1);

  ASSERT_TRUE(f.desktop.http.answer(f.url(), reply(200, R"({"address":{"town":"Schwabing"}})")));
  ASSERT_TRUE(f.desktop.http.answer(f.url(), reply(200, kForecast)));
  ASSERT_TRUE(feed.current());
  f.desktop.location.accessState = platform::LocationAccess::denied;
  f.desktop.location.accessChanged.notify();
  EXPECT_EQ(settings.flag(Permissions::locationAllowedKey), false);
  feed.refresh();
  EXPECT_TRUE(f.desktop.http.pending().empty());
  EXPECT_FALSE(feed.failed());
  EXPECT_TRUE(feed.current());
  EXPECT_TRUE(f.logs.empty());
}

TEST(CalendarAndTodoFeeds, FollowTheStoreWhileActive) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::FakeDesktop desktop;
  platform::FakeClock clock(1000, 0);
  desktop.calendar.setAccess(platform::CalendarAccess::granted);
  desktop.calendar.setEvents({{"Later", 5000, 6000, false, std::nullopt},
                              {"Now", 500, 1500, false, std::vector<double>{1, 0.5, 0}},
                              {std::nullopt, 0, 86400, true, std::nullopt}});
  const auto milk = todo("l/milk", "Milk");
  const auto plants = todo("l/plants", "Plants", true);
  desktop.calendar.setTodos({milk, plants});

  CalendarFeed calendar(desktop.calendar, clock);
  TodoFeed todos(desktop.calendar);
  int calendarUpdates = 0, todoUpdates = 0;
  const auto calendarFollowed = calendar.updated.subscribe([&] { ++calendarUpdates; });
  const auto todosFollowed = todos.updated.subscribe([&] { ++todoUpdates; });

  calendar.setActive(true);
  todos.setActive(true);
  ASSERT_TRUE(spinUntil([&] { return calendar.upcoming() && todos.items(); }));
  std::vector<std::string> titles;
  for (const auto& e : *calendar.upcoming()) titles.push_back(e.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Now", "Later", "Untitled"}));
  EXPECT_EQ((*calendar.upcoming())[0].color, "#FF7F00");
  ASSERT_EQ(todos.items()->size(), 1u);
  EXPECT_EQ((*todos.items())[0].title, "Milk");
  EXPECT_EQ(todos.total(), 1);
  EXPECT_EQ(calendarUpdates, 1);
  EXPECT_EQ(todoUpdates, 1);

  // A change the store reports is read; an unchanged list tells nobody.
  desktop.calendar.setTodos({milk, plants, todo("l/bread", "Bread")});
  desktop.calendar.changed.notify();
  ASSERT_TRUE(spinUntil([&] { return todos.total() == 2; }));
  EXPECT_EQ(todoUpdates, 2);

  // Access lost: both are cleared once.
  desktop.calendar.setAccess(platform::CalendarAccess::denied);
  desktop.calendar.changed.notify();
  ASSERT_TRUE(spinUntil([&] { return !calendar.upcoming() && !todos.items(); }));
  EXPECT_EQ(calendarUpdates, 2);
  EXPECT_EQ(todoUpdates, 3);
  EXPECT_EQ(todos.total(), 0);

  // Turned off, nothing is kept and nobody is told.
  desktop.calendar.setAccess(platform::CalendarAccess::granted);
  desktop.calendar.changed.notify();
  ASSERT_TRUE(spinUntil([&] { return calendar.upcoming() && todos.items(); }));
  calendar.setActive(false);
  todos.setActive(false);
  EXPECT_FALSE(calendar.upcoming());
  EXPECT_FALSE(todos.items());
  const int before = calendarUpdates + todoUpdates;
  desktop.calendar.changed.notify();
  QCoreApplication::processEvents();
  EXPECT_EQ(calendarUpdates + todoUpdates, before);
}

// Without the minute's re-read (no iPad looking) the feeds still read when turned on and
// on the store's signals; a change the store did not signal is read as soon as the re-read
// is turned on again.
TEST(CalendarAndTodoFeeds, ReadAgainAtOnceWhenPollingResumes) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::FakeDesktop desktop;
  platform::FakeClock clock(1000, 0);
  desktop.calendar.setAccess(platform::CalendarAccess::granted);
  desktop.calendar.setEvents({{"Now", 500, 1500, false, std::nullopt}});
  desktop.calendar.setTodos({todo("l/milk", "Milk")});
  CalendarFeed calendar(desktop.calendar, clock);
  TodoFeed todos(desktop.calendar);
  calendar.setPolling(false);
  todos.setPolling(false);
  calendar.setActive(true);
  todos.setActive(true);
  ASSERT_TRUE(spinUntil([&] { return calendar.upcoming() && todos.items(); }));

  desktop.calendar.setEvents({{"Now", 500, 1500, false, std::nullopt}, {"Later", 5000, 6000, false, std::nullopt}});
  desktop.calendar.setTodos({todo("l/milk", "Milk"), todo("l/bread", "Bread")});
  calendar.setPolling(true);
  todos.setPolling(true);
  ASSERT_TRUE(spinUntil([&] { return calendar.upcoming()->size() == 2 && todos.total() == 2; }));
}

// The minute's re-read moves the window along over the events of the last read, an hour
// more than the window, without asking the store; once that hour is used up it reads.
TEST(CalendarAndTodoFeeds, TheMinutesReReadMovesTheWindowOverTheLastRead) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::FakeDesktop desktop;
  platform::FakeClock clock(1000, 0);
  desktop.calendar.setAccess(platform::CalendarAccess::granted);
  const platform::CalendarEvent now{"Now", 500, 1500, false, std::nullopt};
  const platform::CalendarEvent tomorrow{"Tomorrow", 88000, 88700, false, std::nullopt};
  desktop.calendar.setEvents({now, tomorrow});
  CalendarFeed calendar(desktop.calendar, clock);
  calendar.setActive(true);
  ASSERT_TRUE(spinUntil([&] { return calendar.upcoming().has_value(); }));
  auto titles = [&] {
    std::vector<std::string> out;
    for (const auto& e : *calendar.upcoming()) out.push_back(e.title);
    return out;
  };
  EXPECT_EQ(titles(), std::vector<std::string>{"Now"});

  // Unreported, so only a read of the store finds it.
  desktop.calendar.setEvents({now, tomorrow, {"Unreported", 6000, 6100, false, std::nullopt}});
  struct Step {
    const char* what;
    double advance;
    std::vector<std::string> titles;
  } steps[] = {
      {"a minute on: nothing new", 60, {"Now"}},
      {"\"Now\" ended and \"Tomorrow\" came into the window, from the last read", 940, {"Tomorrow"}},
      {"the spare hour is used up: the store is read", 3000, {"Unreported", "Tomorrow"}},
  };
  for (const auto& step : steps) {
    clock.advance(step.advance);
    calendar.moveOn();
    ASSERT_TRUE(spinUntil([&] { return titles() == step.titles; })) << step.what;
  }
}

// Any program may put an event or a to-do of millions of characters into the calendar:
// what reaches the snapshot is cut where it is read.
TEST(CalendarAndTodoFeeds, HugeTitlesAreCutWhereTheyAreRead) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::FakeDesktop desktop;
  platform::FakeClock clock(1000, 0);
  const std::string huge(2'000'000, 'e');
  desktop.calendar.setAccess(platform::CalendarAccess::granted);
  desktop.calendar.setEvents({{huge, 500, 1500, false, std::nullopt}});
  desktop.calendar.setTodos({todo("l/huge", huge)});

  CalendarFeed calendar(desktop.calendar, clock);
  TodoFeed todos(desktop.calendar);
  calendar.setActive(true);
  todos.setActive(true);
  ASSERT_TRUE(spinUntil([&] { return calendar.upcoming() && todos.items(); }));
  ASSERT_EQ(calendar.upcoming()->size(), 1u);
  EXPECT_EQ((*calendar.upcoming())[0].title, std::string(200, 'e'));
  ASSERT_EQ(todos.items()->size(), 1u);
  EXPECT_EQ((*todos.items())[0].title, std::string(99, 'e') + "…");
}
