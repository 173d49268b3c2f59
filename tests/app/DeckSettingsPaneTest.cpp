// The deck settings pane bound to a real server over fake desktop services and real deck
// files in a temporary folder, driven by its visible texts; and the editor's Settings
// sheet that holds it.
#include "app/DeckSettingsPane.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/DeckSettingsBinding.h"
#include "app/SettingsWindow.h"
#include "editor/sheets/DeckSettingsSheet.h"
#include "live/ClipboardSource.h"
#include "live/QuoteRules.h"
#include "model/DeckStore.h"
#include "model/StarterDeck.h"
#include "server/Server.h"
#include "testing/FakeDesktop.h"
#include "testing/MemoryEditorContext.h"
#include "testing/MemorySettingsStore.h"
#include "testing/StandIns.h"
#include "testing/WidgetFinder.h"
#include "tests/TestSupport.h"

namespace kestrune::app {
namespace {

using kestrune::testing::button;

// Reads the raw bytes, so comparing two results with == is an exact file comparison. A file that
// can't be opened gives an empty string, not an error.
std::string fileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Members are destroyed in reverse order, so the server goes before the deck, settings and desktop
// it was built from. The application comes first because widgets need one.
struct PaneTest : ::testing::Test {
  QApplication& app = kestrune::testing::appForWidgets();
  kestrune::testing::TempFolder folder;
  platform::MemorySettingsStore settings;
  platform::FakeDesktop desktop;
  standin::StandInHandles handles;
  LoadedDeck loaded{folder.path()};
  std::unique_ptr<Server> server;
  std::vector<std::string> asked, alerts, revealed;
  bool answer = false;
  int permissionsOpened = 0;

  void SetUp() override {
    auto neighbours = standin::makeStandIns(nullptr, settings, &handles);
    platform::addDesktopServices(neighbours, desktop, settings);
    server = std::make_unique<Server>(std::move(neighbours), loaded, settings, desktop.workspace);
    loaded.reload();
  }
  // The callbacks capture the fixture, so a pane must not outlive it; the tests keep theirs inside
  // the test body. `answer` is read when a question is asked, so a test can change it between two
  // presses. Each question is recorded as its four texts joined by "|", the two button texts last.
  DeckSettingsActions actions() {
    return deckSettingsActions(DeckSettingsServices{
        .deck = loaded,
        .server = *server,
        .settings = settings,
        .dialogs = {.ask =
                        [this](const std::string& m, const std::string& i, const std::string& f, const std::string& s) {
                          asked.push_back(m + "|" + i + "|" + f + "|" + s);
                          return answer;
                        },
                    .alert = [this](const std::string& text) { alerts.push_back(text); },
                    .reveal = [this](const std::filesystem::path& p) { revealed.push_back(p.filename().string()); }},
        .openPermissions = [this] { ++permissionsOpened; },
    });
  }
  // Clicks and lets the deferred work and the refresh run.
  static void press(QAbstractButton* b) {
    // A failed ASSERT returns from press() only, and the calling test goes on.
    ASSERT_TRUE(b);
    b->click();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
};

TEST_F(PaneTest, ConsentBoxesShowTheStoredAnswerAfterEveryQuestion) {
  DeckSettingsPane pane(actions());
  pane.show();
  auto* clip = button(&pane, "Keep a clipboard history");
  auto* clear = button(&pane, "Clear History");
  auto* quote = button(&pane, "Get a new quote online each day");
  auto* claude = button(&pane, "Or read Claude usage from the Keychain");
  // The buttons are looked up by their visible texts, so a changed text stops the test here,
  // before a null pointer is used.
  ASSERT_TRUE(clip && clear && quote && claude);
  EXPECT_FALSE(clip->isChecked());
  EXPECT_FALSE(clear->isEnabled());
  EXPECT_TRUE(quote->isChecked());  // never set: on
  EXPECT_FALSE(claude->isChecked());
  EXPECT_TRUE(kestrune::testing::showsText(
      &pane, "From zenquotes.io; nothing about you is sent. Off, the iPad uses its own quotes."));

  // The click itself ticks the box before the question is answered, so a refusal has to untick it
  // again.
  handles.shell->answerFirst = false;  // "Not Now"
  press(clip);
  EXPECT_FALSE(clip->isChecked());
  EXPECT_FALSE(clear->isEnabled());
  handles.shell->answerFirst = true;
  press(clip);
  EXPECT_TRUE(clip->isChecked());
  EXPECT_TRUE(clear->isEnabled());
  EXPECT_EQ(settings.flag(clipboardHistoryConsentKey), true);
  // Pressed while the history is on, because click() does nothing on a disabled button. Clearing
  // must leave the consent alone: had it switched the box off, the next press would switch it on
  // again.
  press(clear);
  press(clip);
  EXPECT_FALSE(clip->isChecked());
  EXPECT_FALSE(clear->isEnabled());
  EXPECT_EQ(settings.flag(clipboardHistoryConsentKey), false);

  press(quote);
  EXPECT_FALSE(quote->isChecked());
  // An unset key counts as on here, so switching the quote off has to store an explicit false.
  EXPECT_EQ(settings.flag(fetchQuoteKey), false);
  press(claude);
  EXPECT_TRUE(claude->isChecked());
  press(claude);
  EXPECT_FALSE(claude->isChecked());
  press(button(&pane, "Open Permissions\u2026"));
  EXPECT_EQ(permissionsOpened, 1);
}

TEST_F(PaneTest, UndoPutsThePreviousDeckBackAndResetKeepsABackup) {
  DeckStore store(folder.path());
  const auto deckFile = store.deckFileURL();
  // Taken before any edit: both the undo and the reset must give back exactly these bytes.
  const std::string starter = fileText(deckFile);
  DeckSettingsPane pane(actions());
  pane.show();
  auto* undo = button(&pane, "Undo Last Change\u2026");
  ASSERT_TRUE(undo);
  EXPECT_FALSE(undo->isEnabled());  // no deck.json.prev

  Layout edited = starterDeck();
  edited.pages[0].name = "Edited";
  store.saveDeck(edited);
  loaded.reload();
  // The save went through the store and not the pane, so the pane has to be told to look again.
  pane.refresh();
  EXPECT_TRUE(undo->isEnabled());

  // Declined first: the question is still asked, which is why two are counted below, but the deck
  // stays edited.
  answer = false;
  press(undo);
  EXPECT_EQ(loaded.deck().pages[0].name, "Edited");
  answer = true;
  press(undo);
  EXPECT_EQ(fileText(deckFile), starter);
  EXPECT_NE(loaded.deck().pages[0].name, "Edited");
  // Undo uses up its copy, so a second undo isn't offered.
  EXPECT_FALSE(undo->isEnabled());
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0],
            "Undo the last layout change?|The deck goes back to how it was before the last edit saved from the "
            "iPad.|Undo|Cancel");

