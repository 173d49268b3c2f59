// The "Macro Steps" sheet driven by its visible texts over an in-memory editor context,
// and the Test Run on the program's macro runner over fake desktop services.
#include "editor/sheets/MacroStepsSheet.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "editor/core/MacroStepTables.h"
#include "editor/sheets/MacroTestRun.h"
#include "model/DeckQueries.h"
#include "testing/FakeDesktop.h"
#include "testing/MemoryEditorContext.h"
#include "testing/MemorySettingsStore.h"
#include "testing/StandIns.h"
#include "testing/WidgetFinder.h"

namespace kestrune::editor {
namespace {

using kestrune::testing::button;
using kestrune::testing::findNamed;
using kestrune::testing::menuItem;
using kestrune::testing::showsText;

// Has to match the sheet's text to the character, curly quotes included, or the check that it has
// gone would pass for the wrong reason.
const QString kNoSteps = "No steps yet. Use \u201C+ Add Step\u201D.";

// Without a wait the field stays unset, which differs from a stored wait of some seconds when
// steps are compared.
Action step(std::string type, std::string value, std::optional<double> wait = std::nullopt) {
  return Action{std::move(type), std::move(value), std::nullopt, std::nullopt, wait};
}

// A page with two keys: "m" is the macro under test, "k" opens an application and serves as the
// key that has no steps to edit.
Layout macroDeck(std::vector<Action> steps) {
  Module m = kestrune::testing::moduleAt("m", "key", 0, 0);
  m.title = "Macro";
  m.action = Action{"macro", "", std::nullopt, steps, std::nullopt};
  Module plain = kestrune::testing::moduleAt("k", "key", 1, 0);
  plain.action = step("app", "Finder");
  return Layout{{Page{"Desk", {m, plain}, std::nullopt}}, std::nullopt, std::nullopt};
}

struct MacroSheetTest : ::testing::Test {
  kestrune::testing::WidgetApp app;
  QWidget window;
  // Takes the window's address, so the window is declared before it and outlives it.
  standin::MemoryEditorContext context{macroDeck({}), &window};
  MacroStepsSheet* sheet = nullptr;

