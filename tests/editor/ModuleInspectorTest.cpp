// The inspector for each module type: header, rows and notes, what each row commits, the
// focus length with its custom entry, "Remove", and the empty state.
#include <gtest/gtest.h>

#include "editor/core/InspectorChoices.h"
#include "model/StarterDeck.h"
#include "tests/editor/EditFixtures.h"
#include "tests/editor/InspectorHarness.h"

using namespace kestrune;
using namespace kestrune::editor::testing;
using kestrune::testing::InspectorHarness;
using kestrune::testing::moduleAt;

namespace {

// Compared word for word with the last label of a key's inspector, so a change to the wording
// shown there must be made here too.
const char* const shortcutNote = "Click the box and press the keys. Can't record one? Pick it from Common shortcuts.";

// Puts the modules on a first page named "Main" and appends the pages in `more` after it in the
// given order. The folder tests rely on that name: a folder built with target "Main" opens the
// very page it sits on.
Layout deckWith(std::vector<Module> modules, std::vector<Page> more = {}) {
  std::vector<Page> pages{page("Main", std::move(modules))};
  for (auto& p : more) pages.push_back(std::move(p));
  return deckOf(std::move(pages));
}

}  // namespace

TEST(ModuleInspector, StarterCaptureKeyShowsHeaderRowsRecorderAndShortcutChoices) {
  InspectorHarness h(starterDeck(), "capture");
  // A fatal check, because the lines below dereference fields and pull-downs that are expected
  // only when a module is on show.
  ASSERT_TRUE(h.inspector->showsModule());
  EXPECT_NE(h.button("Remove"), nullptr);
  EXPECT_NE(h.button("Test"), nullptr);
  EXPECT_NE(h.button("Common shortcuts"), nullptr);
  // The header, then two columns of four rows: the empty-labelled row holds the pull-down.
  EXPECT_EQ(h.labelTexts(), (std::vector<std::string>{"Key", "Title", "Size", "×", "Hint", "Icon", "Action", "Shortcut",
                                                      shortcutNote}));
  EXPECT_EQ(h.field("Title")->text(), "Capture");
  EXPECT_EQ(h.field("Hint")->placeholderText(), "Small text under the title");
  EXPECT_EQ(h.popup("Action")->currentText(), "Keyboard shortcut");
  EXPECT_EQ(h.popup("Icon")->currentText(), "Automatic");
  EXPECT_EQ(InspectorHarness::items(h.popup("Width")), (std::vector<std::string>{"1", "2"}));

  // The recorder is checked for null before use, then the same shortcut is read two ways: as one
  // accessible string, "⇧⌘4", and as one cap for each key. It must also start idle, since
  // selecting a key should not begin a recording.
  auto* recorder = h.recorder();
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(recorder->accessibleValue(), "⇧⌘4");
  EXPECT_EQ(recorder->caps(), (std::vector<std::string>{"⇧", "⌘", "4"}));
  EXPECT_FALSE(recorder->isRecording());
}

TEST(ModuleInspector, NothingSelectedOrAModuleNoPageHoldsShowsNothing) {
  InspectorHarness h(starterDeck());
  EXPECT_FALSE(h.inspector->showsModule());
  EXPECT_TRUE(h.labelTexts().empty());
  // An id that no page holds must look the same as no selection. Selecting a real module
  // afterwards shows that the empty state is not final.
  h.select("no-such-module");
  EXPECT_FALSE(h.inspector->showsModule());
  EXPECT_EQ(h.button("Remove"), nullptr);
  h.select("capture");
  EXPECT_TRUE(h.inspector->showsModule());
}

TEST(ModuleInspector, RemoveTakesTheModuleAwayAndClearsTheSelection) {
  InspectorHarness h(starterDeck(), "capture");
  h.button("Remove")->click();
  // The removal is checked only after the harness has settled. The module is then gone from the
  // layout, where looking it up throws, and gone from the inspector, which must drop its labels as
  // well as the selection.
  h.settle();
  EXPECT_FALSE(h.context.selectedId());
  EXPECT_THROW(h.module("capture"), std::runtime_error);
  EXPECT_FALSE(h.inspector->showsModule());
  EXPECT_TRUE(h.labelTexts().empty());
}

