// The page settings popover driven by its visible texts over an in-memory editor context.
#include "editor/sheets/PageSettingsPopover.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "testing/MemoryEditorContext.h"
#include "testing/WidgetFinder.h"

namespace kestrune::editor {
namespace {

using kestrune::testing::button;
using kestrune::testing::findNamed;
using kestrune::testing::labelTexts;
using kestrune::testing::menuItem;
using kestrune::testing::menuTitles;

// The note under the apps heading has two wordings: this one for a page without apps, the next
// once it has some.
const std::string kNoneYet = "The iPad switches to this page while one of these apps is in front. None yet.";
const std::string kGoesBack = "The iPad switches to this page while one of these apps is in front, then goes back.";

// The modules come last here so that they can be left out, though Page itself takes them before
// the apps.
Page pageWith(std::string name, std::optional<std::vector<std::string>> apps, std::vector<Module> modules = {}) {
  return Page{std::move(name), std::move(modules), std::move(apps)};
}

// The order of the members matters. The application has to exist before any widget, and since
// members are destroyed in reverse, the popover and the context go before the window they were
// given.
struct PopoverTest : ::testing::Test {
  kestrune::testing::WidgetApp app;
  QWidget window;
  // Owned by the window as its parent, so nothing deletes it here.
  QPushButton* gear = new QPushButton("Page settings", &window);
  standin::MemoryEditorContext context{Layout{}, &window};
  PageSettingsPopover popover{context,
                              {.installedAppNames =
                                   [] {
                                     // One name has an ampersand, which a Qt menu would take for a
                                     // mnemonic unless it is escaped.
                                     return std::vector<std::string>{"Music", "Notes", "Safari", "Tom & Jerry"};
                                   }},
                              &window};

