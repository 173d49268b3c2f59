/*
 * Checks what a set of pages asks of the system: which live data sources have to run, and which
 * permission rows the user has to see. Both are worked out from module types, key states and
 * actions. The permission states then combine facts about the system with answers kept in a
 * settings store, which two books share here to act as two launches of the program.
 */
#include <gtest/gtest.h>

#include "live/LiveNeeds.h"
#include "live/Permissions.h"
#include "testing/MemorySettingsStore.h"

using namespace kestrune;
using Permissions::Row;
using Permissions::State;

namespace {

// The id is joined from type, state and action type, so "key" with "mic" becomes "keymic". It has
// to be built before state and action are moved from.
Module mod(const std::string& type, std::optional<std::string> state = std::nullopt,
           std::optional<Action> action = std::nullopt) {
  Module m;
  m.id = type + state.value_or("") + (action ? action->type : "");
  m.type = type;
  m.state = std::move(state);
  m.action = std::move(action);
  return m;
}

// steps is set only when there are some, so a plain action keeps its default value there.
Action act(const std::string& type, std::vector<Action> steps = {}) {
  Action a;
  a.type = type;
  a.value = "x";
  if (!steps.empty()) a.steps = std::move(steps);
  return a;
}

// The name takes the number of pages made so far, so pages are called P0, P1 and so on.
std::vector<Page> pages(std::vector<std::vector<Module>> lists) {
  std::vector<Page> out;
  for (auto& modules : lists) out.push_back(Page{"P" + std::to_string(out.size()), std::move(modules), std::nullopt});
  return out;
}

}  // namespace

TEST(LiveNeeds, FromPages) {
  LiveNeeds empty(std::vector<Page>{});
  EXPECT_FALSE(empty.audio || empty.stats || empty.nowPlaying || empty.displays || empty.todos || empty.weather ||
               empty.calendar);
  EXPECT_TRUE(empty.states.empty() && empty.badges.empty());

  // Default needs are not the needs of an empty page list: without any pages given, audio, stats,
  // now playing and displays are on, while an empty list turns everything off.
  LiveNeeds defaults;
  EXPECT_TRUE(defaults.audio && defaults.stats && defaults.nowPlaying && defaults.displays);
  EXPECT_FALSE(defaults.calendar || defaults.weather || defaults.todos);

  // A microphone key needs audio but does not add its name to the states to watch.
  LiveNeeds mic(pages({{mod("key", "mic")}}));
  EXPECT_TRUE(mic.audio);
  EXPECT_TRUE(mic.states.empty());

  // Needs are gathered over all pages. Only some key states are kept by name: the two outputs and
  // keepawake are, outputMute and other are not. Mail and messages are collected as badges.
  LiveNeeds many(pages({{mod("key", "output:a"), mod("mail"), mod("stats"), mod("key", "keepawake")},
                        {mod("key", "output:b"), mod("messages"), mod("display"), mod("key", "outputMute"),
                         mod("key", "other"), mod("todo"), mod("calendar"), mod("weather"), mod("nowplaying")}}));
  EXPECT_EQ(many.states, (std::set<std::string>{"output:a", "output:b", "keepawake"}));
  EXPECT_EQ(many.badges, (std::set<std::string>{"mail", "messages"}));
  EXPECT_TRUE(many.audio && many.stats && many.displays && many.todos && many.calendar && many.weather &&
              many.nowPlaying);
  EXPECT_EQ(LiveNeeds(pages({{mod("volume")}})).audio, true);
  EXPECT_EQ(LiveNeeds(pages({{mod("displays")}})).displays, true);
}

// Rows come out in one fixed order without duplicates, whatever the order of the modules. A macro
// needs what its steps need: a media step asks for accessibility, while app and url steps ask for
// nothing.
TEST(Permissions, Needed) {
  using Rows = std::vector<Row>;
  struct Case {
    const char* name;
    std::vector<Module> modules;
    bool players;
    Rows rows;
  };
  const Case cases[] = {
      {"clock", {mod("clock")}, true, {}},
      {"hotkey key", {mod("key", {}, act("hotkey"))}, true, {Row::accessibility}},
      {"media key", {mod("key", {}, act("media"))}, true, {Row::accessibility}},
      {"menu key", {mod("key", {}, act("menu"))}, true, {Row::accessibility}},
      {"app key", {mod("key", {}, act("app"))}, true, {}},
      {"url key", {mod("key", {}, act("url"))}, true, {}},
      {"macro with a media step",
       {mod("key", {}, act("macro", {act("app"), act("media")}))},
       true,
       {Row::accessibility}},
      {"macro of quiet steps",
       {mod("key", {}, act("macro", {act("app"), act("url"), act("shortcut"), act("sound"), act("volume")}))},
       true,
       {}},
      {"messages badge", {mod("messages")}, true, {Row::accessibility}},
      {"shortcuts widget", {mod("shortcuts")}, true, {Row::accessibility}},
      {"weather and calendar", {mod("weather"), mod("calendar")}, true, {Row::calendar, Row::location}},
      {"to-do", {mod("todo")}, true, {Row::reminders}},
      {"now playing", {mod("nowplaying")}, true, {Row::music, Row::spotify}},
      {"now playing, no players", {mod("nowplaying")}, false, {}},
      {"everything, any order",
       {mod("nowplaying"), mod("weather"), mod("todo"), mod("calendar"), mod("shortcuts")},
       true,
       {Row::accessibility, Row::calendar, Row::reminders, Row::location, Row::music, Row::spotify}},
  };
  // The last argument says whether the players are assumed to be installed; when false, a now
  // playing widget asks for neither Music nor Spotify.
  for (const auto& c : cases)
    EXPECT_EQ(Permissions::neededAssuming(pages({c.modules}), std::nullopt, c.players), c.rows) << c.name;

  // Favorites add only the key permission.
  std::vector<Module> favorites{mod("key", {}, act("menu")), mod("weather"), mod("todo"), mod("nowplaying")};
  // The weather, to-do and now playing favorites add no rows; only the menu key does.
  EXPECT_EQ(Permissions::neededAssuming(pages({{}}), favorites, true), Rows{Row::accessibility});
  // Only Music installed.
  EXPECT_EQ(Permissions::needed(pages({{mod("nowplaying")}}), std::nullopt, [](Row r) { return r == Row::music; }),
            Rows{Row::music});

  EXPECT_EQ(Permissions::rowFromRaw("music"), Row::music);
  // Raw names are matched with their case, so a capital letter makes the name unknown.
  EXPECT_EQ(Permissions::rowFromRaw("Music"), std::nullopt);
  EXPECT_EQ(Permissions::allRows().size(), 6u);
}

