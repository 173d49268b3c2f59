// libecal first: GLib's headers use names that Qt defines as macros.
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "model/DesktopText.h"
#include "platform/linux/EdsCalendarStore.h"
#include "tests/TestSupport.h"
#include "tests/platform/QtApp.h"
#include "tests/platform/SourcesTestSupport.h"

using namespace kestrune::platform;
using kestrune::sourcestest::PrivateBusDaemon;
using kestrune::sourcestest::pumpUntil;

namespace {

using kestrune::test::app;

// Gives t in iCalendar's UTC form, so 0 becomes 19700101T000000Z. The trailing Z keeps the test's
// timed events independent of the machine's time zone.
std::string utc(std::time_t t) {
  char text[32];
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

// Tomorrow's date in local time as an iCalendar date, and its local midnight.
std::pair<std::string, double> tomorrow(std::time_t now, int days = 1) {
  std::tm tm{};
  localtime_r(&now, &tm);
  // The day may run past the end of the month: mktime turns January 32 into February 1 and writes
  // that back into tm. The date text is therefore formatted only after mktime has run.
  tm.tm_mday += days;
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  // Lets mktime work out whether summer time holds on the target day. Today's flag would put
  // midnight an hour off when the clocks change in between.
  tm.tm_isdst = -1;
  const auto midnight = std::mktime(&tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &tm);
  return {text, static_cast<double>(midnight)};
}

// One store of the private session's Evolution Data Server, as other programs see it.
class Eds {
 public:
  // A failed connection leaves registry null and drops the error, so a test has to check registry
  // before it calls open.
  Eds() {
    GError* error = nullptr;
    registry = e_source_registry_new_sync(nullptr, &error);
    g_clear_error(&error);
  }
  ~Eds() {
    // Either client may be null, since open returns null when a list is missing or cannot be
    // reached.
    for (auto* c : {calendar, tasks})
      if (c) g_object_unref(c);
    if (registry) g_object_unref(registry);
  }
  // Finds the list by uid, gives it a colour and connects to it. The caller owns the returned
  // client; the destructor releases those stored in calendar and tasks.
  ECalClient* open(const char* uid, ECalClientSourceType type, const char* extension, const char* color) {
    ESource* source = e_source_registry_ref_source(registry, uid);
    if (!source) return nullptr;
    e_source_selectable_set_color(E_SOURCE_SELECTABLE(e_source_get_extension(source, extension)), color);
    GError* error = nullptr;
    // Sends the colour to the registry service. Until then it is set only on this process's copy
    // of the source, where other clients of the service could not read it.
    e_source_write_sync(source, nullptr, &error);
    // The message is evaluated only when the check fails, so error is not dereferenced while it is
    // null.
    EXPECT_FALSE(error) << error->message;
    g_clear_error(&error);
    // Not waiting for the backend to call itself connected: local calendars work at once,
    // and without a network monitor that wait runs out its full time.
    EClient* client = e_cal_client_connect_sync(source, type, static_cast<guint32>(-1), nullptr, &error);
    g_clear_error(&error);
    // The client holds its own reference to the source, so the one taken above can go whether or
    // not the connection succeeded.
    g_object_unref(source);
    return client ? E_CAL_CLIENT(client) : nullptr;
  }
  // Adds one component to the list and waits for the service to answer. A text that does not parse
  // ends only this function, not the calling test, which then fails at its later lookups as well.
  static void create(ECalClient* client, const std::string& ics) {
    ICalComponent* component = i_cal_component_new_from_string(ics.c_str());
    ASSERT_TRUE(component) << ics;
    GError* error = nullptr;
    gchar* uid = nullptr;
    // The service hands back the uid in a newly allocated string. On failure it stays null, which
    // g_free accepts.
    EXPECT_TRUE(e_cal_client_create_object_sync(client, component, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error))
        << (error ? error->message : "");
    g_clear_error(&error);
    g_free(uid);
    g_object_unref(component);
  }

  ESourceRegistry* registry = nullptr;
  ECalClient* calendar = nullptr;
  ECalClient* tasks = nullptr;
};

// Points into the given vector, so the result is good only while that vector lives unchanged. An
// event without a title matches no text, and the first of several equal titles wins.
const CalendarEvent* findEvent(const std::vector<CalendarEvent>& events, const std::string& title) {
  auto it = std::find_if(events.begin(), events.end(), [&](const auto& e) { return e.title == title; });
  return it == events.end() ? nullptr : &*it;
}

const ReminderFacts* findTodo(const std::vector<ReminderFacts>& todos, const std::string& title) {
  auto it = std::find_if(todos.begin(), todos.end(), [&](const auto& t) { return t.title == title; });
  return it == todos.end() ? nullptr : &*it;
}

}  // namespace

TEST(EdsCalendarStore, ReadsColours) {
  struct Case {
    const char* text;
    std::optional<std::vector<double>> components;
  };
  // The digits are split evenly over three channels and each is scaled to 0..1: in "#ff8000" the
  // middle channel is 0x80, 128 / 255. One, two or four digits per channel are read here. Four
  // digits in total cannot be split in three, and colour names give nothing.
  for (const auto& c : std::vector<Case>{{"#ff8000", std::vector<double>{1.0, 128.0 / 255, 0.0}},
                                         {"#F00", std::vector<double>{1.0, 0.0, 0.0}},
                                         {"#ffff00000000", std::vector<double>{1.0, 0.0, 0.0}},
                                         {"#ff80", std::nullopt},
                                         {"red", std::nullopt},
                                         {"#gg0000", std::nullopt},
                                         {"", std::nullopt}})
    EXPECT_EQ(EdsCalendarStore::colorComponents(c.text), c.components) << c.text;
}

// Runs Evolution Data Server on a private session bus with a private home; the bus
// starts the registry and the calendar factory, which make the system calendar and task
// list.
TEST(EdsCalendarStore, ReadsEventsAndToDosAndCompletesOne) {
  // Qt opens its session bus once per process, with the address found at that moment. An
  // application made by an earlier test could already be tied to another bus.
  if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process of its own (run through ctest)";
  if (!std::filesystem::exists("/usr/libexec/evolution-source-registry"))
    GTEST_SKIP() << "Evolution Data Server is not installed";
  kestrune::testing::TempFolder dir;
  for (const auto& [name, sub] : std::vector<std::pair<const char*, const char*>>{{"HOME", "home"},
                                                                                  {"XDG_CONFIG_HOME", "config"},
                                                                                  {"XDG_DATA_HOME", "data"},
                                                                                  {"XDG_CACHE_HOME", "cache"},
                                                                                  {"XDG_RUNTIME_DIR", "run"}})
    ::setenv(name, dir.mkdir(sub).c_str(), 1);
  // A runtime directory has to be accessible to its owner alone, and programs may refuse or
  // complain about one that is not.
  std::filesystem::permissions(dir.path() / "run", std::filesystem::perms::owner_all);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  PrivateBusDaemon bus;  // started after the environment is set: the services it starts inherit it
  if (bus.address.empty()) GTEST_SKIP() << "dbus-daemon is not available";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
  // Comes after the bus address is set, because Qt reads it when the session bus is first used.
  app();

  {
    EdsCalendarStore store;
    int changes = 0;
    // Declared after changes, so it is destroyed before the counter that its callback refers to.
    const auto changedFollowed = store.changed.subscribe([&] { ++changes; });
    // Made and followed but not read: the bus starts no calendar service for it.
    EXPECT_FALSE(pumpUntil(
        [] {
          // Passing means waiting out the whole limit, as the name has to stay absent throughout.
          return QDBusConnection::sessionBus()
              .interface()
              ->isServiceRegistered("org.gnome.evolution.dataserver.Sources5")
              .value();
        },
        2000));
    EXPECT_EQ(store.access(), CalendarAccess::granted);

    Eds eds;
    ASSERT_TRUE(eds.registry);
    // The two lists get different colours, so a colour read back below shows which list it came
    // from.
    eds.calendar = eds.open("system-calendar", E_CAL_CLIENT_SOURCE_TYPE_EVENTS, E_SOURCE_EXTENSION_CALENDAR, "#ff8000");
    eds.tasks = eds.open("system-task-list", E_CAL_CLIENT_SOURCE_TYPE_TASKS, E_SOURCE_EXTENSION_TASK_LIST, "#336699");
    ASSERT_TRUE(eds.calendar && eds.tasks);

    // Every time below is derived from this one reading in whole seconds, so the results can be
    // compared exactly as doubles.
    const std::time_t now = std::time(nullptr);
    const auto [tomorrowDate, tomorrowMidnight] = tomorrow(now);
    const auto [dayAfterDate, dayAfterMidnight] = tomorrow(now, 2);
    Eds::create(eds.calendar, "BEGIN:VEVENT\nUID:dentist\nSUMMARY:Dentist\nDTSTART:" + utc(now + 7200) +
                                  "\nDTEND:" + utc(now + 10800) + "\nEND:VEVENT");
    // The end date of an all-day event is exclusive: a holiday that lasts tomorrow only ends on
    // the day after.
    Eds::create(eds.calendar, "BEGIN:VEVENT\nUID:holiday\nSUMMARY:Holiday\nDTSTART;VALUE=DATE:" + tomorrowDate +
                                  "\nDTEND;VALUE=DATE:" + dayAfterDate + "\nEND:VEVENT");
    // Three starts, one, two and three hours from now, each lasting 900 seconds.
    Eds::create(eds.calendar, "BEGIN:VEVENT\nUID:standup\nSUMMARY:Standup\nDTSTART:" + utc(now + 3600) +
                                  "\nDTEND:" + utc(now + 4500) + "\nRRULE:FREQ=HOURLY;COUNT=3\nEND:VEVENT");
    // Lies beyond the 48-hour window read first, but inside the one from day four to day six read
    // later.
    Eds::create(eds.calendar, "BEGIN:VEVENT\nUID:later\nSUMMARY:Later\nDTSTART:" + utc(now + 5 * 86400) +
                                  "\nDTEND:" + utc(now + 5 * 86400 + 600) + "\nEND:VEVENT");
    // Ended an hour before the window begins, so it must not be returned.
    Eds::create(eds.calendar, "BEGIN:VEVENT\nUID:over\nSUMMARY:Over\nDTSTART:" + utc(now - 7200) +
                                  "\nDTEND:" + utc(now - 3600) + "\nEND:VEVENT");

    const auto events = store.events(static_cast<double>(now), static_cast<double>(now + 48 * 3600));
    const auto* dentist = findEvent(events, "Dentist");
    ASSERT_TRUE(dentist);
    EXPECT_EQ(dentist->start, static_cast<double>(now + 7200));
    EXPECT_EQ(dentist->end, static_cast<double>(now + 10800));
    EXPECT_FALSE(dentist->allDay);
    EXPECT_EQ(dentist->color, (std::vector<double>{1.0, 128.0 / 255, 0.0}));
    const auto* holiday = findEvent(events, "Holiday");
    ASSERT_TRUE(holiday);
    EXPECT_TRUE(holiday->allDay);
    // Dates without a time are read as local midnights, not as UTC ones.
    EXPECT_EQ(holiday->start, tomorrowMidnight);
    EXPECT_EQ(holiday->end, dayAfterMidnight);
    // The repeating event is expanded into its three occurrences.
    std::vector<double> standups;
    for (const auto& e : events)
      if (e.title == "Standup") standups.push_back(e.start);
    // The order in which occurrences are returned is not part of what is checked.
    std::sort(standups.begin(), standups.end());
    EXPECT_EQ(standups, (std::vector<double>{double(now + 3600), double(now + 7200), double(now + 10800)}));
    EXPECT_FALSE(findEvent(events, "Later"));
    EXPECT_FALSE(findEvent(events, "Over"));
    // Finds Later once the window covers it, so its absence above came from the window and not
    // from a failed insert.
    EXPECT_TRUE(store.events(double(now + 4 * 86400), double(now + 6 * 86400)).size() == 1);

    // A long title repeated every minute: each occurrence keeps only the title's cut, so
    // a day of them never holds the whole title once per occurrence.
    const std::string longTitle(64 * 1024, 'x');
    // The last of the 1000 starts is 60 + 999 * 60 = 60000 seconds from now, under 17 hours, so
    // the 25-hour window below holds them all.
    Eds::create(eds.calendar, "BEGIN:VEVENT\nUID:often\nSUMMARY:" + longTitle + "\nDTSTART:" + utc(now + 60) +
                                  "\nDTEND:" + utc(now + 90) + "\nRRULE:FREQ=MINUTELY;COUNT=1000\nEND:VEVENT");
    std::size_t often = 0, cut = 0;
    for (const auto& e : store.events(static_cast<double>(now), static_cast<double>(now + 25 * 3600))) {
      // Picks the occurrences by first letter, since the full title is not expected back. The
      // other titles in this calendar begin with a capital.
      if (!e.title || e.title->front() != 'x') continue;
      ++often;
      cut += *e.title == kestrune::cutDesktopText(longTitle);
    }
    EXPECT_EQ(often, 1000u);
    // Every occurrence must carry exactly the cut title; one kept whole or cut elsewhere would
    // leave this count behind.
    EXPECT_EQ(cut, often);

    // The due date has no time of day, so it should come back as local midnight with dueHasTime
    // false.
    Eds::create(eds.tasks, "BEGIN:VTODO\nUID:milk\nSUMMARY:Buy milk\nSTATUS:NEEDS-ACTION\nPRIORITY:1\nCREATED:" +
                               utc(now - 600) + "\nDUE;VALUE=DATE:" + tomorrowDate + "\nEND:VTODO");
    // Has neither status nor priority: it must still count as open, with priority 0.
    Eds::create(eds.tasks, "BEGIN:VTODO\nUID:call\nSUMMARY:Call the bank\nDUE:" + utc(now + 3600) + "\nEND:VTODO");
    Eds::create(eds.tasks, "BEGIN:VTODO\nUID:plants\nSUMMARY:Water plants\nDUE:" + utc(now + 600) +
                               "\nRRULE:FREQ=DAILY\nEND:VTODO");
    Eds::create(eds.tasks,
                "BEGIN:VTODO\nUID:done\nSUMMARY:Done already\nSTATUS:COMPLETED\nPERCENT-COMPLETE:100\nEND:VTODO");
    // Neither title nor due date: such a to-do is still listed, with both left empty.
    Eds::create(eds.tasks, "BEGIN:VTODO\nUID:nodue\nEND:VTODO");

    auto todos = store.openTodos();
    // Five were made and the completed one is left out.
    EXPECT_EQ(todos.size(), 4u);
    const auto* milk = findTodo(todos, "Buy milk");
    ASSERT_TRUE(milk);
    EXPECT_EQ(milk->due, tomorrowMidnight);
    EXPECT_FALSE(milk->dueHasTime);
    EXPECT_EQ(milk->priority, 1);
    EXPECT_EQ(milk->created, double(now - 600));
    EXPECT_FALSE(milk->repeats);
    EXPECT_EQ(milk->listColor, (std::vector<double>{0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0}));
    const auto* call = findTodo(todos, "Call the bank");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->due, double(now + 3600));
    EXPECT_TRUE(call->dueHasTime);
    EXPECT_EQ(call->priority, 0);
    ASSERT_TRUE(findTodo(todos, "Water plants"));
    EXPECT_TRUE(findTodo(todos, "Water plants")->repeats);
    EXPECT_FALSE(findTodo(todos, "Done already"));
    const auto untitled = std::find_if(todos.begin(), todos.end(), [](const auto& t) { return !t.title; });
    // Stops the test here if none was found, because the next line dereferences the iterator.
    ASSERT_NE(untitled, todos.end());
    EXPECT_FALSE(untitled->due);

    // Completing marks it done in the store, once; unknown ids change nothing.
    const std::string milkId = milk->id;
    // An empty result means no error. The second call finds the to-do already completed and must
    // not report that as a failure.
    EXPECT_EQ(store.completeTodo(milkId), std::nullopt);
    EXPECT_EQ(store.completeTodo(milkId), std::nullopt);
    // A valid id is the list's uid, a slash and the to-do's uid. These are an empty id, a bare
    // slash, an unknown to-do in a known list, an unknown list, and a to-do's uid without its
    // list.
    for (const char* id : {"", "/", "system-task-list/no-such", "no-such-list/milk", "milk"})
      EXPECT_EQ(store.completeTodo(id), std::nullopt) << id;
    // Replaces the vector that milk and call point into, so neither may be used from here on; the
    // id was copied beforehand for this reason.
    todos = store.openTodos();
    EXPECT_EQ(todos.size(), 3u);
    EXPECT_FALSE(findTodo(todos, "Buy milk"));
    ICalComponent* stored = nullptr;
    // Reads through the test's own client, so this checks what the service holds rather than what
    // the store reports.
    ASSERT_TRUE(e_cal_client_get_object_sync(eds.tasks, "milk", nullptr, &stored, nullptr, nullptr));
    // Takes over stored, which is why only done is released below.
    ECalComponent* done = e_cal_component_new_from_icalcomponent(stored);
    EXPECT_EQ(e_cal_component_get_status(done), I_CAL_STATUS_COMPLETED);
    EXPECT_EQ(e_cal_component_get_percent_complete(done), 100);
    ICalTime* completed = e_cal_component_get_completed(done);
    ASSERT_TRUE(completed);
    // The completion time is taken while the store handles the call, so two minutes of slack allow
    // for a slow machine.
    EXPECT_NEAR(static_cast<double>(i_cal_time_as_timet(completed)), static_cast<double>(std::time(nullptr)), 120);
    g_object_unref(completed);
    g_object_unref(done);

    // Changes made by another program are reported. (The views open in the background,
    // so the change is repeated until one is seen.)
    bool seen = false;
    // At most 15 rounds of two seconds, ending with the first change reported.
    for (int i = 0; i < 15 && !seen; ++i) {
      const int before = changes;
      // Each round needs a new uid, because the service refuses to create a second object under an
      // existing one.
      Eds::create(eds.tasks, "BEGIN:VTODO\nUID:touch-" + std::to_string(i) + "\nSUMMARY:Touch\nEND:VTODO");
      seen = pumpUntil([&] { return changes > before; }, 2000);
    }
    EXPECT_TRUE(seen);
  }
  // Runs after the block above has closed, so the store and the clients are gone before the
  // programs on the bus are stopped.
  bus.stopPeers();
}

// The bus address names a socket that does not exist, so no connection can be made. Reads then
// give empty lists instead of failing.
TEST(EdsCalendarStore, WithoutTheStoreAccessIsDenied) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process of its own (run through ctest)";
  kestrune::testing::TempFolder dir;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir.path() / "no-bus").string()).c_str(), 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  app();
  EdsCalendarStore store;
  EXPECT_EQ(store.access(), CalendarAccess::denied);
  // The range runs from 1970 far into the future, so the result is not empty merely because the
  // window is narrow.
  EXPECT_TRUE(store.events(0, 1e10).empty());
  EXPECT_TRUE(store.openTodos().empty());
  // Here an error is expected, unlike for an unknown id in a reachable store, which gives none.
  EXPECT_TRUE(store.completeTodo("system-task-list/x").has_value());
  // The condition is never met, so this just runs the event loop for a while, giving late
  // callbacks a chance to arrive while the store still exists.
  pumpUntil([] { return false; }, 200);
}