  void SetUp() override {
    // A folder key on Desk that opens Media, so that renaming Media has a key to carry along.
    Module folder = kestrune::testing::moduleAt("f", "folder", 0, 0);
    folder.page = "Media";
    context.setDeck(
        Layout{{pageWith("Desk", std::nullopt, {folder}), pageWith("Media", std::vector<std::string>{"Music"}),
                pageWith("Meeting", std::vector<std::string>{"Safari"})},
               std::nullopt,
               std::nullopt});
    // Each commit rebuilds the popover's contents, so the tests look up fields, buttons and menu
    // entries again after an edit instead of keeping pointers to them.
    context.onCommitted = [this] { popover.refresh(); };
    window.resize(600, 400);
    window.show();
  }
  const Page& page(std::size_t i) const { return context.layout().pages.at(i); }
};

TEST_F(PopoverTest, APageWithoutAppsShowsTheHeadingNameRowAndTheEmptyNote) {
  popover.toggle(gear);
  ASSERT_TRUE(popover.isVisible());
  EXPECT_EQ(popover.content()->width(), 340);
  EXPECT_EQ(labelTexts(&popover), (std::vector<std::string>{"Page", "Name", "Shows for these apps", kNoneYet}));
  EXPECT_EQ(findNamed<QLineEdit>(&popover, "Name")->text(), "Desk");
  // An application of another page is offered with that page's name.
  EXPECT_EQ(menuTitles(&popover, "Add app\u2026"),
            (std::vector<std::string>{"Music \u2014 on \u201CMedia\u201D", "Notes",
                                      "Safari \u2014 on \u201CMeeting\u201D", "Tom & Jerry"}));
  kestrune::testing::screenshot(&popover, "page-settings-empty");
  popover.toggle(gear);  // the button again closes it
  EXPECT_FALSE(popover.isVisible());
}

TEST_F(PopoverTest, ClickingTheButtonWhileShownOnlyClosesIt) {
  // With the popover as context object, the connection ends when it is destroyed, which happens
  // before the button goes.
  QObject::connect(gear, &QPushButton::clicked, &popover, [this] { popover.toggle(gear); });
  QTest::mouseClick(gear, Qt::LeftButton);
  ASSERT_TRUE(popover.isVisible());
  // The press reaches the popup first, which closes without handing it on.
  QTest::mouseClick(gear, Qt::LeftButton);
  EXPECT_FALSE(popover.isVisible());
  // The third click opens it again, so the press that closed it leaves nothing behind that
  // swallows a later click.
  QTest::mouseClick(gear, Qt::LeftButton);
  EXPECT_TRUE(popover.isVisible());
}

TEST_F(PopoverTest, AddingMovesAnAppAndRemovingTheLastClearsTheList) {
  context.setPage(0);
  popover.toggle(gear);
  // The entry's text also names the page that has the app, but only "Music" may be stored. Media
  // loses its sole app and ends up with no list rather than an empty one.
  menuItem(&popover, "Add app\u2026", "Music \u2014 on \u201CMedia\u201D")->trigger();
  EXPECT_EQ(page(0).apps, std::vector<std::string>{"Music"});
  EXPECT_FALSE(page(1).apps);
  EXPECT_EQ(page(2).apps, std::vector<std::string>{"Safari"});
  menuItem(&popover, "Add app\u2026", "Tom & Jerry")->trigger();
  EXPECT_EQ(page(0).apps, (std::vector<std::string>{"Music", "Tom & Jerry"}));
  auto texts = labelTexts(&popover);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Tom & Jerry"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), kGoesBack), texts.end());
  // Apps the page already has are no longer offered; Safari still is, as it belongs to Meeting.
  EXPECT_EQ(menuTitles(&popover, "Add app\u2026"),
            (std::vector<std::string>{"Notes", "Safari \u2014 on \u201CMeeting\u201D"}));
  kestrune::testing::screenshot(&popover, "page-settings");

  button(&popover, "Remove Music")->click();
  button(&popover, "Remove Tom & Jerry")->click();
  EXPECT_FALSE(page(0).apps);
  texts = labelTexts(&popover);
  // The note is the last label, so back() finds it once both app rows are gone.
  EXPECT_EQ(texts.back(), kNoneYet);
}

TEST_F(PopoverTest, RenamingTrimsAndFolderKeysFollowRefusalsGoToTheErrorLine) {
  context.setPage(1);
  popover.toggle(gear);
  // Focus is set first because the rename rebuilds the field, and the check below wants the new
  // one to have the focus again.
  findNamed<QLineEdit>(&popover, "Name")->setFocus();
  ASSERT_TRUE(kestrune::testing::typeAndEnd(findNamed<QLineEdit>(&popover, "Name"), "  Tunes  "));
  EXPECT_EQ(page(1).name, "Tunes");
  EXPECT_EQ(page(0).modules[0].page, "Tunes");
  EXPECT_EQ(findNamed<QLineEdit>(&popover, "Name")->text(), "Tunes");
  // The rebuilt field has the focus, as the one typed into had.
  EXPECT_EQ(popover.focusWidget(), findNamed<QLineEdit>(&popover, "Name"));

  ASSERT_TRUE(kestrune::testing::typeAndEnd(findNamed<QLineEdit>(&popover, "Name"), "   "));
  // Both entries are refused, the blank one and the name of page 0, so two errors are expected and
  // the page stays Tunes.
  ASSERT_TRUE(kestrune::testing::typeAndEnd(findNamed<QLineEdit>(&popover, "Name"), "Desk"));
  ASSERT_EQ(context.errors.size(), 2u);
  EXPECT_EQ(context.errors[0], "A page needs a name.");
  EXPECT_EQ(page(1).name, "Tunes");
}

TEST_F(PopoverTest, DeckTextsShowAsPlainText) {
  context.setDeck(
      Layout{{pageWith("<b>bold</b>", std::vector<std::string>{"<img src=x>"})}, std::nullopt, std::nullopt});
  popover.toggle(gear);
  // QLabel guesses the format by default and would render these names as markup, so every label
  // has to be set to plain text.
  for (auto* label : popover.findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
  auto texts = labelTexts(&popover);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "<img src=x>"), texts.end());
}

}  // namespace
}  // namespace kestrune::editor
