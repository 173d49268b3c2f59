// The editor window over the real server: what the header, chips and inspector panel
// show for the starter deck and after deck.json changes outside, macro progress, the
// menu bar, closing, and pictures of the window.
#include <QMenuBar>

#include "tests/editor/DeckWindowFixture.h"

namespace kestrune::testing {
namespace {

using Texts = QStringList;

const Texts kCommands{
    "---", "New Page\u2026", "Rename Page\u2026", "Move Page Earlier", "Move Page Later", "Delete Page\u2026"};

class DeckWindowTest : public DeckWindowFixture {};

TEST_F(DeckWindowTest, PullDownAndChipsFollowTheStarterDeckThePagesChosenAndOutsideChanges) {
  open();
  EXPECT_EQ(window->centralWidget()->size(), QSize(1240, 880));
  EXPECT_EQ(window->minimumSize(), QSize(1060, 740));
  EXPECT_EQ(pagesButton()->text(), "Desk");
  EXPECT_EQ(pageMenuTexts(), Texts({"* Desk", "Media", "Meeting  (folder)"}) + kCommands);
  EXPECT_EQ(chipNames(), Texts({"Page 1", "Page 2", "Page 3", "Add page"}));
  EXPECT_TRUE(findControl<QLabel>(window.get(), "Select a key to configure its action."));
  for (const char* control : {"Page settings", "Settings"})
    EXPECT_TRUE(findControl<QAbstractButton>(window.get(), control)) << control;

  // A chip and a pull-down item choose pages; the page's modules are on the canvas.
  findControl<QAbstractButton>(window.get(), "Page 3")->click();
  EXPECT_EQ(pagesButton()->text(), "Meeting");
  EXPECT_EQ(pageMenuTexts(), Texts({"Desk", "Media", "* Meeting  (folder)"}) + kCommands);
  EXPECT_TRUE(canvas()->folderPage);
  pageCommand("Media")->trigger();
  EXPECT_EQ(pagesButton()->text(), "Media");

  // A selection on the canvas; the chip of the page shown changes nothing.
  QTest::mouseClick(canvas(), Qt::LeftButton, {}, moduleCentre("Mute"));
  EXPECT_EQ(window->selectedId(), "mute");
  EXPECT_FALSE(findControl<QLabel>(window.get(), "Select a key to configure its action."));
  findControl<QAbstractButton>(window.get(), "Page 2")->click();
  EXPECT_EQ(window->selectedId(), "mute");

  // Another program leaves one page whose name needs no markup, and keeps the key: the
  // window shows the last page, by position, and keeps the selection.
  Layout outside = loaded.deck();
  outside.pages.erase(outside.pages.begin() + 1, outside.pages.end());
  outside.pages[0].name = "<b>R&D</b>";
  Module mute = loaded.deck().pages[1].modules[5];
  ASSERT_EQ(mute.id, "mute");
  mute.x = 7;
  mute.y = 4;
  ASSERT_EQ(outside.pages[0].modules[13].id, "meeting");
  outside.pages[0].modules.erase(outside.pages[0].modules.begin() + 13);  // its page goes
  outside.pages[0].modules.push_back(mute);
  writeDeck(outside);
  loaded.reload();
  EXPECT_EQ(pagesButton()->text().replace("&&", "&"), "<b>R&D</b>");
  EXPECT_EQ(pageMenuTexts(), Texts({"* <b>R&D</b>"}) + kCommands);
  EXPECT_EQ(chipNames(), Texts({"Page 1", "Add page"}));
  EXPECT_EQ(findControl<QAbstractButton>(window.get(), "Page 1")->toolTip(), "<p>&lt;b&gt;R&amp;D&lt;/b&gt;</p>");
  EXPECT_EQ(window->selectedId(), "mute");

  // A deck without it clears the selection; a broken file changes nothing.
  outside.pages[0].modules.pop_back();
  writeDeck(outside);
  loaded.reload();
  EXPECT_EQ(window->selectedId(), std::nullopt);
  EXPECT_TRUE(findControl<QLabel>(window.get(), "Select a key to configure its action."));
  folder.write("deck.json", "{ not json");
  loaded.reload();
  EXPECT_EQ(pagesButton()->text().replace("&&", "&"), "<b>R&D</b>");
  EXPECT_EQ(window->layout().pages.size(), 1u);
}

TEST_F(DeckWindowTest, MacroProgressTexts) {
  open();
  QLabel status;
  struct Case {
    std::int64_t step, total;
    std::optional<std::string> error;
    QString shown;
  };
  const Case cases[] = {
      {1, 3, std::nullopt, "Step 1 of 3\u2026"},
      {3, 3, std::nullopt, "Step 3 of 3\u2026"},
      {4, 3, std::nullopt, "Done."},
      {2, 1, std::nullopt, "Done."},
      {1, 1, std::nullopt, "Step 1 of 1\u2026"},
      {5, 3, "Unlock the Mac to run macros.", "Unlock the Mac to run macros."},
  };
  // Reports that come before a label exists are kept for the label built later.
  server->macroProgressed.notify("k", 2, 5, std::nullopt);
  window->setMacroStatusLabel(&status);
  EXPECT_EQ(status.text(), "Step 2 of 5\u2026");
  for (const auto& c : cases) {
    server->macroProgressed.notify("k", c.step, c.total, c.error);
    EXPECT_EQ(status.text(), c.shown) << c.step << "/" << c.total;
    EXPECT_EQ(window->macroStatusText(), c.shown.toStdString());
  }
}

TEST_F(DeckWindowTest, AMacroPressedOnTheIPadReportsItsStepsInTheWindow) {
  open();
  Layout deck = window->layout();
  Module macro = placedModule("mac-macro1", "key", 7, 5);
  macro.title = "Two steps";
  macro.action = Action{"macro",
                        "",
                        std::nullopt,
                        std::vector<Action>{{"media", "playpause", {}, {}, {}}, {"media", "next", {}, {}, {}}},
                        {}};
  deck.pages[1].modules.push_back(macro);
  writeDeck(deck);
  loaded.reload();
  pairIPad();
  QLabel status;
  window->setMacroStatusLabel(&status);
  QStringList seen;
  const auto progressFollowed =
      server->macroProgressed.subscribe([&](const std::string&, std::int64_t, std::int64_t,
                                            const std::optional<std::string>&) { seen << status.text(); });
  ipad->send(Json{{"type", "press"}, {"id", "mac-macro1"}});
  EXPECT_TRUE(pumpUntil([&] { return status.text() == "Done."; }, 10000)) << status.text().toStdString();
  EXPECT_EQ(seen, Texts({"Step 1 of 2\u2026", "Step 2 of 2\u2026", "Done."}));
}

TEST_F(DeckWindowTest, MenuBarIsInstalledOnceWithTheLinuxKeysAndClosingOnlyHides) {
  open();
  window->showWindow();
  window->showWindow();
  QMenuBar* bar = window->menuBar();
  QStringList shown;
  for (QAction* top : bar->actions()) {
    shown << top->text();
    for (QAction* item : top->menu()->actions()) shown << "  " + item->text() + " " + item->shortcut().toString();
  }
  EXPECT_EQ(shown,
            Texts({"Kestrune", "  Quit Kestrune Ctrl+Q", "Edit", "  Undo Ctrl+Z", "  Redo Ctrl+Shift+Z", "  Cut Ctrl+X",
                   "  Copy Ctrl+C", "  Paste Ctrl+V", "  Select All Ctrl+A", "Window", "  Close Ctrl+W"}));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->centralWidget()->size(), QSize(1240, 880));