  // A broken undo copy is refused with its error; the deck stays.
  store.saveDeck(edited);
  loaded.reload();
  // The temporary stream closes at the end of the statement, so the broken copy is on disk before
  // the refresh. The button goes by the copy being there and not by its content: it can still be
  // pressed, and the error appears only then.
  std::ofstream(store.previousFile(), std::ios::binary) << "{ not json";
  pane.refresh();
  press(undo);
  EXPECT_EQ(alerts.size(), 1u);
  EXPECT_EQ(loaded.deck().pages[0].name, "Edited");

  press(button(&pane, "Reset to Starter Deck\u2026"));
  EXPECT_EQ(asked.back(),
            "Reset to the starter deck?|Your current deck.json is kept as a backup next to it.|Reset|Cancel");
  // Only the file name is recorded, so it is joined to the folder again below to read the backup.
  // The backup must hold the edited deck, the one that was current before the reset.
  ASSERT_EQ(revealed.size(), 1u);
  EXPECT_TRUE(revealed[0].starts_with("deck-backup-"));
  EXPECT_NE(fileText(folder.path() / revealed[0]).find("Edited"), std::string::npos);
  EXPECT_NE(loaded.deck().pages[0].name, "Edited");
  EXPECT_EQ(fileText(deckFile), starter);
}

TEST_F(PaneTest, SettingsSheetHoldsThePaneWithDoneInsideItsLowerRight) {
  QWidget window;
  window.resize(1240, 880);
  window.show();
  int made = 0;
  // The pane is made without a parent. The sheet takes it over and has to release it, which the
  // QPointer checks at the end.
  auto maker = [&]() -> QWidget* {
    ++made;
    return new DeckSettingsPane(actions());
  };
  EXPECT_FALSE(editor::DeckSettingsSheet::showSettings(&window, {}));  // no program behind it
  auto* sheet = editor::DeckSettingsSheet::showSettings(&window, maker);
  ASSERT_TRUE(sheet);
  // A refused second call must not run the maker either, so `made` stays at 1.
  EXPECT_FALSE(editor::DeckSettingsSheet::showSettings(&window, maker));  // one sheet at a time
  EXPECT_EQ(made, 1);
  EXPECT_EQ(sheet->windowTitle(), "Settings");
  EXPECT_EQ(sheet->size(), QSize(480, 600));
  QPointer<QWidget> pane = sheet->pane();
  ASSERT_TRUE(pane);

  const QRect c = sheet->rect();
  // The button's position is relative to its own parent, so it is mapped to the sheet before the
  // two rectangles are compared.
  const QRect b(sheet->doneButton()->mapTo(sheet, QPoint(0, 0)), sheet->doneButton()->size());
  // QRect's right() and bottom() are one less than the real edge, hence the + 1 on both sides. In
  // a sheet 480 wide and 600 high the button must end at 464 or before across, and at 588 or
  // before down.
  EXPECT_LE(b.right() + 1, c.right() + 1 - 16);
  EXPECT_GE(b.left(), c.center().x());
  EXPECT_LE(b.bottom() + 1, c.bottom() + 1 - 12);
  EXPECT_GE(b.top(), c.top());
  kestrune::testing::screenshot(sheet, "settings-sheet");

  QPointer<editor::DeckSettingsSheet> watched(sheet);
  QTest::keyClick(sheet, Qt::Key_Return);  // Return presses "Done"
  // Deferred deletes wait for an event loop, which this test doesn't run, so they are delivered by
  // hand before the pointers are checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(watched);
  EXPECT_FALSE(pane);  // released with the sheet
  ASSERT_TRUE(editor::DeckSettingsSheet::showSettings(&window, maker));
  EXPECT_EQ(made, 2);  // a new pane each time
}

}  // namespace
}  // namespace kestrune::app
