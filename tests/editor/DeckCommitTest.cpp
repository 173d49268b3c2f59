// Every edit of the window is saved through one commit: deck.json and deck.json.prev on
// disk, the server's revision and a connected iPad; the conflict with a file changed
// outside, refused edits in the error line, and whole-deck undo and redo.
#include <QMenuBar>

#include "editor/core/ModuleSettings.h"
#include "tests/editor/DeckWindowFixture.h"

namespace kestrune::testing {
namespace {

// Where a module of the first page is.
std::pair<std::int64_t, std::int64_t> cellOf(const Layout& deck, const std::string& id) {
  for (const auto& m : deck.pages[0].modules)
    if (m.id == id) return {m.x, m.y};
  return {-1, -1};
}

using Cell = std::pair<std::int64_t, std::int64_t>;
const Cell kMicHome{0, 2}, kSpotlightHome{1, 2};

class DeckCommitTest : public DeckWindowFixture {
 protected:
  void menuCommand(const QString& title) {
    for (QAction* top : window->menuBar()->actions())
      if (QAction* item = menuItem(top->menu(), title)) return item->trigger();
    ADD_FAILURE() << "no menu item " << title.toStdString();
  }
  // Another program rewrites deck.json: the first page gets another name.
  std::string changeOutside(const std::string& pageName = "Outside") {
    Layout outside = deckOnDisk();
    outside.pages[0].name = pageName;
    folder.write("deck.json", *encodeDeck(outside));
    return read("deck.json");
  }
  // The iPad's next deck: its revision and where the first page's module is.
  std::pair<std::int64_t, Cell> ipadDeck(const std::string& id) {
    auto d = nextToIPad("deck");
    if (!d) return {-1, {}};
    for (const auto& m : (*d)["pages"][0]["modules"])
      if (m["id"] == id) return {(*d)["rev"].get<std::int64_t>(), {m["x"], m["y"]}};
    return {(*d)["rev"].get<std::int64_t>(), {-1, -1}};
  }
};

TEST_F(DeckCommitTest, DraggingMicOntoSpotlightSwapsThemOnDiskAndUndoAndRedoRewriteTheFile) {
  open();
  window->showWindow();
  pairIPad();
  const std::string starter = read("deck.json");
  const std::int64_t rev = loaded.rev();

  dragModule("Mic", "Spotlight");
  Layout saved = deckOnDisk();
  EXPECT_EQ(cellOf(saved, "mic"), kSpotlightHome);
  EXPECT_EQ(cellOf(saved, "spotlight"), kMicHome);
  EXPECT_EQ(read("deck.json.prev"), starter);
  EXPECT_EQ(loaded.rev(), rev + 1);
  EXPECT_EQ(ipadDeck("mic"), std::make_pair(rev + 1, kSpotlightHome));
  EXPECT_EQ(cellOf(window->layout(), "mic"), kSpotlightHome);
  const std::string swapped = read("deck.json");

  menuCommand("Undo");
  EXPECT_EQ(cellOf(deckOnDisk(), "mic"), kMicHome);
  EXPECT_EQ(read("deck.json.prev"), swapped);
  EXPECT_EQ(loaded.rev(), rev + 2);
  EXPECT_EQ(ipadDeck("mic"), std::make_pair(rev + 2, kMicHome));

  menuCommand("Redo");
  EXPECT_EQ(read("deck.json"), swapped);
  EXPECT_EQ(loaded.rev(), rev + 3);
  EXPECT_EQ(ipadDeck("mic"), std::make_pair(rev + 3, kSpotlightHome));

  // Ctrl+Z on the canvas undoes too; with nothing left, Undo changes nothing.
  canvas()->setFocus();
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(cellOf(deckOnDisk(), "mic"), kMicHome);
  const std::string before = read("deck.json");
  menuCommand("Undo");
  EXPECT_EQ(read("deck.json"), before);
  EXPECT_EQ(loaded.rev(), rev + 4);
}

TEST_F(DeckCommitTest, ARefusedDropShowsItsTextAndChangesNothingTheNextGoodEditHidesIt) {
  open();
  const std::string starter = read("deck.json");
  const std::int64_t rev = loaded.rev();
  dragModule("Mic", "Clock");  // the clock cannot take the key's place
  EXPECT_EQ(errorLine(), "It doesn't fit there.");
  EXPECT_EQ(read("deck.json"), starter);
  EXPECT_FALSE(exists("deck.json.prev"));
  EXPECT_EQ(loaded.rev(), rev);
  EXPECT_EQ(cellOf(window->layout(), "mic"), kMicHome);
  EXPECT_FALSE(window->history().canUndo());
  // Reloads and page changes leave the line alone; a saved edit hides it.
  loaded.reload();
  findControl<QAbstractButton>(window.get(), "Page 2")->click();
  findControl<QAbstractButton>(window.get(), "Page 1")->click();
  EXPECT_EQ(errorLine(), "It doesn't fit there.");
  dragModule("Mic", "Spotlight");
  EXPECT_EQ(errorLine(), "");
  EXPECT_EQ(cellOf(deckOnDisk(), "mic"), kSpotlightHome);
}

struct Conflict {
  const char* answer;
  bool removeFile;
};

void PrintTo(const Conflict& c, std::ostream* out) { *out << c.answer << (c.removeFile ? ", file removed" : ""); }

class ConflictTest : public DeckCommitTest, public ::testing::WithParamInterface<Conflict> {};

TEST_P(ConflictTest, AFileChangedOutsideAsksAndEachAnswerDoesWhatItSays) {
  const Conflict c = GetParam();
  open();
  pairIPad();
  const std::int64_t rev = loaded.rev();

  std::string outside;
  if (c.removeFile)
    fs::remove(folder.path() / "deck.json");
  else
    outside = changeOutside();
  DialogAnswer answer("deck.json was changed outside Kestrune", c.answer);
  dragModule("Mic", "Spotlight");
  ASSERT_TRUE(answer.answered);
  EXPECT_TRUE(answer.texts.contains(
      "Load the file to see those changes (your last edit is dropped), or keep your edit (the file's version is "
      "kept as deck.json.prev)."));
  EXPECT_EQ(errorLine(), "");
  EXPECT_EQ(loaded.rev(), rev + 1);
  const Layout disk = deckOnDisk();
  if (std::string(c.answer) == "Load File") {
    // The file as the other program left it (a removed one is the starter deck again);
    // the edit is gone and there is nothing to undo.
    EXPECT_EQ(cellOf(disk, "mic"), kMicHome);
    EXPECT_EQ(disk.pages[0].name, c.removeFile ? "Desk" : "Outside");
    if (!c.removeFile) {
      EXPECT_EQ(read("deck.json"), outside);
    }
    EXPECT_FALSE(exists("deck.json.prev"));
    EXPECT_EQ(pagesButton()->text(), QString::fromStdString(disk.pages[0].name));
    EXPECT_FALSE(window->history().canUndo());
  } else {
    // The edit on the window's copy, over the file; the other program's version kept.
    EXPECT_EQ(cellOf(disk, "mic"), kSpotlightHome);
    EXPECT_EQ(disk.pages[0].name, "Desk");
    EXPECT_EQ(exists("deck.json.prev"), !c.removeFile);
    if (!c.removeFile) {
      EXPECT_EQ(read("deck.json.prev"), outside);
    }
    EXPECT_TRUE(window->history().canUndo());
  }
  EXPECT_EQ(ipadDeck("mic").first, rev + 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConflictTest,
                         ::testing::Values(Conflict{"Load File", false}, Conflict{"Keep My Edit", false},
                                           Conflict{"Load File", true}, Conflict{"Keep My Edit", true}));

// Undo says nothing, whether its save works or meets a file changed outside: the error
// line keeps what a different, refused edit left there.
class UndoTest : public DeckCommitTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UndoTest, UndoKeepsTheErrorLineOfAnotherEdit) {
  const bool fileChangedOutside = GetParam();
  open();
  dragModule("Mic", "Spotlight");
  window->commit([](const Layout&) -> Layout { throw DeckError("A deck needs at least one page."); });
  ASSERT_EQ(errorLine(), "A deck needs at least one page.");
  const std::string outside = fileChangedOutside ? changeOutside() : std::string();

