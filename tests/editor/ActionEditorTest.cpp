// The key's action editor: the kind pop-up and the title rule, the rows of each kind and
// what they commit, the system choices with sound outputs, the menu path as typed, and
// the "Common shortcuts" pull-down with "Type it instead…".
#include <gtest/gtest.h>

#include <QCompleter>
#include <QThread>

#include "model/StarterDeck.h"
#include "tests/TestSupport.h"
#include "tests/editor/EditFixtures.h"
#include "tests/editor/InspectorHarness.h"

using namespace kestrune;
using namespace kestrune::editor::testing;
using kestrune::testing::InspectorHarness;

namespace {

// An empty title leaves whatever placedModule set. Each key lands at column 0, row 0, so a test
// with several keys on a page must move them apart itself.
Module keyWith(const std::string& id, const std::string& title, std::optional<Action> action) {
  Module m = placedModule(id, "key", 0, 0);
  if (!title.empty()) m.title = title;
  m.action = std::move(action);
  return m;
}

// Leaves the other three fields unset, so menu paths and macro steps are added afterwards. Tests
// compare whole actions with this result, which also shows that no stray path or steps were
// stored.
Action act(const std::string& type, const std::string& value) {
  return Action{type, value, std::nullopt, std::nullopt, std::nullopt};
}

// A deck with a single page, for tests where the neighbours of the key do not matter.
Layout oneKey(Module key) { return deckOf({page("Main", {std::move(key)})}); }

}  // namespace

