// Recording a shortcut in the key's recorder with real key events: what is stored, what
// is left alone, which keys the recorder takes from the window, and what it shows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QTest>

#include "editor/inspector/RecordedKey.h"
#include "model/StarterDeck.h"
#include "tests/editor/InspectorHarness.h"

using namespace kestrune;
using kestrune::editor::HotkeyRecorder;
using kestrune::testing::InspectorHarness;

namespace {

// The inspector's idle hint, matched as a whole: `label()` compares the full text, so a change of
// wording in the inspector needs the same change here.
const char* const shortcutNote = "Click the box and press the keys. Can't record one? Pick it from Common shortcuts.";

struct Press {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

}  // namespace

// Each row: the keys pressed after clicking the box, and the shortcut stored (none:
// the starter's "cmd+shift+4" stays and nothing is committed).
TEST(HotkeyRecorder, RecordsTheFirstSupportedKeyWithItsModifiers) {
  // One row of the table. `name` only labels a failure, `presses` go to the same recorder in
  // order, and `stored` also decides the expected number of commits.
  struct Case {
    const char* name;
    std::vector<Press> presses;
    std::optional<std::string> stored;
    // True when the row ends on an unsupported key: the refusal leaves the recorder listening, so
    // the hint must then be the not-supported text.
    bool stillRecording;
  };
  // The first two rows store the value the starter deck already holds, so only the commit count
  // tells them from a cancelled recording. With Shift held, a key may arrive as the character it
  // types: Dollar has to come back as 4, and Backtab as tab. Escape cancels only without
  // modifiers; Super+Escape is stored like any other shortcut.
  const Case cases[] = {
      {"Super+Shift+4", {{Qt::Key_4, Qt::MetaModifier | Qt::ShiftModifier}}, "cmd+shift+4", false},
      {"Super+Shift+4 as X11 reports it",
       {{Qt::Key_Dollar, Qt::MetaModifier | Qt::ShiftModifier}},
       "cmd+shift+4",
       false},
      {"Escape alone", {{Qt::Key_Escape, Qt::NoModifier}}, std::nullopt, false},
      {"Super+Escape", {{Qt::Key_Escape, Qt::MetaModifier}}, "cmd+escape", false},
      {"Tab", {{Qt::Key_Tab, Qt::NoModifier}}, "tab", false},
      {"Ctrl+Q", {{Qt::Key_Q, Qt::ControlModifier}}, "ctrl+q", false},
      {"Ctrl+W", {{Qt::Key_W, Qt::ControlModifier}}, "ctrl+w", false},
      {"F5 alone", {{Qt::Key_F5, Qt::NoModifier}}, "f5", false},
      {"Ctrl+Alt+Super+Shift+T",
       {{Qt::Key_T, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier}},
       "ctrl+alt+cmd+shift+t",
       false},
      {"keypad 1", {{Qt::Key_1, Qt::KeypadModifier}}, "num1", false},
      {"Shift+Tab", {{Qt::Key_Backtab, Qt::ShiftModifier}}, "shift+tab", false},
      {"unsupported, then a key",
       {{Qt::Key_Print, Qt::NoModifier}, {Qt::Key_Up, Qt::ControlModifier}},
       "ctrl+up",
       false},
      {"unsupported only", {{Qt::Key_Insert, Qt::NoModifier}}, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each row, so the commit count starts at 0 and the key holds the starter's
    // shortcut again.
    InspectorHarness h(starterDeck(), "capture");
    // The window's own Quit and Close, which must not fire while recording.
    int quits = 0, closes = 0;
    // Owned by the window, so it goes with the harness at the end of the row, before the counters
    // its lambda refers to could be used again.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &h.window);
    QObject::connect(quit, &QShortcut::activated, [&] { ++quits; });
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), &h.window);
    QObject::connect(close, &QShortcut::activated, [&] { ++closes; });

    HotkeyRecorder* recorder = h.recorder();
    ASSERT_NE(recorder, nullptr);
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    EXPECT_NE(h.label("Press the keys you want. Esc to cancel."), nullptr);
    // QTest offers a key press to the shortcut system before delivering it, so Ctrl+Q and Ctrl+W
    // would fire the two shortcuts above unless the recorder claims them first.
    for (const auto& p : c.presses) QTest::keyClick(recorder, p.key, p.modifiers);
    h.settle();

    EXPECT_EQ(quits + closes, 0);
    EXPECT_EQ(h.module("capture").action->value, c.stored.value_or("cmd+shift+4"));
    // Tells storing the same value again from storing nothing: the Super+Shift+4 row leaves
    // "cmd+shift+4" with 1 commit, Escape alone leaves it with 0.
    EXPECT_EQ(h.context.commits, c.stored ? 1 : 0);
    // Looked up again because a commit rebuilds the inspector, and `settle()` deletes retired
    // controls; the pointer from before the key presses may no longer be valid.
    HotkeyRecorder* now = h.recorder();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->isRecording(), c.stillRecording);
    if (c.stillRecording) {
      EXPECT_NE(h.label(HotkeyRecorder::notSupportedText), nullptr);
    } else if (!c.stored) {
      EXPECT_NE(h.label(shortcutNote), nullptr);  // Escape cleared the hint
    }
  }
}