  // Puts the steps on the deck, selects the macro and opens the sheet on it, in this order, since
  // the sheet works on the selected key. "Finder" is left out of the installed applications on
  // purpose. A failed ASSERT_TRUE leaves this function but not the test that called it.
  void open(std::vector<Action> steps) {
    context.setDeck(macroDeck(std::move(steps)));
    context.select("m");
    sheet = MacroStepsSheet::editSteps(context, &window, {.installedAppNames = [] {
                                         return std::vector<std::string>{"Notes", "Safari"};
                                       }});
    ASSERT_TRUE(sheet);
  }
  // Reads the deck in the context, not the widgets, so a check on it shows what was stored.
  std::vector<Action> saved() const { return macroStepsOf(context.layout(), "m"); }
  // True means that the menu entry was found and triggered, not that the step was accepted: a
  // refused step gives true as well, and the refusal lands in context.errors.
  bool add(const QString& title) {
    QAction* item = menuItem(sheet, "+ Add Step", title);
    if (!item) return false;
    item->trigger();
    return true;
  }
  // The name it looks for is built from the stored step, so finding the row also proves that the
  // row shows what was saved.
  QWidget* row(int n) { return findNamed(sheet, QString("Step %1: ").arg(n) + label(n)); }
  // Counts from 1, like the sheet. at() throws when there is no such step, so tests for a missing
  // row look up one of its buttons by name instead.
  QString label(int n) { return QString::fromStdString(actionLabel(saved().at(n - 1))); }
};

TEST_F(MacroSheetTest, OpensOnlyForASelectedMacroKey) {
  // Three reasons for getting no sheet: nothing selected, a key that is no macro, and no window to
  // open on. The last one is tried with the macro selected, so that the window is the sole cause.
  context.select(std::nullopt);
  EXPECT_FALSE(MacroStepsSheet::editSteps(context, &window, {}));
  context.select("k");
  EXPECT_FALSE(MacroStepsSheet::editSteps(context, &window, {}));
  context.select("m");
  EXPECT_FALSE(MacroStepsSheet::editSteps(context, nullptr, {}));
  auto* opened = MacroStepsSheet::editSteps(context, &window, {});
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->windowTitle(), "Macro Steps");
  EXPECT_EQ(opened->size(), QSize(640, 520));
  EXPECT_TRUE(Sheet::isOpenOn(&window));
  button(opened, "Done")->click();
  EXPECT_FALSE(Sheet::isOpenOn(&window));
}

TEST_F(MacroSheetTest, AddingOpenAppGivesOneRowWithFinderFirstAndAOneSecondWait) {
  open({});
  EXPECT_TRUE(showsText(sheet, kNoSteps));
  EXPECT_EQ(kestrune::testing::menuTitles(sheet, "+ Add Step").size(), 10u);
  kestrune::testing::screenshot(sheet, "macro-steps-empty");
  ASSERT_TRUE(add("Open App"));
  ASSERT_EQ(saved().size(), 1u);
  EXPECT_EQ(saved()[0], step("app", "Finder", 1.0));
  EXPECT_FALSE(showsText(sheet, kNoSteps));
  QWidget* first = row(1);
  ASSERT_TRUE(first);
  EXPECT_TRUE(findNamed<QLabel>(first, "1.  " + label(1)));
  auto* apps = findNamed<QComboBox>(first, "Application");
  ASSERT_TRUE(apps);
  EXPECT_EQ(apps->itemText(0), "Finder");  // not installed: put in first
  EXPECT_EQ(apps->currentText(), "Finder");
  EXPECT_EQ(findNamed<QComboBox>(first, "Wait after step 1")->currentText(), "Wait 1 s");
  // A single step is first and last at once, so neither arrow can be used.
  EXPECT_FALSE(button(first, "Move up step 1")->isEnabled());
  EXPECT_FALSE(button(first, "Move down step 1")->isEnabled());

  // Picking another application changes the value alone; the wait of one second is kept.
  ASSERT_TRUE(kestrune::testing::choose(findNamed<QComboBox>(row(1), "Application"), "Safari"));
  EXPECT_EQ(saved()[0], step("app", "Safari", 1.0));
}

TEST_F(MacroSheetTest, TheMacroCheckRefusesAndTheRowsShowTheSavedSteps) {
  open({});
  ASSERT_TRUE(add("Lock Screen (last step)"));
  // Adding goes to the end, which would leave Lock Screen in the middle. The step is refused, the
  // message is recorded and the one saved step stays.
  ASSERT_TRUE(add("Mute Sound"));
  ASSERT_EQ(context.errors.size(), 1u);
  EXPECT_EQ(context.errors[0], "Lock Screen can only be the last step.");
  ASSERT_EQ(saved().size(), 1u);
  EXPECT_EQ(saved()[0].value, "ctrl+cmd+q");
  EXPECT_TRUE(row(1));
  EXPECT_FALSE(findNamed(sheet, "Move up step 2"));

  // Opens a deck that already has the full twelve steps, so one more is refused. The errors of the
  // first half are still in the list, hence back() below.
  open(std::vector<Action>(12, step("sound", "pause", 0.5)));
  ASSERT_TRUE(add("Pause Music"));
  EXPECT_EQ(context.errors.back(), "A macro can have at most 12 steps.");
  EXPECT_EQ(saved().size(), 12u);
  EXPECT_TRUE(findNamed(sheet, "Remove step 12"));
  EXPECT_FALSE(findNamed(sheet, "Remove step 13"));
}

TEST_F(MacroSheetTest, ArrowsReorderAndTheCrossRemoves) {
  open({step("sound", "mute"), step("sound", "unmute"), step("media", "next")});
  EXPECT_FALSE(button(sheet, "Move up step 1")->isEnabled());
  EXPECT_TRUE(button(sheet, "Move down step 1")->isEnabled());
  EXPECT_TRUE(button(sheet, "Move up step 3")->isEnabled());
  EXPECT_FALSE(button(sheet, "Move down step 3")->isEnabled());
  // Button names carry the position, not the step, so each click looks its button up again. From
  // mute, unmute, next: moving the first down gives unmute, mute, next; moving the third up gives
  // unmute, next, mute; removing the first leaves next, mute.
  button(sheet, "Move down step 1")->click();
  EXPECT_EQ(saved(), (std::vector<Action>{step("sound", "unmute"), step("sound", "mute"), step("media", "next")}));
  button(sheet, "Move up step 3")->click();
  EXPECT_EQ(saved(), (std::vector<Action>{step("sound", "unmute"), step("media", "next"), step("sound", "mute")}));
  button(sheet, "Remove step 1")->click();
  EXPECT_EQ(saved(), (std::vector<Action>{step("media", "next"), step("sound", "mute")}));
  EXPECT_EQ(findNamed<QComboBox>(sheet, "Media key")->currentText(), "Next");
  kestrune::testing::screenshot(sheet, "macro-steps");
}

TEST_F(MacroSheetTest, EditorsStartAtTheirChoiceAndStoreWhatIsPicked) {
  // 45 and 4.0 are stored values that the boxes do not show as they are: the volume box starts at
  // 40% and the wait box at "No wait". Opening the sheet must not write these back.
  open({step("volume", "45", 4.0), step("url", "https://a.example"), step("media", "brightnessup")});
  auto* volume = findNamed<QComboBox>(sheet, "Volume");
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->currentText(), "40%");
  EXPECT_EQ(findNamed<QComboBox>(sheet, "Wait after step 1")->currentText(), "No wait");
  EXPECT_EQ(findNamed<QComboBox>(sheet, "Media key")->currentText(), "Brightness up");
  EXPECT_EQ(saved()[0].value, "45");  // unchanged until a level is picked