// Each kind's rows after "Action" (labels as shown; notes and buttons by text).
TEST(ActionEditor, EachKindShowsItsRows) {
  struct Case {
    Action action;
    std::vector<std::string> labels;  // after the header's "Key" and the four key rows
    std::vector<std::string> buttons;
  };
  Action menu = act("menu", "Safari");
  menu.path = std::vector<std::string>{"File", "New Tab"};
  Action macro = act("macro", "");
  // An empty list, not an unset one: a macro that has steps, but none so far. The expected rows
  // then hold "No steps yet".
  macro.steps = std::vector<Action>{};
  const Case cases[] = {
      {act("app", "Notes"), {"Action", "App"}, {}},
      {act("url", "https://example.org"), {"Action", "Address"}, {}},
      {act("media", "next"), {"Action", "Key"}, {}},
      {act("shortcut", "Focus"), {"Action", "Shortcut"}, {}},
      {act("system", "darkmode"), {"Action", "Does"}, {}},
      {menu, {"Action", "App", "Menu path"}, {}},
      {macro, {"Action", "No steps yet", "Steps"}, {"Edit Steps…", "Test Run"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action.type);
    // A new harness for each case, so no row or selection carries over from the kind before.
    InspectorHarness h(oneKey(keyWith("k", "K", c.action)), "k");
    // The rows in front of the action are the same for every kind. The whole list is compared, so
    // an extra, missing or reordered label fails too.
    std::vector<std::string> expected{"Key", "Title", "Size", "×", "Hint", "Icon"};
    expected.insert(expected.end(), c.labels.begin(), c.labels.end());
    EXPECT_EQ(h.labelTexts(), expected);
    // Only presence is checked here: a button beyond those listed would not fail the case.
    for (const auto& b : c.buttons) EXPECT_NE(h.button(b), nullptr) << b;
  }
}

TEST(ActionEditor, RowsShowTheActionAndCommitWhatIsChosenOrTyped) {
  Action menu = act("menu", "Safari");
  menu.path = std::vector<std::string>{"File", "New Tab"};
  std::vector<Module> keys{keyWith("app", "A", act("app", "Notes")),
                           keyWith("url", "U", act("url", "https://a.example")),
                           keyWith("media", "M", act("media", "next")), keyWith("sc", "S", act("shortcut", "Focus")),
                           keyWith("menu", "Menu", menu)};
  // keyWith puts all five keys in the same cell; this spreads them over columns 0 to 4 in list
  // order.
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i].x = static_cast<std::int64_t>(i);
  InspectorHarness h(deckOf({page("Main", keys)}), "app");
  EXPECT_EQ(InspectorHarness::items(h.popup("App")), h.apps);
  EXPECT_EQ(h.popup("App")->currentText(), "Notes");
  // The harness picks an entry as a user would, and the module is then read back from the deck, so
  // the check covers the commit and not just the widget.
  h.choose("App", "Terminal");
  EXPECT_EQ(h.module("app").action, act("app", "Terminal"));

  h.select("url");
  EXPECT_EQ(h.field("Address")->text(), "https://a.example");
  EXPECT_EQ(h.field("Address")->placeholderText(), "https://…");
  h.type("Address", "https://b.example");
  EXPECT_EQ(h.module("url").action, act("url", "https://b.example"));
  // A refused value leaves the stored address as it was and adds one message to the context's
  // errors. The list is compared whole, so the accepted edit before it must have added none.
  h.type("Address", "ftp://c.example");  // refused by the action check: unchanged
  EXPECT_EQ(h.module("url").action, act("url", "https://b.example"));
  EXPECT_EQ(h.context.errors, (std::vector<std::string>{"Use a web address that starts with http:// or https://"}));

  h.select("media");
  EXPECT_EQ(h.popup("Key")->currentText(), "Next");
  h.choose("Key", "Play / Pause");
  EXPECT_EQ(h.module("media").action, act("media", "playpause"));

  h.select("sc");
  EXPECT_EQ(h.field("Shortcut")->placeholderText(), "Name in the Shortcuts app");
  h.type("Shortcut", "Morning");
  EXPECT_EQ(h.module("sc").action, act("shortcut", "Morning"));

  h.select("menu");
  EXPECT_EQ(h.field("Menu path")->text(), "File > New Tab");
  EXPECT_EQ(h.field("Menu path")->placeholderText(), "File > New Tab");
  // Two blanks after the sign still give the same two names, since blanks around each part are
  // dropped.
  h.type("Menu path", "File >  New Tab");
  EXPECT_EQ(h.module("menu").action->path, (std::vector<std::string>{"File", "New Tab"}));
  // Split at ">" this gives " View ", a part with a leading tab, and " Show All ". Trimming leaves
  // "View", "Tabs" and "Show All"; the blank inside the last name stays, because menu names may
  // hold several words.
  h.type("Menu path", " View >\tTabs > Show All ");
  EXPECT_EQ(h.module("menu").action->path, (std::vector<std::string>{"View", "Tabs", "Show All"}));
  // Choosing another application changes the value alone. The path typed above must survive,
  // though it was entered for Safari.
  h.choose("App", "Notes");
  EXPECT_EQ(h.module("menu").action->value, "Notes");
  EXPECT_EQ(h.module("menu").action->path, (std::vector<std::string>{"View", "Tabs", "Show All"}));
}

TEST(ActionEditor, AKeyWithoutActionShowsOpenAppAndSavesNothingUntilChosen) {
  InspectorHarness h(oneKey(keyWith("k", "K", std::nullopt)), "k");
  h.apps = {"Notes", "Safari"};  // Finder not installed: put first
  // The harness has already built its rows by now, so the changed list of applications shows up
  // only after a rebuild.
  h.inspector->rebuild();
  h.settle();
  EXPECT_EQ(h.popup("Action")->currentText(), "Open app");
  EXPECT_EQ(InspectorHarness::items(h.popup("App")), (std::vector<std::string>{"Finder", "Notes", "Safari"}));
  EXPECT_EQ(h.popup("App")->currentText(), "Finder");
  // This kind is already on display, so choosing it is no change: nothing is committed and the key
  // still has no action.
  h.choose("Action", "Open app");
  EXPECT_EQ(h.context.commits, 0);
  EXPECT_FALSE(h.module("k").action);
  // Finder is also on display already, but here the choice does count. The stored action is still
  // unset, so picking the shown application is what first writes one.
  h.choose("App", "Finder");
  EXPECT_EQ(h.module("k").action, act("app", "Finder"));
}