// Super goes down before Shift, yet the caps read ⇧ then ⌘: the order shown doesn't depend on the
// order of pressing. Letting go of both leaves the recorder waiting, with nothing committed.
TEST(HotkeyRecorder, ShowsHeldModifiersInTableOrderAndNeverRecordsThemAlone) {
  InspectorHarness h(starterDeck(), "capture");
  HotkeyRecorder* recorder = h.recorder();
  QTest::mouseClick(recorder, Qt::LeftButton);
  EXPECT_EQ(recorder->placeholder(), "Press your shortcut…");
  EXPECT_EQ(recorder->accessibleValue(), "Recording. Press your shortcut.");
  // One key at a time, as the keyboard sends them: Super down, Shift down, Shift up, Super up.
  auto send = [recorder](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers held) {
    // `held` is the state just before the event, so a press leaves out its own key and a release
    // still includes it. The recorder has to apply the key itself: Shift pressed with Meta held
    // shows both caps, and Shift released with Meta and Shift held shows only ⌘.
    QKeyEvent event(type, key, held);
    QApplication::sendEvent(recorder, &event);
  };
  send(QEvent::KeyPress, Qt::Key_Meta, Qt::NoModifier);
  send(QEvent::KeyPress, Qt::Key_Shift, Qt::MetaModifier);
  EXPECT_EQ(recorder->caps(), (std::vector<std::string>{"⇧", "⌘"}));
  send(QEvent::KeyRelease, Qt::Key_Shift, Qt::MetaModifier | Qt::ShiftModifier);
  EXPECT_EQ(recorder->caps(), (std::vector<std::string>{"⌘"}));
  send(QEvent::KeyRelease, Qt::Key_Meta, Qt::MetaModifier);
  // While recording, no caps means no modifiers are held; the stored shortcut doesn't come back
  // into the box until recording ends.
  EXPECT_TRUE(recorder->caps().empty());
  EXPECT_EQ(recorder->placeholder(), "Press your shortcut…");
  EXPECT_TRUE(recorder->isRecording());
  EXPECT_EQ(h.context.commits, 0);
}

// Goes through the ways to start on one recorder, with a stop between them, so each start is
// checked from idle.
TEST(HotkeyRecorder, StartsOnClickSpaceReturnOrAccessibilityPressAndStopsOnLosingFocus) {
  InspectorHarness h(starterDeck(), "capture");
  HotkeyRecorder* recorder = h.recorder();
  recorder->setFocus();
  QTest::keyClick(recorder, Qt::Key_Space);
  EXPECT_TRUE(recorder->isRecording());
  QTest::mouseClick(recorder, Qt::LeftButton);  // a second click changes nothing
  EXPECT_TRUE(recorder->isRecording());
  h.field("Title")->setFocus();  // focus moves away: recording ends, nothing recorded
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_EQ(recorder->value(), "cmd+shift+4");

  recorder->setFocus();
  QTest::keyClick(recorder, Qt::Key_Return);
  EXPECT_TRUE(recorder->isRecording());
  // Back to idle before the accessibility checks: the value read below is the stored shortcut, and
  // the press action has to be what starts recording.
  recorder->stopRecording();

  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(recorder);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->role(), QAccessible::Button);
  EXPECT_EQ(box->text(QAccessible::Name), "Shortcut");
  // The stored "cmd+shift+4" is read out as ⇧⌘4, in the caps' order and not in that of the stored
  // text.
  EXPECT_EQ(box->text(QAccessible::Value), "⇧⌘4");
  EXPECT_EQ(box->text(QAccessible::Help), "Press, then type the keys you want");
  ASSERT_NE(box->actionInterface(), nullptr);
  box->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(recorder->isRecording());

  // A rebuild (any commit or selection) ends the recording; the rebuilt inspector may have
  // replaced the recorder, so it is watched rather than kept.
  QPointer<HotkeyRecorder> watched(recorder);
  h.select("spotlight");
  // The null check comes first: once the rebuild has deleted the recorder, `watched` is empty and
  // must not be followed.
  EXPECT_TRUE(watched.isNull() || !watched->isRecording());
}

// The counterpart of the table's Tab row: while recording, Tab is stored as "tab"; while idle it
// has to stay ordinary focus movement, or keyboard users would be stuck in the box.
TEST(HotkeyRecorder, IdleTabMovesTheFocusOn) {
  InspectorHarness h(starterDeck(), "capture");
  HotkeyRecorder* recorder = h.recorder();
  recorder->setFocus();
  // A widget has the focus only inside the active window, so without this the check below could
  // fail before Tab is even pressed.
  QApplication::setActiveWindow(&h.window);
  ASSERT_TRUE(recorder->hasFocus());
  QTest::keyClick(recorder, Qt::Key_Tab);
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_FALSE(recorder->hasFocus());
  EXPECT_EQ(h.context.commits, 0);
}