// The rows of every other module type, in the order they show, with their notes.
TEST(ModuleInspector, EachModuleTypeShowsItsRows) {
  struct Case {
    Module module;
    // The header comes first, then row labels and any note, in display order. The whole list is
    // compared, so an extra, lacking or reordered row fails the case.
    std::vector<std::string> labels;
  };
  Module folder = folderTo("f", "Other", 0, 0, "Go");
  Module clock = moduleAt("c", "clock", 0, 0, 2, 1);
  Module water = moduleAt("w", "water", 0, 0, 2, 1);
  Module timer = moduleAt("t", "timer", 0, 0);
  Module ai = moduleAt("a", "ai", 0, 0, 2, 1);
  // Each type has the "Size" row with its "×", while "Title" is expected just for the folder and
  // the display. A type without a note, such as volume, ends with its last row.
  const std::vector<Case> cases = {
      {folder, {"Folder", "Title", "Size", "×", "Opens"}},
      {moduleAt("d", "display", 0, 0), {"Display", "Title", "Size", "×"}},
      {ai, {"AI usage", "Size", "×", "Agent"}},
      {clock,
       {"Clock", "Size", "×", "Seconds", "Second time zone",
        "The time follows the 12 or 24 hour setting of the iPad."}},
      {water,
       {"Water reminder", "Size", "×", "Remind every",
        "A banner with a chime appears on the iPad at that interval, on any page."}},
      {timer,
       {"Focus timer", "Size", "×", "Focus length", "When you press Start",
        "Tap Start on the iPad to focus. Choose above whether it opens the full-screen Focus page."}},
      {moduleAt("s", "shortcuts", 0, 0, 2, 2),
       {"App shortcuts", "Size", "×", "Shows the menu shortcuts of the app in front. Choose which ones it may show."}},
      {moduleAt("cb", "clipboard", 0, 0, 2, 2),
       {"Clipboard", "Size", "×",
        "Shows the last texts you copy on this Mac, newest first. Tap one on the iPad to copy it again, then paste "
        "it anywhere. Kept in memory only; texts from password managers are skipped."}},
      {moduleAt("ds", "displays", 0, 0),
       {"Displays", "Size", "×",
        "A circle for every display. Make the module wider for more columns, taller for more rows."}},
      {moduleAt("v", "volume", 0, 0, 2, 1), {"Volume", "Size", "×"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module.type);
    // Each case gets a harness of its own, so no selection carries over. The page "Other" is on
    // each deck because the folder case needs a page to open; the other types ignore it.
    InspectorHarness h(deckWith({c.module}, {page("Other")}), c.module.id);
    EXPECT_EQ(h.labelTexts(), c.labels);
    EXPECT_NE(h.button("Remove"), nullptr);
  }
}

TEST(ModuleInspector, PopupsShowTheModulesSettingsAndCommitTheChoice) {
  Module clock = moduleAt("c", "clock", 0, 0, 2, 1);
  clock.zone = "America/Halifax";  // outside the offered zones: one more row, selected
  Module water = moduleAt("w", "water", 0, 2, 2, 1);
  Module timer = moduleAt("t", "timer", 0, 4);
  // Starting at column 3 leaves column 2 free beside the clock, which covers columns 0 and 1. That
  // gap is what lets the clock be set to width 3 further down.
  Module ai = moduleAt("a", "ai", 3, 0, 2, 1);
  ai.agent = "codex";
  Module folder = folderTo("f", "Second", 3, 2);
  // All five modules share one deck and one harness, so each later select also checks that the
  // inspector rebuilds its rows for another type.
  InspectorHarness h(deckWith({clock, water, timer, ai, folder}, {page("Second"), page("Third")}), "c");

  EXPECT_EQ(h.popup("Seconds")->currentText(), "Hide");
  h.choose("Seconds", "Show");
  EXPECT_EQ(h.module("c").seconds, true);
  auto zones = InspectorHarness::items(h.popup("Second time zone"));
  EXPECT_EQ(zones.front(), "None");
  // The zone from outside the offered list is appended, so its row is the last one: index size
  // minus 1.
  EXPECT_EQ(h.popup("Second time zone")->currentIndex(), static_cast<int>(zones.size()) - 1);
  h.choose("Second time zone", "None");
  // "None" clears the optional field instead of storing a text for it. "All agents" below works
  // the same way.
  EXPECT_FALSE(h.module("c").zone);
  h.choose("Width", "3");
  EXPECT_EQ(h.module("c").w, 3);

  h.select("w");
  EXPECT_EQ(InspectorHarness::items(h.popup("Remind every")),
            (std::vector<std::string>{"30 min", "45 min", "1 h", "1.5 h", "2 h"}));
  // No interval is set on this module, yet "1 h" is shown, because 60 minutes is the default.
  // Choosing "1.5 h" stores 90, and going back to "1 h" empties the field rather than storing 60.
  EXPECT_EQ(h.popup("Remind every")->currentText(), "1 h");
  EXPECT_EQ(InspectorHarness::items(h.popup("Width")), (std::vector<std::string>{"2"}));
  h.choose("Remind every", "1.5 h");
  EXPECT_EQ(h.module("w").every, 90);
  h.choose("Remind every", "1 h");
  EXPECT_FALSE(h.module("w").every);

  h.select("t");
  h.choose("When you press Start", "Stay on the deck");
  // The stored value is the short word "deck", not the title of the row that was chosen.
  EXPECT_EQ(h.module("t").start, "deck");

  h.select("a");
  EXPECT_EQ(h.popup("Agent")->currentText(), "Codex");
  h.choose("Agent", "All agents");
  EXPECT_FALSE(h.module("a").agent);

  h.select("f");
  // "Main" is not offered, because the folder itself sits on that page.
  EXPECT_EQ(InspectorHarness::items(h.popup("Opens")), (std::vector<std::string>{"Second", "Third"}));
  EXPECT_EQ(h.popup("Opens")->currentText(), "Second");
  h.choose("Opens", "Third");
  EXPECT_EQ(h.module("f").page, "Third");
}

TEST(ModuleInspector, TitleHintAndIconCommitAsTyped) {
  InspectorHarness h(starterDeck(), "capture");
  h.type("Title", "Snap");
  EXPECT_EQ(h.module("capture").title, "Snap");
  h.type("Hint", "area");
  EXPECT_EQ(h.module("capture").hint, "area");
  h.type("Title", "");
  // An emptied field removes the title altogether; an empty string is not stored. "Automatic" does
  // the same for the icon below.
  EXPECT_FALSE(h.module("capture").title);
  h.choose("Icon", "mic");
  EXPECT_EQ(h.module("capture").icon, "mic");
  EXPECT_EQ(h.popup("Icon")->currentText(), "mic");
  h.choose("Icon", "Automatic");
  EXPECT_FALSE(h.module("capture").icon);
}

TEST(ModuleInspector, FocusLengthListsPresetsItsOwnLengthAndCustom) {
  Module timer = moduleAt("t", "timer", 0, 0);
  // 20 is not one of the five presets, so it gets a row of its own after them and before
  // "Custom…".
  timer.length = 20;
  InspectorHarness h(deckWith({timer}), "t");
  EXPECT_EQ(InspectorHarness::items(h.popup("Focus length")),
            (std::vector<std::string>{"15 min", "25 min", "45 min", "60 min", "90 min", "20 min", "Custom…"}));
  EXPECT_EQ(h.popup("Focus length")->currentText(), "20 min");

  h.choose("Focus length", "20 min");  // already its length
  // Choosing the row that is already current must not commit an edit. The next choice, 25 minutes,
  // is the default, so it clears the stored length instead of writing 25.
  EXPECT_EQ(h.context.commits, 0);
  h.choose("Focus length", "25 min");
  EXPECT_FALSE(h.module("t").length);
  EXPECT_EQ(h.popup("Focus length")->currentText(), "25 min");
}

TEST(ModuleInspector, CustomFocusLengthTakesWholeMinutesFromOneTo180) {
  struct Case {
    std::optional<std::string> answer;  // none: "Cancel"
    // The length read back with 25 standing in for an unset one. Refused and cancelled cases
    // therefore expect 25, as the timer starts without a length.
    std::optional<std::int64_t> stored;
    bool refused;
  };
  // A plus sign and surrounding blanks are accepted, and both ends of the range are tried: 180
  // passes, while 0 and 181 are refused. Cancelling also leaves 25 but must raise no error, unlike
  // the empty answer.
  const Case cases[] = {
      {"+30", 30, false}, {" 45\t", 45, false}, {"180", 180, false}, {"0", 25, true},           {"181", 25, true},
      {"2.5", 25, true},  {"", 25, true},       {"ten", 25, true},   {std::nullopt, 25, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(cancel)"));
    InspectorHarness h(deckWith({moduleAt("t", "timer", 0, 0)}), "t");
    // The answer has to be queued before the choice, because choosing "Custom…" is what asks for
    // it.
    h.prompt.answers.push_back(c.answer);
    h.choose("Focus length", "Custom…");
    // Fatal, since the first entry is read right after. Exactly one question also shows that a
    // refused answer does not ask again.
    ASSERT_EQ(h.prompt.asked.size(), 1u);
    EXPECT_EQ(h.prompt.asked[0].title, "Focus length");
    EXPECT_EQ(h.prompt.asked[0].placeholder, "Minutes, 1 to 180");
    EXPECT_EQ(h.prompt.asked[0].value, "25");
    EXPECT_EQ(h.module("t").length.value_or(25), c.stored);
    if (c.refused) {
      EXPECT_EQ(h.context.errors,
                (std::vector<std::string>{"Focus length must be a whole number of minutes from 1 to 180."}));
    } else {
      EXPECT_TRUE(h.context.errors.empty());
    }
    // Back to what is stored, never left on "Custom…".
    EXPECT_EQ(h.popup("Focus length")->currentText().toStdString(),
              editor::focusLengthTitle(h.module("t").length.value_or(25)));
  }
}

TEST(ModuleInspector, ShortcutsWidgetOpensTheChooser) {
  InspectorHarness h(deckWith({moduleAt("s", "shortcuts", 0, 0, 2, 2)}), "s");
  h.button("Choose Shortcuts…")->click();
  EXPECT_EQ(h.shortcutChoosers, 1);
}

TEST(ModuleInspector, RefusedSizeLeavesTheDeckAndShowsTheMessage) {
  // A page full of keys: none can grow.
  InspectorHarness h(deckWith(keysWhere([](int, int) { return false; })), "k00");
  // The whole layout is kept as JSON, so a refused resize that moved or altered any module would
  // be noticed, not just a changed width on this key.
  const Json before = h.context.layout().toJson();
  h.choose("Width", "2");
  EXPECT_EQ(h.context.layout().toJson(), before);
  EXPECT_EQ(h.context.errors.size(), 1u);
}

TEST(ModuleInspector, AFolderOpeningNoOtherPageShowsTheFirstOtherOrNone) {
  // The folder targets its own page, which the list leaves out, so the pull-down falls back to
  // "Other". That fallback is display only: the stored page stays "Main".
  InspectorHarness two(deckWith({folderTo("f", "Main", 1, 0)}, {page("Other")}), "f");
  EXPECT_EQ(InspectorHarness::items(two.popup("Opens")), (std::vector<std::string>{"Other"}));
  EXPECT_EQ(two.popup("Opens")->currentText(), "Other");
  EXPECT_EQ(two.module("f").page, "Main");  // nothing changes until the user chooses

  // With a single page there is nothing else to open, so the list is empty rather than offering
  // the folder's own page.
  InspectorHarness one(deckWith({folderTo("f", "Main", 1, 0)}), "f");
  EXPECT_EQ(one.popup("Opens")->count(), 0);
}
