/*
 * Checks the editor's lookup tables and the small functions over them: default actions and titles
 * for keys, glyph and type names, common shortcuts, and the choices and list edits used for macro
 * steps. The tests read the tables and compare them with the model's own checks, such as
 * validateAction, parseHotkey and validateMacro, so an entry the model would refuse fails here.
 * Nothing is drawn and no state passes from one test to the next, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>

#include "editor/core/EditorTables.h"
#include "editor/core/MacroStepTables.h"
#include "editor/core/Theme.h"
#include "model/ActionCheck.h"
#include "model/Hotkey.h"
#include "model/IPadEdits.h"
#include "model/Vocabulary.h"
#include "tests/editor/EditFixtures.h"

using namespace kestrune;
using namespace kestrune::editor;

namespace {

TEST(EditorTables, EveryDefaultActionPassesTheActionCheck) {
  for (const auto& kind : actionKindChoices()) {
    Action a = defaultAction(kind.type);
    EXPECT_NO_THROW(validateAction(a)) << kind.type;
    EXPECT_EQ(a.type, kind.type);
    EXPECT_FALSE(a.wait);
  }
  // "shell" is not among the choices looped over above, and such a type gets the menu action
  // instead of an error.
  EXPECT_EQ(defaultAction("shell").type, "menu");
  EXPECT_EQ(defaultAction("menu").path, (std::vector<std::string>{"File", "New Tab"}));
  // For a macro, steps has to be present but empty; for other types, such as "app" below, it has
  // to be absent.
  EXPECT_EQ(defaultAction("macro").steps, std::vector<Action>{});
  EXPECT_FALSE(defaultAction("app").steps);
}

TEST(EditorTables, KeyTitlesAndKinds) {
  std::vector<std::string> titles;
  for (const auto& k : actionKinds()) titles.push_back(defaultKeyTitle(k.type));
  EXPECT_EQ(titles, (std::vector<std::string>{"Finder", "Website", "Shortcut", "Play / Pause", "Shortcut", "Mic",
                                              "Menu item", "Macro"}));
  // A type outside the table still gets a usable title, the plain "Key".
  EXPECT_EQ(defaultKeyTitle("shell"), "Key");
  // The loop below indexes both lists with one counter, so unequal sizes must stop the test here.
  ASSERT_EQ(actionKinds().size(), actionKindChoices().size());
  for (std::size_t i = 0; i < actionKinds().size(); ++i) EXPECT_EQ(actionKinds()[i].type, actionKindChoices()[i].type);
}

TEST(EditorTables, GlyphsNamesAndWidgets) {
  std::set<std::string> widgets;
  for (const auto& w : widgetGlyphs()) {
    widgets.insert(w.type);
    // moduleTypeName hands back its argument when it has no name for the type, so a result equal
    // to the type means a missing entry.
    EXPECT_NE(moduleTypeName(w.type), w.type);
  }
  // Every widget type but "displays" (which has its own library row) is listed once.
  std::set<std::string> expected(iPadWidgetTypes().begin(), iPadWidgetTypes().end());
  expected.erase("displays");
  EXPECT_EQ(widgets, expected);
  for (const auto& [type, size] : moduleSizes()) EXPECT_NE(moduleTypeName(type), type);
  // "back" is the fallback at work: it has no display name, so the type text itself returns.
  EXPECT_EQ(moduleTypeName("back"), "back");
  EXPECT_EQ(moduleTypeName("stats"), "Mac stats");

  using kestrune::editor::testing::keyAt;
  // A key without an action or icon falls back to "app". The cases after it add an action, then an
  // icon, and the icon wins over the glyph the action would give.
  Module bare = placedModule("k", "key", 0, 0);
  EXPECT_EQ(moduleGlyph(bare), "app");
  Module shortcut = keyAt("s", 0, 0);
  shortcut.action = Action{"hotkey", "cmd+c", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(moduleGlyph(shortcut), "keyboard");
  shortcut.icon = "moon";
  EXPECT_EQ(moduleGlyph(shortcut), "moon");
  EXPECT_EQ(moduleGlyph(placedModule("m", "motto", 0, 0, 2, 1)), "list");
  EXPECT_EQ(moduleGlyph(placedModule("d", "displays", 0, 0)), "display");
  EXPECT_EQ(moduleGlyph(placedModule("f", "folder", 0, 0)), "folder");
  EXPECT_EQ(moduleGlyph(placedModule("b", "back", 0, 0)), "app");
}

TEST(EditorTables, CommonShortcutsAreCanonicalAndUnique) {
  std::set<std::string> titles, keys;
  std::size_t count = 0;
  for (const auto& group : commonShortcuts())
    for (const auto& s : group.shortcuts) {
      ++count;
      titles.insert(s.title);
      keys.insert(s.keys);
      auto parsed = parseHotkey(s.keys);
      ASSERT_TRUE(parsed) << s.keys;
      // Text goes to key code and flags and back to text. The round trip gives the same string
      // only if the table already spells the shortcut the way hotkeyFromKeyCode does, with the
      // same modifier order and key name.
      EXPECT_EQ(hotkeyFromKeyCode(parsed->keyCode, parsed->flags), s.keys);
    }
  EXPECT_EQ(count, 15u);
  // A set drops repeats, so a title or key combination listed twice, even in two different groups,
  // makes the set smaller than count.
  EXPECT_EQ(titles.size(), count);
  EXPECT_EQ(keys.size(), count);
}

TEST(MacroStepTables, ListsAndSelections) {
  EXPECT_EQ(stepTemplates().size(), 10u);
  // The last template carries no wait, which must be an absent value and not 0.
  EXPECT_EQ(stepTemplates().back().step.wait, std::nullopt);
  std::vector<std::string> waits;
  for (double w : stepWaitChoices()) waits.push_back(stepWaitTitle(w));
  EXPECT_EQ(waits, (std::vector<std::string>{"No wait", "Wait 0.5 s", "Wait 1 s", "Wait 2 s", "Wait 3 s", "Wait 5 s",
                                             "Wait 10 s"}));
  EXPECT_EQ(stepWaitIndex(std::nullopt), 0u);
  // 4 seconds is not offered, so the index falls back to 0, the same entry as for no wait at all.
  EXPECT_EQ(stepWaitIndex(4.0), 0u);
  EXPECT_EQ(stepWaitIndex(0.5), 1u);
  EXPECT_EQ(mediaKeyChoices().size(), 8u);
  for (const auto& m : mediaKeyChoices()) EXPECT_TRUE(mediaKeyCodes().count(m.value)) << m.value;
  EXPECT_EQ(volumeStepTitle(volumeStepChoices()[volumeStepIndex("70")]), "70%");
  // Text that is not an offered step, is empty, is no number or lies above 100 selects the 40
  // entry, so the index can be used on the list without a check.
  for (const char* odd : {"45", "", "loud", "101"}) EXPECT_EQ(volumeStepChoices()[volumeStepIndex(odd)], 40) << odd;
  // Every template step but the plain sound steps is a macro step the check accepts.
  std::vector<Action> all;
  // The ten templates are checked together as the steps of one macro, so validateMacro must also
  // accept a macro of that length.
  for (const auto& t : stepTemplates()) all.push_back(t.step);
  EXPECT_NO_THROW(
      validateMacro(Action{"macro", "", std::nullopt, std::vector<Action>(all.begin(), all.end()), std::nullopt}));
}

TEST(MacroStepTables, StepEditsRefuseIndicesOutsideTheList) {
  auto step = [](const char* v) { return Action{"volume", v, std::nullopt, std::nullopt, std::nullopt}; };
  std::vector<Action> steps{step("10"), step("20"), step("30")};
  // The edits share one list, so they must return a changed copy. If removeStep shortened steps
  // itself, index 2 in the replaceStep call would lie outside it.
  EXPECT_EQ(swapSteps(steps, 0, 2)[0].value, "30");
  EXPECT_EQ(removeStep(steps, 1).size(), 2u);
  EXPECT_EQ(replaceStep(steps, 2, step("99"))[2].value, "99");
  EXPECT_THROW(swapSteps(steps, 2, 3), DeckError);
  EXPECT_THROW(removeStep(steps, 3), DeckError);
  // This is the largest std::size_t. A bounds check written as index + 1 > size would wrap to 0
  // and let it through.
  EXPECT_THROW(replaceStep(steps, static_cast<std::size_t>(-1), step("1")), DeckError);
  // With an empty list even index 0 is outside.
  EXPECT_THROW(removeStep({}, 0), DeckError);
}

TEST(Theme, ColoursAsBytes) {
  EXPECT_EQ(Theme::accent, (Rgba{255, 176, 32, 255}));
  EXPECT_EQ(Theme::window, (Rgba{30, 30, 30, 255}));
  EXPECT_EQ(Theme::hairline, (Rgba{58, 56, 52, 255}));
  EXPECT_STREQ(libraryItemType, "com.kestrune.library-item");
}

}  // namespace