TEST(HotkeyRecorder, AnEmptyOrUnreadableValueDrawsClickToRecord) {
  // No harness is built here, and Qt needs its application object before the first widget.
  kestrune::testing::widgetApp();
  for (const char* value : {"", "cmd+bogus"}) {
    SCOPED_TRACE(value);
    // Declared before the recorder so that it is destroyed after it; the other way round, the
    // parent would delete a child that lives on the stack.
    QWidget parent;
    HotkeyRecorder recorder(&parent);
    recorder.setValue(value);
    EXPECT_TRUE(recorder.caps().empty());
    EXPECT_EQ(recorder.placeholder(), "Click to record");
    EXPECT_EQ(recorder.accessibleValue(), "Not set");
  }
  HotkeyRecorder alone;  // in no window: clicking starts nothing
  alone.startRecording();
  EXPECT_FALSE(alone.isRecording());
}

// The record id works once. It is set before `select()`, whose rebuild uses it up: the first visit
// to "capture" records and the second doesn't.
TEST(HotkeyRecorder, AddedShortcutKeyRecordsAtOnceOnlyTheFirstTime) {
  InspectorHarness h(starterDeck());
  h.inspector->setRecordId("capture");
  h.select("capture");
  EXPECT_TRUE(h.recorder()->isRecording());
  h.select("spotlight");
  h.select("capture");
  EXPECT_FALSE(h.recorder()->isRecording());
  h.inspector->setRecordId("lock");  // another module's id: used up, nothing starts
  h.select("capture");
  EXPECT_FALSE(h.recorder()->isRecording());
  // Even the module the id named stays idle now, since the rebuild for "capture" already used the
  // id up.
  h.select("lock");
  EXPECT_FALSE(h.recorder()->isRecording());
}

// Every key of the deck's key table can be recorded: some Qt key gives its name back.
TEST(RecordedKey, EveryDeckKeyHasAQtKey) {
  // Searches backwards: for each code in the table, Qt keys are tried until one maps to it. A key
  // added to the table without a Qt mapping fails here under its name.
  for (const auto& [name, code] : keyCodes()) {
    SCOPED_TRACE(name);
    bool found = false;
    for (int key :
         {int(Qt::Key_Space), int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Tab), int(Qt::Key_Backspace),
          int(Qt::Key_Escape), int(Qt::Key_Delete), int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Up),
          int(Qt::Key_Down), int(Qt::Key_Home), int(Qt::Key_End), int(Qt::Key_PageUp), int(Qt::Key_PageDown)})
      found = found || editor::keyCodeForQtKey(key, Qt::NoModifier) == code;
    // Qt's values for printable keys are their character codes, so this covers digits, capitals
    // and punctuation. The keypad is tried too, as its 1 is a key of its own, "num1". `!found`
    // must stay in the condition: the body assigns `found` afresh and would overwrite an earlier
    // match.
    for (int key = 0x21; key < 0x7f && !found; ++key)
      found = editor::keyCodeForQtKey(key, Qt::NoModifier) == code ||
              editor::keyCodeForQtKey(key, Qt::KeypadModifier) == code;
    for (int f = Qt::Key_F1; f <= Qt::Key_F35 && !found; ++f)
      found = editor::keyCodeForQtKey(f, Qt::NoModifier) == code;
    EXPECT_TRUE(found);
  }
  // Keys that must give no code: a function key beyond the supported ones, a modifier by itself,
  // and a letter outside the table.
  EXPECT_FALSE(editor::keyCodeForQtKey(Qt::Key_F20, Qt::NoModifier));
  EXPECT_FALSE(editor::keyCodeForQtKey(Qt::Key_Shift, Qt::ShiftModifier));
  EXPECT_FALSE(editor::keyCodeForQtKey(Qt::Key_Eacute, Qt::NoModifier));
}

// The same keys reach the window's shortcuts when nothing records: what the recorder
// takes above is really taken from them.
TEST(HotkeyRecorder, WhileIdleTheWindowsShortcutsStillWork) {
  InspectorHarness h(starterDeck(), "capture");
  int quits = 0;
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &h.window);
  QObject::connect(quit, &QShortcut::activated, [&] { ++quits; });
  HotkeyRecorder* recorder = h.recorder();
  recorder->setFocus();
  // Sent to the recorder itself, as in the table's Ctrl+Q row, so the one difference is that
  // nothing is recording.
  QTest::keyClick(recorder, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(h.context.commits, 0);
}

TEST(HotkeyRecorder, AnotherWindowComingToTheFrontEndsRecording) {
  InspectorHarness h(starterDeck(), "capture");
  HotkeyRecorder* recorder = h.recorder();
  QTest::mouseClick(recorder, Qt::LeftButton);
  ASSERT_TRUE(recorder->isRecording());
  QWidget other;
  other.show();
  other.activateWindow();
  // Makes the switch within Qt itself, without relying on a window manager to act on
  // `activateWindow()`.
  QApplication::setActiveWindow(&other);
  QCoreApplication::processEvents();
  EXPECT_FALSE(recorder->isRecording());
  // Recording cut short this way stores nothing, just as when the focus moves to another field.
  EXPECT_EQ(recorder->value(), "cmd+shift+4");
  EXPECT_EQ(h.context.commits, 0);
}