  // "No wait" is already the entry shown, but picking it still has to store it, turning the saved
  // 4.0 into no wait. The checks that follow build on this.
  ASSERT_TRUE(kestrune::testing::choose(findNamed<QComboBox>(sheet, "Wait after step 1"), "No wait"));
  EXPECT_EQ(saved()[0], step("volume", "45"));
  ASSERT_TRUE(kestrune::testing::choose(findNamed<QComboBox>(sheet, "Volume"), "70%"));
  EXPECT_EQ(saved()[0], step("volume", "70"));
  ASSERT_TRUE(kestrune::testing::choose(findNamed<QComboBox>(sheet, "Wait after step 1"), "Wait 0.5 s"));
  EXPECT_EQ(saved()[0], step("volume", "70", 0.5));

  // Blanks and tabs around the address are dropped before it is stored.
  ASSERT_TRUE(kestrune::testing::typeAndEnd(findNamed<QLineEdit>(sheet, "Web address"), " \thttps://b.example \t"));
  EXPECT_EQ(saved()[1].value, "https://b.example");
  const int before = context.commits;
  ASSERT_TRUE(kestrune::testing::typeAndEnd(findNamed<QLineEdit>(sheet, "Web address"), "https://b.example"));
  EXPECT_EQ(context.commits, before);  // ending an unchanged edit saves nothing
}

TEST_F(MacroSheetTest, AKeyStepUsesTheRecorderTheWindowGives) {
  // Sets up by hand what open() does, because this test passes a recorder of its own.
  context.setDeck(macroDeck({step("hotkey", "cmd+s"), step("hotkey", "ctrl+cmd+q")}));
  context.select("m");
  std::function<void(const std::string&)> recorded;
  std::vector<std::string> recorders;
  auto* s = MacroStepsSheet::editSteps(
      context, &window,
      {.makeRecorder = [&](const std::string& keys, std::function<void(const std::string&)> onRecord) -> QWidget* {
        // Notes the keys of each recorder asked for, so the list shows which steps got one and
        // when the rows were made again.
        recorders.push_back(keys);
        recorded = std::move(onRecord);
        auto* w = new QLabel("recorder");
        return w;
      }});
  ASSERT_TRUE(s);
  EXPECT_EQ(recorders, std::vector<std::string>{"cmd+s"});  // the Lock Screen step has no editor
  recorded("cmd+shift+4");
  EXPECT_EQ(macroStepsOf(context.layout(), "m")[0], step("hotkey", "cmd+shift+4"));
  EXPECT_EQ(recorders.back(), "cmd+shift+4");  // the rows were rebuilt from the saved steps
}