  window->undo();
  EXPECT_EQ(errorLine(), "A deck needs at least one page.");
  EXPECT_FALSE(window->history().canUndo());  // the step is used up either way
  if (fileChangedOutside) {
    EXPECT_EQ(read("deck.json"), outside);  // nothing written over the other program's file
    EXPECT_FALSE(window->history().canRedo());
  } else {
    EXPECT_EQ(cellOf(deckOnDisk(), "mic"), kMicHome);
    window->redo();
    EXPECT_EQ(cellOf(deckOnDisk(), "mic"), kSpotlightHome);
    EXPECT_EQ(errorLine(), "A deck needs at least one page.");
    // The next edit that is saved clears it.
    window->commit([](const Layout& deck) { return editor::setTitle(deck, "lock", "Lock it"); });
    EXPECT_EQ(errorLine(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(SavedOrRefused, UndoTest, ::testing::Bool());

TEST_F(DeckCommitTest, KeepMyEditThatNoLongerAppliesIsShownInTheErrorLine) {
  open();
  // The outside version is loaded while the alert is open (an iPad's save would do the
  // same): the key the edit moves is gone when the edit runs again.
  Layout outside = deckOnDisk();
  outside.pages[0].modules.erase(outside.pages[0].modules.begin() + 3);  // "mic"
  folder.write("deck.json", *encodeDeck(outside));
  QTimer::singleShot(0, [this] { loaded.reload(); });
  DialogAnswer answer("deck.json was changed outside Kestrune", "Keep My Edit");
  window->commit([](const Layout& deck) { return editor::moveModule(deck, "mic", 1, 2); });
  ASSERT_TRUE(answer.answered);
  EXPECT_EQ(errorLine(), "That module is no longer on the deck.");
  EXPECT_EQ(deckOnDisk().pages[0].modules.size(), outside.pages[0].modules.size());
}

TEST(DeckHistory, UndoAndRedoTakeTurnsAndAFreshEditForgetsRedo) {
  auto deck = [](const char* name) {
    Layout l;
    l.pages.push_back(Page{name, {}, std::nullopt});
    return l;
  };
  editor::DeckHistory history;
  std::vector<std::string> restored;
  Layout current = deck("B");
  // What the window does: restoring saves, and the save records the deck it replaced.
  auto restore = [&](const Layout& to) {
    restored.push_back(to.pages[0].name);
    history.record(current);
    current = to;
  };
  history.record(deck("A"));  // A → B
  EXPECT_FALSE(history.canRedo());
  EXPECT_TRUE(history.undo(restore));
  EXPECT_TRUE(history.canRedo());
  EXPECT_FALSE(history.canUndo());
  EXPECT_TRUE(history.redo(restore));
  EXPECT_TRUE(history.undo(restore));
  history.record(current);  // a fresh edit from A
  EXPECT_FALSE(history.canRedo());
  EXPECT_FALSE(history.redo(restore));
  EXPECT_EQ(restored, (std::vector<std::string>{"A", "B", "A"}));
  for (std::size_t i = 0; i < editor::DeckHistory::kLimit + 5; ++i) history.record(deck("X"));
  std::size_t steps = 0;
  while (history.undo([](const Layout&) {})) ++steps;
  EXPECT_EQ(steps, editor::DeckHistory::kLimit);
}

}  // namespace
}  // namespace kestrune::testing
