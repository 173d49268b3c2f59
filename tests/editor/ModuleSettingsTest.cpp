/*
 * Checks the edits behind the inspector as functions that take a layout and return a changed one,
 * or refuse with a message. Each case runs its edit on a newly built deck; `outcomeOf` yields
 * either the text `describe` makes of the result or the refusal, and that one string is compared.
 * Several edits take a row index along with the list it refers to, so both must come from the same
 * choices. The tests at the end cover those choice lists, their selected rows and the parsing of
 * typed focus minutes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "editor/core/InspectorChoices.h"
#include "editor/core/ModuleSettings.h"
#include "model/DeckQueries.h"
#include "tests/editor/EditFixtures.h"

using namespace kestrune;
using namespace kestrune::editor;
using namespace kestrune::editor::testing;

namespace {

// Fills in type and value and leaves the remaining three optional members empty, which is enough
// for every action here but the macro, whose steps `setMacroSteps` adds.
Action plain(const std::string& type, const std::string& value) {
  return Action{type, value, std::nullopt, std::nullopt, std::nullopt};
}

// Places a key in the top row at column `x`. The state is taken as given, not worked out from the
// action: "dark" carries none, although setting the darkmode action through an edit does give it
// one.
Module keyWith(const std::string& id, std::int64_t x, std::optional<std::string> title, Action action,
               std::optional<std::string> state = std::nullopt) {
  Module m = placedModule(id, "key", x, 0);
  m.title = std::move(title);
  m.action = std::move(action);
  m.state = std::move(state);
  return m;
}

// One page of every module the settings touch.
Layout settingsDeck() {
  Module water = placedModule("water", "water", 0, 1, 2, 1);
  Module timer = placedModule("timer", "timer", 0, 2, 2, 2);
  Module clock = placedModule("clock", "clock", 2, 2, 2, 1);
  Module ai = placedModule("ai", "ai", 4, 2, 2, 2);
  Module folder = placedModule("folder", "folder", 6, 2);
  // Page and title are the same text on purpose of the "FolderPage" case: after the page changes
  // to "Third" the title must still read "Other", so a folder is not renamed along with its
  // target.
  folder.page = "Other";
  folder.title = "Other";
  Module hinted = keyWith("hinted", 5, "Mine", plain("app", "Safari"));
  // The one key with a hint. `configureKey` must keep it when no hint is passed and replace it
  // when one is.
  hinted.hint = "old hint";
  // The titles decide what an action edit may rename. "bare" has none, and "Mic" and "Shortcut"
  // are replaced like placeholders by the system and hotkey edits respectively. "Dark Mode" is
  // replaced because it equals the previous action's label, while "My key" matches nothing and
  // stays. Keep "bare" second on the page, since one case reaches it by position.
  return deckOf({page("Main", {keyWith("mic", 0, "Mic", plain("system", "micmute"), "mic"),
                               keyWith("bare", 1, std::nullopt, plain("app", "Finder")),
                               keyWith("shortcut", 2, "Shortcut", plain("hotkey", "cmd+space")),
                               keyWith("custom", 3, "My key", plain("system", "sleep")),
                               keyWith("dark", 4, "Dark Mode", plain("system", "darkmode")), hinted, water, timer,
                               clock, ai, folder}),
                 page("Other"), page("Third")});
}

// The JSON of one module after the edit, or the refusal.
struct SettingCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits, as
  // GoogleTest requires.
  std::string name;
  // The module that is described afterwards. It need not be the one edited: "StaleId" edits
  // "gone", which is on no page, and names "mic" here.
  std::string id;
  std::function<Layout(const Layout&)> edit;
  // Either the remaining JSON of the module or the exact refusal text. The keys must stand in the
  // order `dump` writes them, which is alphabetical in these cases, or an equal object would still
  // fail.
  std::string expected;
};

class ModuleSettingTest : public ::testing::TestWithParam<SettingCase> {};

// Looks the module up again by id in the edited layout, so the comparison sees what was really
// stored and not a copy made before the edit.
TEST_P(ModuleSettingTest, SetsOrRefuses) {
  const auto& c = GetParam();
  auto describe = [&](const Layout& result) -> std::string {
    auto m = findModule(c.id, result.pages);
    if (!m) return "missing";
    Json j = m->toJson();
    // Identity, type, position and size are dropped, leaving just the settings. An expected "{}"
    // therefore means that no setting is stored, which is how the cases for default values show
    // that a field was removed.
    for (const char* cell : {"id", "type", "x", "y", "w", "h"}) j.erase(cell);
    return j.dump();
  };
  EXPECT_EQ(outcomeOf(settingsDeck(), c.edit, describe), c.expected);
}

// Two rows, value first and title second. Index 1 stores "Europe/Paris", index 0 clears the zone,
// and index 2 is the first one past the end.
const std::vector<std::pair<std::optional<std::string>, std::string>> zones{{std::nullopt, "None"},
                                                                            {"Europe/Paris", "Paris"}};
// Row 0 is the empty value, so choosing it removes the agent. "codex" is row 2, and 3 is refused.
const std::vector<std::optional<std::string>> agents{std::nullopt, "claude", "codex"};
// Must match the values of `timerStartChoices()`, which a test below compares with this list.
// Otherwise index 2 in the "StartDeck" case would no longer stand for the inspector's third row.
const std::vector<std::optional<std::string>> starts{std::nullopt, "focus", "deck"};
const char* const notOnList = "That choice is not on the list.";

// Cases for removal set a value first and clear it in a second, nested edit, so "{}" proves a
// removal and not merely that nothing was ever stored. An index past the list is refused for
// icons, zones, intervals, presets, agents and folder pages, but not for seconds, where 7 simply
// turns them off. Limits are tried just past the edge, as with 13 macro steps against a maximum of
// 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleSettingTest,
    ::testing::Values(
        SettingCase{"EmptyTitleRemoves", "mic", [](auto& d) { return setTitle(d, "mic", ""); },
                    R"({"action":{"type":"system","value":"micmute"},"state":"mic"})"},
        SettingCase{"BlankTitleKept", "mic", [](auto& d) { return setTitle(d, "mic", "  "); },
                    R"({"action":{"type":"system","value":"micmute"},"state":"mic","title":"  "})"},
        SettingCase{"HintSet", "bare", [](auto& d) { return setHint(d, "bare", " small "); },
                    R"({"action":{"type":"app","value":"Finder"},"hint":" small "})"},
        SettingCase{"IconZeroRemoves", "bare", [](auto& d) { return setIcon(setIcon(d, "bare", 5), "bare", 0); },
                    R"({"action":{"type":"app","value":"Finder"}})"},
        SettingCase{"IconOneIsMic", "bare", [](auto& d) { return setIcon(d, "bare", 1); },
                    R"({"action":{"type":"app","value":"Finder"},"icon":"mic"})"},
        SettingCase{"IconLast", "bare", [](auto& d) { return setIcon(d, "bare", 32); },
                    R"({"action":{"type":"app","value":"Finder"},"icon":"displayoff"})"},
        SettingCase{"IconPastList", "bare", [](auto& d) { return setIcon(d, "bare", 33); }, notOnList},
        SettingCase{"SecondsShown", "clock", [](auto& d) { return setSeconds(d, "clock", 1); }, R"({"seconds":true})"},
        SettingCase{"SecondsOtherIndexRemoves", "clock",
                    [](auto& d) { return setSeconds(setSeconds(d, "clock", 1), "clock", 7); }, "{}"},
        SettingCase{"ZoneSet", "clock", [](auto& d) { return setZone(d, "clock", 1, zones); },
                    R"({"zone":"Europe/Paris"})"},
        SettingCase{"ZoneNoneRemoves", "clock",
                    [](auto& d) { return setZone(setZone(d, "clock", 1, zones), "clock", 0, zones); }, "{}"},
        SettingCase{"ZonePastList", "clock", [](auto& d) { return setZone(d, "clock", 2, zones); }, notOnList},
        SettingCase{"EveryFirst", "water", [](auto& d) { return setEvery(d, "water", 0); }, R"({"every":30})"},
        SettingCase{"EverySixtyRemoves", "water", [](auto& d) { return setEvery(setEvery(d, "water", 0), "water", 2); },
                    "{}"},
        SettingCase{"EveryPastList", "water", [](auto& d) { return setEvery(d, "water", 5); }, notOnList},
        SettingCase{"FocusPresetDefaultRemoves", "timer",
                    [](auto& d) { return setFocusPreset(setFocusLength(d, "timer", 40), "timer", 1); }, "{}"},
        SettingCase{"FocusPresetLast", "timer", [](auto& d) { return setFocusPreset(d, "timer", 4); },
                    R"({"length":90})"},
        SettingCase{"FocusPresetPastList", "timer", [](auto& d) { return setFocusPreset(d, "timer", 5); }, notOnList},
        SettingCase{"FocusLengthStored", "timer", [](auto& d) { return setFocusLength(d, "timer", 40); },
                    R"({"length":40})"},
        SettingCase{"FocusLengthDefaultRemoves", "timer",
                    [](auto& d) { return setFocusLength(setFocusLength(d, "timer", 40), "timer", 25); }, "{}"},
        SettingCase{"StartDeck", "timer", [](auto& d) { return setStart(d, "timer", 2, starts); },
                    R"({"start":"deck"})"},
        SettingCase{"AgentCodex", "ai", [](auto& d) { return setAgent(d, "ai", 2, agents); }, R"({"agent":"codex"})"},
        SettingCase{"AgentNoneRemoves", "ai",
                    [](auto& d) { return setAgent(setAgent(d, "ai", 2, agents), "ai", 0, agents); }, "{}"},
        SettingCase{"AgentPastList", "ai", [](auto& d) { return setAgent(d, "ai", 3, agents); }, notOnList},
        SettingCase{"FolderPage", "folder",
                    [](auto& d) {
                      // The index counts within the list passed here, not within the deck's pages.
                      // 1 is "Third" in this list, while page 1 of the deck is "Other".
                      return setFolderPage(d, "folder", 1, {"Other", "Third"});
                    },
                    R"({"page":"Third","title":"Other"})"},
        SettingCase{"FolderPagePastList", "folder",
                    [](auto& d) {
                      // Two names are offered, so 2 is the first index out of range and the edit
                      // must refuse.
                      return setFolderPage(d, "folder", 2, {"Other", "Third"});
                    },
                    notOnList},
        SettingCase{"OptionTheTypeCannotCarry", "water", [](auto& d) { return setSeconds(d, "water", 1); },
                    "“water” on page “Main” can't show seconds"},
        SettingCase{"NewActionReplacesState", "mic",
                    [](auto& d) { return setAction(d, "mic", plain("media", "mute")); },
                    R"({"action":{"type":"media","value":"mute"},"state":"outputMute","title":"Mic"})"},
        SettingCase{"ActionWithoutLightDropsState", "mic",
                    [](auto& d) { return setAction(d, "mic", plain("app", "Notes")); },
                    R"({"action":{"type":"app","value":"Notes"},"title":"Mic"})"},
        SettingCase{"SameActionLeavesState", "bare",
                    [](auto& d) {
                      // The edit receives a const layout, so the unusual state is planted in a
                      // copy.
                      Layout odd = d;
                      // Position 1 on the first page is "bare". An app action normally leaves a
                      // key without a state, as "ActionWithoutLightDropsState" shows, so "mic" can
                      // survive only if setting an equal action skips working the state out again.
                      odd.pages[0].modules[1].state = "mic";  // a light the check would not give
                      return setAction(odd, "bare", plain("app", "Finder"));
                    },
                    R"({"action":{"type":"app","value":"Finder"},"state":"mic"})"},
        SettingCase{"NoActionRefused", "mic", [](auto& d) { return setAction(d, "mic", std::nullopt); },
                    "A key needs an action."},
        SettingCase{"BadShortcutRefused", "mic",
                    [](auto& d) { return setPlainAction(d, "mic", "hotkey", "cmd+bogus"); },
                    "“cmd+bogus” isn't a shortcut Kestrune understands. Try cmd+shift+4."},
        SettingCase{"PlainActionLeavesWidgets", "water", [](auto& d) { return setPlainAction(d, "water", "app", "X"); },
                    "{}"},
        SettingCase{"SystemOnMicTitle", "mic",
                    [](auto& d) { return setSystemAction(d, "mic", "Dark Mode", "darkmode", "Mute Microphone"); },
                    R"({"action":{"type":"system","value":"darkmode"},"state":"darkmode","title":"Dark Mode"})"},
        SettingCase{"SystemOnUntitled", "bare",
                    [](auto& d) { return setSystemAction(d, "bare", "Sleep Mac", "sleep", std::nullopt); },
                    R"({"action":{"type":"system","value":"sleep"},"title":"Sleep Mac"})"},
        SettingCase{"SystemFollowsPreviousLabel", "dark",
                    [](auto& d) { return setSystemAction(d, "dark", "Sleep Mac", "sleep", "Dark Mode"); },
                    R"({"action":{"type":"system","value":"sleep"},"title":"Sleep Mac"})"},
        SettingCase{"SystemKeepsOwnTitle", "custom",
                    [](auto& d) { return setSystemAction(d, "custom", "Dark Mode", "darkmode", "Sleep Mac"); },
                    R"({"action":{"type":"system","value":"darkmode"},"state":"darkmode","title":"My key"})"},
        SettingCase{"HotkeyRetitlesShortcut", "shortcut",
                    [](auto& d) { return setHotkey(d, "shortcut", "cmd+shift+4", "Selection"); },
                    R"({"action":{"type":"hotkey","value":"cmd+shift+4"},"title":"Selection"})"},
        SettingCase{"HotkeyRetitlesUntitled", "bare",
                    [](auto& d) { return setHotkey(d, "bare", "cmd+shift+4", "Selection"); },
                    R"({"action":{"type":"hotkey","value":"cmd+shift+4"},"title":"Selection"})"},
        SettingCase{"HotkeyKeepsOtherTitle", "custom",
                    [](auto& d) { return setHotkey(d, "custom", "cmd+shift+4", "Selection"); },
                    R"({"action":{"type":"hotkey","value":"cmd+shift+4"},"title":"My key"})"},
        SettingCase{"HotkeyWithoutTitle", "shortcut",
                    [](auto& d) { return setHotkey(d, "shortcut", "cmd+c", std::nullopt); },
                    R"({"action":{"type":"hotkey","value":"cmd+c"},"title":"Shortcut"})"},
        SettingCase{"TypedHotkeyTrimmed", "bare",
                    [](auto& d) { return setTypedHotkey(d, "bare", " \t cmd+shift+4\t "); },
                    R"({"action":{"type":"hotkey","value":"cmd+shift+4"}})"},
        SettingCase{"TypedNonsense", "bare", [](auto& d) { return setTypedHotkey(d, "bare", " nonsense "); },
                    "“nonsense” isn't a shortcut Kestrune understands. Try cmd+shift+4."},
        SettingCase{
            "MacroSteps", "bare",
            [](auto& d) { return setMacroSteps(d, "bare", {plain("app", "Zoom"), plain("volume", "40")}); },
            R"({"action":{"steps":[{"type":"app","value":"Zoom"},{"type":"volume","value":"40"}],"type":"macro","value":""}})"},
        SettingCase{"TooManyMacroSteps", "bare",
                    [](auto& d) { return setMacroSteps(d, "bare", std::vector<Action>(13, plain("volume", "10"))); },
                    "A macro can have at most 12 steps."},
        SettingCase{
            "ConfigureKeepsHint", "hinted",
            [](auto& d) { return configureKey(d, "hinted", plain("url", "https://example.com"), "Web", std::nullopt); },
            R"({"action":{"type":"url","value":"https://example.com"},"hint":"old hint","title":"Web"})"},
        SettingCase{"ConfigureSetsHint", "hinted",
                    [](auto& d) { return configureKey(d, "hinted", plain("media", "mute"), "Mute", "F10"); },
                    R"({"action":{"type":"media","value":"mute"},"hint":"F10","state":"outputMute","title":"Mute"})"},
        SettingCase{"StaleId", "mic", [](auto& d) { return setTitle(d, "gone", "x"); },
                    "That module is no longer on the deck."}),
    [](const auto& info) { return info.param.name; });

TEST(InspectorChoices, ListsAndTheirSelectedRows) {
  // "Automatic" at row 0 plus 32 icons. This is why the cases above treat index 32 as the last
  // icon and 33 as past the list.
  EXPECT_EQ(iconChoiceTitles().size(), 33u);
  EXPECT_EQ(iconChoiceTitles().front(), "Automatic");
  EXPECT_EQ(iconChoiceIndex(std::string("mic")), 1u);
  // A name that is not in the list selects row 0, "Automatic", so an unknown stored icon still
  // gives a valid row.
  EXPECT_EQ(iconChoiceIndex(std::string("nope")), 0u);
  std::vector<std::string> water;
  // Below an hour the title counts minutes; from 60 on it counts hours, with a fraction where
  // needed, so 90 becomes "1.5 h".
  for (int m : {30, 45, 60, 90, 120}) water.push_back(waterIntervalTitle(m));
  EXPECT_EQ(water, (std::vector<std::string>{"30 min", "45 min", "1 h", "1.5 h", "2 h"}));
  // An unset interval counts as 60 minutes, the third of the five rows, hence index 2.
  EXPECT_EQ(waterIntervalIndex(std::nullopt), 2u);
  EXPECT_EQ(focusLengthTitles(20),
            (std::vector<std::string>{"15 min", "25 min", "45 min", "60 min", "90 min", "20 min", "Custom…"}));
  // Five presets and "Custom…" make six rows. The list above has seven because 20 is not a preset
  // and gets its own row.
  EXPECT_EQ(focusLengthTitles(std::nullopt).size(), 6u);
  EXPECT_EQ(textChoiceIndex(agentChoiceRows(), std::string("codex")), 2u);
  EXPECT_EQ(textChoiceIndex(timerStartChoices(), std::nullopt), 0u);
  // Ties the `starts` list used by the edit cases to the real choices, in values and in order.
  EXPECT_EQ(textChoiceValues(timerStartChoices()), starts);
  // This zone is not among the offered ones, so it is appended as the last row. Without a current
  // zone the list is therefore exactly one row shorter.
  auto zonesFor = zoneChoiceRows(std::string("America/Argentina/Ushuaia"));
  EXPECT_EQ(zonesFor.front().title, "None");
  EXPECT_EQ(zonesFor.back().value, "America/Argentina/Ushuaia");
  EXPECT_EQ(zoneChoiceRows(std::nullopt).size(), zonesFor.size() - 1);
}

TEST(InspectorChoices, CustomFocusMinutes) {
  struct Row {
    const char* text;
    // Empty means the text is refused.
    std::optional<std::int64_t> minutes;
  };
  // Both ends of the range, 1 and 180, are accepted, and blanks or tabs around the number are
  // ignored. The whole remaining text has to be a number, so "12x" and "2.5" fail instead of being
  // cut to 12 and 2. One leading plus is allowed, but "+-3" is not read as a signed number after
  // it.
  for (const auto& r : std::vector<Row>{{"+30", 30},
                                        {" \t45 ", 45},
                                        {"1", 1},
                                        {"180", 180},
                                        {"0", {}},
                                        {"181", {}},
                                        {"2.5", {}},
                                        {"", {}},
                                        {"-5", {}},
                                        {"12x", {}},
                                        {"+-3", {}}})
    EXPECT_EQ(parseFocusMinutes(r.text), r.minutes) << r.text;
  // The inspector test expects the same sentence when a custom length is refused, so the wording
  // and the limits in it have to change in both places.
  EXPECT_EQ(focusLengthRangeMessage(), "Focus length must be a whole number of minutes from 1 to 180.");
}

}  // namespace
