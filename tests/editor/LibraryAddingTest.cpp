// Adding from the library into the window over the real server: the new module saved
// and selected, a shortcut key's recorder, a macro key's steps, a full page's refusal
// and a drop at a cell.
#include <QDragEnterEvent>
#include <QMimeData>
#include <QScopeGuard>

#include <future>

#include "editor/LibraryPayload.h"
#include "model/StarterDeck.h"
#include "tests/editor/DeckWindowFixture.h"

namespace kestrune::testing {
namespace {

class LibraryAddingTest : public DeckWindowFixture {
 protected:
  // The starter deck with an empty page "Blank" shown.
  void openOnBlankPage() {
    Layout deck = starterDeck();
    deck.pages.push_back(Page{"Blank", {}, std::nullopt});
    writeDeck(deck);
    open();
    findControl<QAbstractButton>(window.get(), "Page 4")->click();
  }
  std::vector<Module> blankPage() { return deckOnDisk().pages[3].modules; }
};

TEST_F(LibraryAddingTest, TwoOpenAppKeysGetTheirOwnIdsAndTheNewOneIsSelected) {
  openOnBlankPage();
  pairIPad();
  addFromPalette("Open App");
  addFromPalette("Open App");
  const auto modules = blankPage();
  ASSERT_EQ(modules.size(), 2u);
  for (const auto& m : modules) {
    EXPECT_EQ(m.title, "Finder");
    EXPECT_EQ(m.action->type, "app");
    EXPECT_EQ(m.action->value, "Finder");
    EXPECT_EQ(m.id.rfind("mac-", 0), 0u) << m.id;
  }
  EXPECT_NE(modules[0].id, modules[1].id);
  EXPECT_EQ(std::make_pair(modules[0].x, modules[1].x), std::make_pair(std::int64_t{0}, std::int64_t{1}));
  EXPECT_EQ(window->selectedId(), modules[1].id);
  EXPECT_TRUE(recorded.empty());
  auto d = nextToIPad("deck");
  ASSERT_TRUE(d);
  // Undo takes the last one away again.
  window->undo();
  EXPECT_EQ(blankPage().size(), 1u);
  EXPECT_EQ(window->selectedId(), std::nullopt);
}

// The sound server can be slow to answer the first time: the window opens and works
// while the outputs are read, and the library offers them once they come.
TEST_F(LibraryAddingTest, TheSoundOutputsComeWithoutHoldingTheWindow) {
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  bool released = false;
  // A failed check must not leave the read waiting for good.
  auto release = qScopeGuard([&] {
    if (!released) answer.set_value();
  });
  soundOutputs = [answered] {
    answered.wait();
    return std::vector<editor::LibraryOutput>{{"speakers", "Speakers"}};
  };
  auto offersSpeakers = [&] {
    for (const auto& category : window->library()->all)
      for (const auto& item : category.items)
        if (item.title == "Speakers") return true;
    return false;
  };
  openOnBlankPage();
  EXPECT_FALSE(offersSpeakers());
  addFromPalette("Open App");
  EXPECT_EQ(blankPage().size(), 1u);
  answer.set_value();
  released = true;
  EXPECT_TRUE(QTest::qWaitFor(offersSpeakers, scaledMs(10000)));
}

TEST_F(LibraryAddingTest, AShortcutKeyWithoutKeysRecordsAndAMacroKeyOpensItsSteps) {
  openOnBlankPage();
  QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(canvas()->width() / 2, canvas()->height() / 2));
  addFromPalette("Keyboard Shortcut");
  ASSERT_EQ(blankPage().size(), 1u);
  const Module shortcut = blankPage()[0];
  EXPECT_EQ(shortcut.action->type, "hotkey");
  EXPECT_EQ(window->selectedId(), shortcut.id);
  EXPECT_EQ(recorded, std::vector<std::string>{shortcut.id});
  EXPECT_EQ(window->recordId(), std::nullopt);

  // A function key carries its shortcut: selected, no recording.
  addFromPalette("F5 key");
  EXPECT_EQ(blankPage().size(), 2u);
  EXPECT_EQ(recorded.size(), 1u);

  addFromPalette("Macro");
  const Module macro = blankPage().back();
  EXPECT_EQ(macro.action->type, "macro");
  EXPECT_EQ(window->selectedId(), macro.id);
  EXPECT_TRUE(stepsFor.empty()) << "the sheet opens once the window has refreshed";
  EXPECT_TRUE(pumpUntil([&] { return !stepsFor.empty(); }));
  EXPECT_EQ(stepsFor, std::vector<std::string>{macro.id});
  EXPECT_EQ(recorded.size(), 1u);
}

TEST_F(LibraryAddingTest, AFullPageGivesItsTextAndADropLandsAtItsCell) {
  Layout deck = starterDeck();
  Page full{"Full", {}, std::nullopt};
  for (int i = 0; i < 48; ++i) {
    Module m = placedModule("k" + std::to_string(i), "key", i % 8, i / 8);
    m.title = "K";
    m.action = Action{"app", "Finder", {}, {}, {}};
    full.modules.push_back(m);
  }
  deck.pages.push_back(full);
  deck.pages.push_back(Page{"Blank", {}, std::nullopt});
  writeDeck(deck);
  open();
  findControl<QAbstractButton>(window.get(), "Page 4")->click();
  const std::string saved = read("deck.json");
  addFromPalette("Clock");
  EXPECT_EQ(errorLine(), "This page is full. Remove or shrink a module to make space.");
  EXPECT_EQ(read("deck.json"), saved);

  // A clock dragged from the palette onto the blank page's cell at column 3, row 4.
  findControl<QAbstractButton>(window.get(), "Page 5")->click();
  std::unique_ptr<QMimeData> data(editor::libraryMimeData({{"type", "clock"}}));
  const auto cell = canvas()->gridGeometry();
  const QPointF at = cell.cellRect(3, 4).center();
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas(), &enter);
  QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas(), &drop);
  const auto modules = deckOnDisk().pages[4].modules;
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(std::make_tuple(modules[0].type, modules[0].x, modules[0].y), std::make_tuple("clock", 3, 4));
  EXPECT_EQ(errorLine(), "");
}

}  // namespace
}  // namespace kestrune::testing
