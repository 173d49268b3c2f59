// "Edit Deck…" chosen twice builds the editor window once; the second time it is
// reloaded from the server's deck and shown again.
#include "app/DeckEditor.h"

#include <QMenuBar>

#include "tests/editor/DeckWindowFixture.h"

namespace kestrune::testing {
namespace {

class DeckEditorTest : public DeckWindowFixture {};

TEST_F(DeckEditorTest, OpeningTwiceBuildsTheWindowOnce) {
  open();  // the server and its deck
  window.reset();
  int built = 0;
  app::DeckEditor editor([&] {
    ++built;
    return std::make_unique<editor::DeckWindowController>(loaded, server->macroProgressed,
                                                          editor::DeckWindowController::Sources{});
  });
  EXPECT_EQ(editor.window(), nullptr);
  editor::DeckWindowController& first = editor.open();
  EXPECT_TRUE(first.isVisible());
  first.close();
  EXPECT_FALSE(first.isVisible());

  Layout outside = loaded.deck();
  outside.pages[0].name = "Elsewhere";
  writeDeck(outside);
  loaded.reload();
  editor::DeckWindowController& second = editor.open();
  EXPECT_EQ(&second, &first);
  EXPECT_EQ(built, 1);
  EXPECT_TRUE(second.isVisible());
  EXPECT_EQ(findControl<QToolButton>(&second, "Pages")->text(), "Elsewhere");
  EXPECT_EQ(second.menuBar()->actions().size(), 3);
}

}  // namespace
}  // namespace kestrune::testing