// A kind change replaces the whole action with the kind's default and keeps the title.
TEST(ActionEditor, SwitchingTheKindSetsItsDefaultActionAndKeepsTheTitle) {
  struct Case {
    const char* kind;
    Action expected;
  };
  // The defaults for a menu item and a macro need more than a type and a value, so they are built
  // in steps before the table.
  Action menu = act("menu", "Safari");
  menu.path = std::vector<std::string>{"File", "New Tab"};
  Action macro = act("macro", "");
  macro.steps = std::vector<Action>{};
  const Case cases[] = {
      {"Menu item", menu},
      {"Open website", act("url", "https://example.com")},
      {"Media key", act("media", "playpause")},
      {"Run Shortcut", act("shortcut", "My Shortcut")},
      {"System", act("system", "micmute")},
      {"Macro (several steps)", macro},
      {"Open app", act("app", "Finder")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Every case starts again from the starter deck, where this key holds a keyboard shortcut.
    // Each switch is therefore a real change of kind, and the result cannot depend on the case
    // before.
    InspectorHarness h(starterDeck(), "capture");
    h.choose("Action", c.kind);
    EXPECT_EQ(h.module("capture").action, c.expected);
    // The title must stay even though the action behind it is replaced, unlike a choice within the
    // System kind, which may retitle the key.
    EXPECT_EQ(h.module("capture").title, "Capture");
    EXPECT_EQ(h.popup("Action")->currentText().toStdString(), c.kind);
  }
  // The counterpart: choosing the kind the key already has commits nothing, so its own shortcut is
  // not replaced by a default.
  InspectorHarness same(starterDeck(), "capture");
  same.choose("Action", "Keyboard shortcut");
  EXPECT_EQ(same.context.commits, 0);
}

TEST(ActionEditor, SystemChoiceRetitlesAMicKeyOrOneTitledLikeThePreviousChoice) {
  // The title follows the choice in a chain. "Mic" gives way to "Dark Mode"; that title now equals
  // the label of the previous choice, so "Sleep Mac" may replace it, and the output's label after
  // that. A title of the user's own breaks the chain.
  InspectorHarness h(oneKey(keyWith("k", "Mic", act("system", "micmute"))), "k");
  auto labels = InspectorHarness::items(h.popup("Does"));
  // Sound outputs come after the fixed choices, so the harness's output is the last entry.
  EXPECT_EQ(labels.back(), "Output: USB Speakers");
  h.choose("Does", "Dark Mode");
  EXPECT_EQ(h.module("k").action, act("system", "darkmode"));
  EXPECT_EQ(h.module("k").title, "Dark Mode");
  h.choose("Does", "Sleep Mac");
  EXPECT_EQ(h.module("k").title, "Sleep Mac");
  h.choose("Does", "Sleep Mac");  // the same value: nothing saved
  // Three choices so far but two commits, as the repeated one changed nothing.
  EXPECT_EQ(h.context.commits, 2);
  h.choose("Does", "Output: USB Speakers");
  // The entry shows the output's readable name, while the action stores "output:" and its
  // identifier.
  EXPECT_EQ(h.module("k").action, act("system", "output:alsa_output.usb"));
  EXPECT_EQ(h.module("k").title, "Output: USB Speakers");

  // "Night" is neither "Mic" nor the label of the choice before, so it counts as the user's own
  // title and stays.
  InspectorHarness own(oneKey(keyWith("k", "Night", act("system", "micmute"))), "k");
  own.choose("Does", "Dark Mode");
  EXPECT_EQ(own.module("k").title, "Night");
}

TEST(ActionEditor, SystemValueOffTheListShowsItselfOrANotConnectedOutput) {
  // No output with this identifier is on the list. The pop-up gets an extra entry at the end for
  // it, so the key does not appear to be set to some other choice.
  InspectorHarness gone(oneKey(keyWith("k", "Out", act("system", "output:hdmi"))), "k");
  EXPECT_EQ(gone.popup("Does")->currentText(), "Output: (not connected)");
  EXPECT_EQ(InspectorHarness::items(gone.popup("Does")).back(), "Output: (not connected)");
  // A value that is neither a fixed choice nor an output is shown as stored, so the user can see
  // what the deck holds.
  InspectorHarness unknown(oneKey(keyWith("k", "Odd", act("system", "warp"))), "k");
  EXPECT_EQ(unknown.popup("Does")->currentText(), "warp");
}

TEST(ActionEditor, MacroButtonsReachTheWindowsSheets) {
  Action macro = act("macro", "");
  macro.steps = std::vector<Action>{act("app", "Notes")};
  InspectorHarness h(oneKey(keyWith("m", "Macro", macro)), "m");
  h.inspector->setMacroStatusText("Step 1 of 1…");
  EXPECT_NE(h.label("Step 1 of 1…"), nullptr);
  // The inspector only passes the request on: the harness notes the key's id for each button, and
  // the two lists below show that each click reached its own callback once.
  h.button("Edit Steps…")->click();
  h.button("Test Run")->click();
  EXPECT_EQ(h.editedSteps, (std::vector<std::string>{"m"}));
  EXPECT_EQ(h.testRuns, (std::vector<std::string>{"m"}));
  // Rebuilding replaces the rows, so the status text must be kept outside them for the label to
  // come back.
  h.inspector->rebuild();  // a later status line shows the last text
  h.settle();
  EXPECT_NE(h.label("Step 1 of 1…"), nullptr);
}

TEST(CommonShortcuts, ListsTheGroupsAndSetsTheShortcutWithTheTitleRule) {
  // Two keys with the same shortcut but different titles, to show both sides of the title rule:
  // "Shortcut" may be replaced, "Mine" may not.
  InspectorHarness h(deckOf({page("Main", {keyWith("new", "Shortcut", act("hotkey", "cmd+space")),
                                           [] {
                                             Module m = keyWith("mine", "Mine", act("hotkey", "cmd+space"));
                                             m.x = 1;
                                             return m;
                                           }()})}),
                     "new");
  // The cast gives nullptr for another kind of button, so both the button and its menu are
  // asserted before the entries are read.
  auto* pullDown = qobject_cast<QPushButton*>(h.button("Common shortcuts"));
  ASSERT_TRUE(pullDown && pullDown->menu());
  std::vector<std::string> entries;
  // Separators turn into a dash, so the borders between groups are part of the comparison.
  for (QAction* a : pullDown->menu()->actions()) entries.push_back(a->isSeparator() ? "—" : a->text().toStdString());
  EXPECT_EQ(entries, (std::vector<std::string>{"Mac",
                                               "Spotlight   ⌘ Space",
                                               "Mission Control   ⌃↑",
                                               "App Exposé   ⌃↓",
                                               "Previous Space   ⌃←",
                                               "Next Space   ⌃→",
                                               "Lock Screen   ⌃⌘Q",
                                               "Force Quit   ⌥⌘⎋",
                                               "—",
                                               "Screenshots",
                                               "Whole Screen   ⇧⌘3",
                                               "Selection   ⇧⌘4",
                                               "Screenshot Tools   ⇧⌘5",
                                               "—",
                                               "In apps",
                                               "Copy   ⌘C",
                                               "Paste   ⌘V",
                                               "Undo   ⌘Z",
                                               "New Tab   ⌘T",
                                               "Close Window   ⌘W",
                                               "—",
                                               "Type it instead…"}));
  EXPECT_FALSE(pullDown->menu()->actions().front()->isEnabled());  // group headers are not choices

  // An entry is picked by its full text, key symbols included. The key gets just the name as its
  // title, and the symbols ⇧⌘4 correspond to the stored cmd+shift+4.
  h.pick("Common shortcuts", "Selection   ⇧⌘4");
  EXPECT_EQ(h.module("new").action, act("hotkey", "cmd+shift+4"));
  EXPECT_EQ(h.module("new").title, "Selection");
  h.select("mine");
  h.pick("Common shortcuts", "Copy   ⌘C");
  EXPECT_EQ(h.module("mine").action, act("hotkey", "cmd+c"));
  EXPECT_EQ(h.module("mine").title, "Mine");
}

TEST(CommonShortcuts, TypeItInsteadStoresGoodTextTrimmedAndRefusesBadText) {
  struct Case {
    // An unset answer means the prompt was cancelled, which differs from an empty text: both leave
    // the shortcut alone, but only the empty text is reported as an error.
    std::optional<std::string> answer;
    std::string stored;
    bool refused;
  };
  // Blanks at the ends go, so "  cmd+shift+3" with its trailing tab is stored as "cmd+shift+3".
  // Letter case is kept: "CTRL+Up" is stored as typed. In the other three cases cmd+shift+4, the
  // key's shortcut in the starter deck, stays.
  const Case cases[] = {
      {"  cmd+shift+3\t", "cmd+shift+3", false}, {"CTRL+Up", "CTRL+Up", false},
      {"cmd+bogus", "cmd+shift+4", true},        {"", "cmd+shift+4", true},
      {std::nullopt, "cmd+shift+4", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(cancel)"));
    InspectorHarness h(starterDeck(), "capture");
    // The answer must be queued before the entry is picked, because the prompt is opened, and
    // answered, during that pick.
    h.prompt.answers.push_back(c.answer);
    h.pick("Common shortcuts", "Type it instead…");
    ASSERT_EQ(h.prompt.asked.size(), 1u);
    EXPECT_EQ(h.prompt.asked[0].title, "Keyboard shortcut");
    EXPECT_EQ(h.prompt.asked[0].placeholder, "cmd+shift+4");
    EXPECT_EQ(h.prompt.asked[0].value, "cmd+shift+4");
    EXPECT_EQ(h.module("capture").action->value, c.stored);
    EXPECT_EQ(h.context.errors.size(), c.refused ? 1u : 0u);
  }
}

// A running application's menu commands are offered while typing the path.
TEST(ActionEditor, MenuPathOffersTheRunningAppsMenuCommands) {
  Action menu = act("menu", "Safari");
  menu.path = std::vector<std::string>{"File", "New Tab"};
  // Nothing is selected yet: the running application and its menu entries are put in place first,
  // so that they are there when the key's rows are built.
  InspectorHarness h(oneKey(keyWith("k", "Tab", menu)));
  platform::RunningApp safari;
  safari.localizedName = safari.name = "Safari";
  safari.bundleId = "safari";
  h.workspace.running = {safari};
  h.menuReader.setEntries("Safari",
                          {MenuEntry{{"File", "New Tab"}, "⌘T"}, MenuEntry{{"View", "Show All Tabs"}, std::nullopt}});
  h.select("k");
  QLineEdit* path = h.field("Menu path");
  ASSERT_NE(path, nullptr);
  // The completer arrives some time after the rows, so events are processed until it is set. The
  // limit counts passes, not milliseconds: with at least 5 ms each, 2000 passes would take 10
  // seconds or more. A pass that finds the completer ends the wait at once.
  for (int i = 0; i < kestrune::testing::scaledMs(2000) && !path->completer(); ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  ASSERT_NE(path->completer(), nullptr);
  EXPECT_EQ(path->completer()->model()->rowCount(), 2);
  // Offered commands are written the way the field takes them, with " > " between the names, so a
  // chosen one can be read back as a path. The entry without a shortcut is offered like the other.
  EXPECT_EQ(path->completer()->model()->index(1, 0).data().toString(), "View > Show All Tabs");
}

// Texts from the deck are shown as they are written, never as markup or mnemonics.
TEST(ActionEditor, DeckTextsShowAsPlainText) {
  Action macro = act("macro", "");
  // Holds both a tag and an ampersand: one would turn bold as rich text, the other could be
  // swallowed as a mnemonic mark.
  macro.steps = std::vector<Action>{act("app", "<b>Notes</b> & Co")};
  InspectorHarness h(oneKey(keyWith("m", "<i>Key</i>", macro)), "m");
  EXPECT_NE(h.label("1 step: Open <b>Notes</b> & Co"), nullptr);
  EXPECT_EQ(h.field("Title")->text(), "<i>Key</i>");
  for (auto* label : h.visible<QLabel>())
    if (!label->text().isEmpty()) {
      // A label left at Qt's default guesses the format from its text, so a deck text with tags
      // would be drawn as rich text. Checking each visible label with text also covers rows added
      // later.
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
}
