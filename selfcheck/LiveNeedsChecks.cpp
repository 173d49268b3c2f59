// What decks ask of the live state and of the system's permissions.
#include "live/LiveNeeds.h"
#include "live/Permissions.h"
#include "model/StarterDeck.h"
#include "platform/linux/JsonSettingsStore.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {
namespace {

using Permissions::Row;

// Modules stand in row 0; x is there so that two of them can share a page without overlapping, as
// the calendar at column 2 does beside the two-wide weather.
Module moduleAt(const char* id, const char* type, std::int64_t w, std::int64_t h, std::int64_t x = 0,
                std::optional<Action> action = std::nullopt) {
  Module m = placedModule(id, type, x, 0, w, h);
  m.action = std::move(action);
  return m;
}

// The value defaults to a filler, since for these checks the type of an action decides which
// permission it needs.
Action keyAction(const char* type, const char* value = "x") {
  Action a;
  a.type = type;
  a.value = value;
  return a;
}

std::vector<Page> onePage(std::vector<Module> modules) { return {Page{"A", std::move(modules), std::nullopt}}; }

// Asks for one page without favorites. The players flag stands in for whether music players are
// installed, so the result does not depend on the machine running the check.
std::vector<Row> permissionsNeededFor(std::vector<Module> modules, bool players) {
  return Permissions::neededAssuming(onePage(std::move(modules)), std::nullopt, players);
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(183, liveNeedsChecks) {
  const auto statsPage = onePage({moduleAt("s", "stats", 2, 1)});
  const auto weatherPage = onePage({moduleAt("w", "weather", 2, 1), moduleAt("c", "calendar", 2, 1, 2)});

  check(LiveNeeds(starterDeck().pages).audio);
  LiveNeeds stats(statsPage);
  // A need is set only by a module that uses it: a lone stats widget must leave the other readers
  // off.
  check(stats.stats && !stats.audio && !stats.nowPlaying && !stats.displays && !stats.weather && !stats.calendar);
  check(!LiveNeeds().calendar);
  check(LiveNeeds(weatherPage).weather);
  check(LiveNeeds(weatherPage).calendar);

  // The macro itself has an empty value, and its single step is a media action. The accessibility
  // row expected below must therefore come from looking inside the steps.
  Action macro = keyAction("macro", "");
  macro.steps = std::vector<Action>{keyAction("media")};
  check(permissionsNeededFor({moduleAt("c", "clock", 2, 1)}, true).empty());
  expectEqual(permissionsNeededFor({moduleAt("k", "key", 1, 1, 0, keyAction("hotkey"))}, true),
              std::vector<Row>{Row::accessibility});
  expectEqual(permissionsNeededFor({moduleAt("k", "key", 1, 1, 0, keyAction("media"))}, true),
              std::vector<Row>{Row::accessibility});
  // An action on a key is not enough to ask for a permission: opening an app needs none, unlike
  // the hotkey and media keys above.
  check(permissionsNeededFor({moduleAt("k", "key", 1, 1, 0, keyAction("app"))}, true).empty());
  expectEqual(permissionsNeededFor({moduleAt("k", "key", 1, 1, 0, macro)}, true), std::vector<Row>{Row::accessibility});
  expectEqual(permissionsNeededFor({moduleAt("m", "messages", 1, 1)}, true), std::vector<Row>{Row::accessibility});
  // The page holds weather before calendar, yet the calendar row comes first, so the rows do not
  // follow the order of the modules.
  expectEqual(Permissions::neededAssuming(weatherPage, std::nullopt, true),
              (std::vector<Row>{Row::calendar, Row::location}));
  expectEqual(permissionsNeededFor({moduleAt("t", "todo", 2, 2)}, true), std::vector<Row>{Row::reminders});
  expectEqual(permissionsNeededFor({moduleAt("n", "nowplaying", 2, 1)}, true),
              (std::vector<Row>{Row::music, Row::spotify}));
  // The same widget as just above; without players there is nobody to ask permission for, so both
  // player rows disappear.
  check(permissionsNeededFor({moduleAt("n", "nowplaying", 2, 1)}, false).empty());

  // Whether a player is installed does not change the first row of the starter deck.
  auto starterRows = Permissions::needed(starterDeck().pages, starterDeck().favorites, [](Row) { return false; });
  // Checked before front(), which is undefined on an empty vector.
  check(!starterRows.empty());
  check(starterRows.front() == Row::accessibility);

  // A settings file of its own in a temporary folder: never the user's settings.
  const auto folder = makeTempFolder("kestrune-settings-");
  // The folder is captured by copy, so the cleanup does not depend on the local variable still
  // being alive. The error_code overload keeps a failed removal from throwing.
  atEnd([folder] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  platform::JsonSettingsStore settings(folder / "settings.json");
  // Built on the settings store, so it is declared after it and destroyed before it.
  Permissions::Book book(settings);
  auto rows = book.permRows({Row::location}, Permissions::Facts{});
  check(!rows.empty());
  expectEqual(rows.front().id, std::string("location"));
  expectEqual(rows.front().title, std::string("Location"));
}

}  // namespace kestrune::selfcheck