  // Ctrl+W hides the window; the controller and its deck stay and follow reloads.
  QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(window->isVisible());
  Layout outside = loaded.deck();
  outside.pages[0].name = "While closed";
  writeDeck(outside);
  loaded.reload();
  EXPECT_EQ(pagesButton()->text(), "While closed");
  window->showWindow();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->menuBar()->actions().size(), 3);
}

TEST_F(DeckWindowTest, PicturesOfTheWindow) {
  open();
  window->showWindow();
  window->showError("It doesn't fit there.");
  QTest::mouseClick(canvas(), Qt::LeftButton, {}, moduleCentre("Spotlight"));
  const QImage shot = window->centralWidget()->grab().toImage();
  ASSERT_EQ(shot.size(), QSize(1240, 880) * shot.devicePixelRatio());
  // The window's own dark background in the header, the library column on the right.
  EXPECT_TRUE(near(shot.pixel(5, 5), editor::Theme::window)) << describe(shot.pixel(5, 5));
  EXPECT_TRUE(near(shot.pixel(400, 870), editor::Theme::inspector)) << describe(shot.pixel(400, 870));
  if (const char* dir = std::getenv("KESTRUNE_SHOT_DIR")) {
    shot.save(QString(dir) + "/editor-window.png");
    window->showPage(2);
    window->centralWidget()->grab().save(QString(dir) + "/editor-window-folder.png");
  }
}

}  // namespace
}  // namespace kestrune::testing
