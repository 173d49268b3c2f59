// The page commands of the pull-down and the "+" chip against the real server: their
// questions, refusals, what lands in deck.json and which page the window shows next.
#include "model/StarterDeck.h"
#include "tests/editor/DeckWindowFixture.h"

namespace kestrune::testing {
namespace {

QStringList pageNames(const Layout& deck) {
  QStringList names;
  for (const auto& p : deck.pages) names << QString::fromStdString(p.name);
  return names;
}

class PageCommandsTest : public DeckWindowFixture {
 protected:
  // Runs a page command that asks a question, answering it.
  DialogAnswer* run(const QString& command, const QString& question, const QString& button,
                    std::optional<QString> typed = std::nullopt) {
    // The answer has to be in place before the trigger, because the question is asked and answered
    // inside trigger(); the check right after it relies on that.
    answer = std::make_unique<DialogAnswer>(question, button, std::move(typed));
    pageCommand(command)->trigger();
    EXPECT_TRUE(answer->answered) << command.toStdString();
    return answer.get();
  }
  // Owns the latest answer. The pointer run() returns is valid only until the next run() or
  // assignment, so a test reads what it needs from it first.
  std::unique_ptr<DialogAnswer> answer;
};

TEST_F(PageCommandsTest, NewPageProposesTheNextNumberTrimsTheNameAndShowsThePage) {
  open();
  auto* asked = run("New Page\u2026", "New page", "OK", "  Studio \n");
  // The starter deck has three pages, so the proposed number is 4; once Studio is added, the same
  // question proposes Page 5.
  EXPECT_EQ(asked->value, "Page 4");
  EXPECT_EQ(asked->placeholder, "Name");
  EXPECT_EQ(pageNames(deckOnDisk()), QStringList({"Desk", "Media", "Meeting", "Studio"}));
  EXPECT_EQ(pagesButton()->text(), "Studio");
  EXPECT_EQ(window->pageIndex(), 3u);
  // The chips are named by position, not by page name: Studio is the chip "Page 4".
  EXPECT_EQ(chipNames(), QStringList({"Page 1", "Page 2", "Page 3", "Page 4", "Add page"}));

  // The "+" chip asks the same; Cancel changes nothing.
  const std::string saved = read("deck.json");
  answer = std::make_unique<DialogAnswer>("New page", "Cancel");
  findControl<QAbstractButton>(window.get(), "Add page")->click();
  EXPECT_TRUE(answer->answered);
  EXPECT_EQ(answer->value, "Page 5");
  EXPECT_EQ(read("deck.json"), saved);

  // Refusals: an empty name, and a name a page has (whose page is then shown).
  run("New Page\u2026", "New page", "OK", "");
  EXPECT_EQ(errorLine(), "A page needs a name.");
  // The space is trimmed before the names are compared, so this counts as a second Media.
  run("New Page\u2026", "New page", "OK", " Media");
  EXPECT_EQ(errorLine(), "two pages share a name");
  EXPECT_EQ(pagesButton()->text(), "Media");
  EXPECT_EQ(read("deck.json"), saved);
}

TEST_F(PageCommandsTest, RenameKeepsThePageCurrentAndItsFolderKeysFollow) {
  open();
  findControl<QAbstractButton>(window.get(), "Page 3")->click();
  // The name holds an ampersand and tags, which Qt widgets can take for a mnemonic or rich text;
  // it has to come through the file and the menu unchanged.
  auto* asked = run("Rename Page\u2026", "Rename page", "OK", "Calls & <i>Zoom</i>");
  EXPECT_EQ(asked->value, "Meeting");
  const Layout disk = deckOnDisk();
  EXPECT_EQ(pageNames(disk), QStringList({"Desk", "Media", "Calls & <i>Zoom</i>"}));
  // Module 13 of Desk is the folder key that opened Meeting. The index follows the starter deck's
  // order, so a module inserted before it there breaks this line.
  EXPECT_EQ(disk.pages[0].modules[13].page, "Calls & <i>Zoom</i>");
  EXPECT_EQ(window->pageIndex(), 2u);
  EXPECT_EQ(pageMenuTexts()[2], "* Calls & <i>Zoom</i>  (folder)");
  run("Rename Page\u2026", "Rename page", "OK", "Desk");
  EXPECT_EQ(errorLine(), "two pages share a name");
}

TEST_F(PageCommandsTest, MovesStopAtTheEndsAndTheMovedPageStaysOnScreen) {
  open();
  const std::string saved = read("deck.json");
  // Desk is already first, so the command leaves the file as it was and reports no error.
  pageCommand("Move Page Earlier")->trigger();
  EXPECT_EQ(read("deck.json"), saved);
  EXPECT_EQ(errorLine(), "");

  findControl<QAbstractButton>(window.get(), "Page 2")->click();
  // Media goes from index 1 to 2 and the shown index goes with it; had it stayed at 1, Meeting
  // would be on screen.
  pageCommand("Move Page Later")->trigger();
  EXPECT_EQ(pageNames(deckOnDisk()), QStringList({"Desk", "Meeting", "Media"}));
  EXPECT_EQ(window->pageIndex(), 2u);
  EXPECT_EQ(pagesButton()->text(), "Media");
  const std::string moved = read("deck.json");
  pageCommand("Move Page Later")->trigger();
  EXPECT_EQ(read("deck.json"), moved);

  pageCommand("Move Page Earlier")->trigger();
  EXPECT_EQ(pageNames(deckOnDisk()), QStringList({"Desk", "Media", "Meeting"}));
  EXPECT_EQ(window->pageIndex(), 1u);
}

TEST_F(PageCommandsTest, AMoveThatIsNotSavedKeepsThePageShown) {
  open();
  Layout outside = deckOnDisk();
  outside.pages[0].name = "Outside";
  // The file now differs from the deck the window loaded, so the move runs into the conflict
  // question.
  folder.write("deck.json", *encodeDeck(outside));
  answer = std::make_unique<DialogAnswer>("deck.json was changed outside Kestrune", "Load File");
  pageCommand("Move Page Later")->trigger();
  EXPECT_TRUE(answer->answered);
  EXPECT_EQ(pageNames(deckOnDisk()), QStringList({"Outside", "Media", "Meeting"}));
  // Load File drops the move, so the index has to stay 0. Following the move to 1 regardless would
  // show Media.
  EXPECT_EQ(window->pageIndex(), 0u);
  EXPECT_EQ(pagesButton()->text(), "Outside");
}

TEST_F(PageCommandsTest, DeleteAsksWithWhatGoesWithThePage) {
  Layout deck = starterDeck();
  deck.pages.push_back(Page{"Empty", {}, std::nullopt});
  Page two{"Two", {placedModule("a", "clock", 0, 0, 2, 1), placedModule("b", "clock", 2, 0, 2, 1)}, std::nullopt};
  deck.pages.push_back(two);
  writeDeck(deck);
  open();
  struct Case {
    QString chip, page, info;
  };
  // The cases go from the last page to the first, so a deletion does not shift the chip numbers of
  // those still to come. They cover a page with modules, an empty one, whose text leaves out the
  // module sentence, and one that a folder key opens, whose text names that key.
  const Case cases[] = {
      {"Page 5", "Two", "Its 2 module(s) go with it. You can undo with Ctrl+Z."},
      {"Page 4", "Empty", "You can undo with Ctrl+Z."},
      {"Page 3", "Meeting",
       "Its 4 module(s) go with it. Folder keys that open it are removed too: Meeting. You can undo with Ctrl+Z."},
  };
  for (const auto& c : cases) {
    findControl<QAbstractButton>(window.get(), c.chip)->click();
    const QString question = "Delete \u201C" + c.page + "\u201D?";
    // Cancel comes first and must leave the page in place, so that the same question can be asked
    // again and answered with Delete.
    answer = std::make_unique<DialogAnswer>(question, "Cancel");
    pageCommand("Delete Page\u2026")->trigger();
    ASSERT_TRUE(answer->answered);
    EXPECT_TRUE(answer->texts.contains(c.info)) << answer->texts.join(" | ").toStdString();
    EXPECT_TRUE(pageNames(window->layout()).contains(c.page));
    run("Delete Page\u2026", question, "Delete");
    EXPECT_FALSE(pageNames(deckOnDisk()).contains(c.page));
  }
  // The folder key went with its page; the last page is shown after deleting the last.
  const Layout disk = deckOnDisk();
  EXPECT_EQ(pageNames(disk), QStringList({"Desk", "Media"}));
  EXPECT_EQ(disk.pages[0].modules.size(), starterDeck().pages[0].modules.size() - 1);
  EXPECT_EQ(window->pageIndex(), 1u);

  // The only page stays.
  run("Delete Page\u2026", "Delete \u201CMedia\u201D?", "Delete");
  // The question comes up even for the only page; the refusal follows once Delete is chosen.
  run("Delete Page\u2026", "Delete \u201CDesk\u201D?", "Delete");
  EXPECT_EQ(errorLine(), "A deck needs at least one page.");
  EXPECT_EQ(pageNames(deckOnDisk()), QStringList({"Desk"}));

  // Undo brings the pages back one by one.
  window->undo();
  // One undo restores Media, so the refused deletion of Desk left no undo step of its own.
  EXPECT_EQ(pageNames(deckOnDisk()), QStringList({"Desk", "Media"}));
}

}  // namespace
}  // namespace kestrune::testing