// The Test Run on the program's macro runner.
struct TestRunTest : ::testing::Test {
  kestrune::testing::WidgetApp app;
  platform::MemorySettingsStore settings;
  platform::FakeDesktop desktop;
  // Built from the settings above, and used below by `run`, which keeps to the macro runner inside
  // it. Members go in reverse order, so `run` is destroyed before the runner.
  Neighbours neighbours = standin::makeStandIns(nullptr, settings);
  QLabel status{"idle"};
  std::vector<std::string> asked;
  // The reply to the question before a run; false stands for "Cancel".
  bool answer = false;
  std::unique_ptr<MacroTestRun> run;
  std::vector<std::string> progressOf;  // filled until the fixture ends

  void SetUp() override {
    platform::addDesktopServices(neighbours, desktop, settings);
    run = std::make_unique<MacroTestRun>(*neighbours.macros,
                                         [this](const std::string& m, const std::string& a, const std::string& b) {
                                           // Keeps the question and its two button texts as one
                                           // string, joined by bars.
                                           asked.push_back(m + "|" + a + "|" + b);
                                           return answer;
                                         });
  }
  // A started macro runs its steps on the runner's own thread against `desktop`: it has to
  // end before the fixture's fakes go.
  void TearDown() override {
    // qWaitFor() handles events while it waits, which is needed because the runner stays busy
    // until its report has come through the event loop. A plain sleep would never see it end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !neighbours.macros->busy(); }, 10000));
  }
  static Action macro(std::vector<Action> steps) { return Action{"macro", "", std::nullopt, steps, std::nullopt}; }
};

TEST_F(TestRunTest, RefusesWhatCannotRunAndCountsDownBeforeKeys) {
  run->testRun("m", macro({}), &status);
  EXPECT_EQ(status.text(), "Add a step first.");

  // Set back so that the check after "Cancel" can tell an untouched label from a rewritten one.
  status.setText("idle");
  // The question comes before the countdown: this macro has a key step, yet declining leaves no
  // countdown running.
  run->testRun("m", macro({step("sound", "mute"), step("hotkey", "ctrl+cmd+q")}), &status);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "This macro locks your Mac. Run it now?|Run|Cancel");
  EXPECT_EQ(status.text(), "idle");  // "Cancel" runs nothing and changes no label
  EXPECT_FALSE(run->countingDown());

  // Without a key step it starts at once: the runner stays busy until its report comes
  // back through the event loop, so a second run right after is refused.
  run->testRun("m", macro({step("sound", "mute")}), &status);
  EXPECT_FALSE(run->countingDown());
  run->testRun("m", macro({step("sound", "unmute")}), &status);
  EXPECT_EQ(status.text(), "Another macro is still running.");
}

TEST_F(TestRunTest, KeyStepsStartAfterThreeTwoOne) {
  // Subscribed before the run so that no report is missed. The id reported is the one given to
  // testRun().
  const auto progressFollowed =
      neighbours.macros->progressed.subscribe([&](const std::string& id, std::int64_t, std::int64_t,
                                                  const std::optional<std::string>&) { progressOf.push_back(id); });
  run->testRun("m", macro({step("hotkey", "cmd+s")}), &status);
  ASSERT_TRUE(run->countingDown());
  // Otherwise the timer could fire during processEvents() and count a second the test did not
  // play.
  run->countdownTimer().stop();  // the test plays the seconds
  std::vector<QString> shown{status.text()};
  // The label already says 3 when the run is asked for, so two ticks bring it to 2 and 1, and the
  // third one starts the macro.
  for (int second = 0; second < 2; ++second) {
    run->tick();
    shown.push_back(status.text());
  }
  // Lets reports that are already queued arrive; without it the list would be empty even if the
  // macro had started too early.
  QCoreApplication::processEvents();
  EXPECT_TRUE(progressOf.empty());  // not started before the third second
  run->tick();
  EXPECT_FALSE(run->countingDown());
  // The steps run on another thread, so the first report is waited for, up to five seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !progressOf.empty(); }, 5000));
  EXPECT_EQ(progressOf.front(), "m");
  const QString prefix = "Click the app you want to try it in. Starting in ";
  EXPECT_EQ(shown, (std::vector<QString>{prefix + "3\u2026", prefix + "2\u2026", prefix + "1\u2026"}));
}

}  // namespace
}  // namespace kestrune::editor