TEST(Permissions, StatesAndRows) {
  platform::MemorySettingsStore settings;
  Permissions::Book book(settings);
  Permissions::Facts facts;

  // The system fact only says trusted or not. The stored asked flag separates a user who was never
  // asked from one who refused, and a trusted fact wins over both.
  EXPECT_EQ(book.state(Row::accessibility, facts), State::notAsked);
  settings.set(Permissions::askedAccessibilityKey, true);
  EXPECT_EQ(book.state(Row::accessibility, facts), State::denied);
  facts.accessibilityTrusted = true;
  EXPECT_EQ(book.state(Row::accessibility, facts), State::granted);

  // For calendar, reminders and location only 3 counts as granted and 0 as not asked; each other
  // status tried here is a denial.
  const std::pair<int, State> statuses[] = {
      {0, State::notAsked}, {3, State::granted}, {4, State::denied}, {2, State::denied}, {1, State::denied}};
  for (const auto& [status, state] : statuses) {
    facts.calendarStatus = facts.remindersStatus = facts.locationStatus = status;
    for (Row row : {Row::calendar, Row::reminders, Row::location}) EXPECT_EQ(book.state(row, facts), state) << status;
  }

  // Players: the last check of this process, else the stored answer.
  EXPECT_EQ(book.state(Row::music, facts), State::notAsked);
  // Storing does two things: this book remembers the check, and a yes or no is written to the
  // settings as a flag for later launches.
  book.storeAutomation({{Row::music, Permissions::automationRefused}, {Row::spotify, Permissions::automationAllowed}});
  EXPECT_EQ(book.state(Row::music, facts), State::denied);
  EXPECT_EQ(settings.flag("automation.music"), false);
  EXPECT_EQ(settings.flag("automation.spotify"), true);

  Permissions::Book nextLaunch(settings);  // the answers outlive the process
  EXPECT_EQ(nextLaunch.state(Row::music, facts), State::denied);
  // A player that is not running says nothing about permission, so the granted answer from the
  // earlier book must survive.
  nextLaunch.storeAutomation({{Row::spotify, Permissions::automationNoProcess}});
  EXPECT_EQ(nextLaunch.state(Row::spotify, facts), State::granted);  // -600 keeps the stored answer
  // Not asked is an answer of its own: it removes the stored flag instead of writing false.
  nextLaunch.storeAutomation({{Row::music, Permissions::automationNotAsked}});
  EXPECT_EQ(nextLaunch.state(Row::music, facts), State::notAsked);
  EXPECT_FALSE(settings.has("automation.music"));
  settings.set("automation.music", "yes");  // not a flag
  EXPECT_EQ(nextLaunch.state(Row::music, facts), State::notAsked);

  EXPECT_TRUE(book.permRows({}, facts).empty());
  EXPECT_EQ(book.permRows({Row::accessibility}, facts), (std::vector<PermRow>{{"accessibility", "Keys", true}}));
  // The loop above left this status at 1, a denial, so it has to be set to 3 for the row to show
  // as granted.
  facts.locationStatus = 3;
  // Spotify is granted through the check this book stored earlier, and the rows keep the order in
  // which they were asked for.
  EXPECT_EQ(book.permRows({Row::location, Row::spotify}, facts),
            (std::vector<PermRow>{{"location", "Location", true}, {"spotify", "Spotify", true}}));

  // The predicate filters the rows: with only Music accepted just that row is checked again, and
  // with none accepted there is nothing to do.
  EXPECT_EQ(Permissions::rowsToRecheck(Permissions::allRows(), [](Row r) { return r == Row::music; }),
            std::vector<Row>{Row::music});
  EXPECT_TRUE(Permissions::rowsToRecheck(Permissions::allRows(), [](Row) { return false; }).empty());
}
