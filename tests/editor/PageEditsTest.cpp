/*
 * Checks the edits of pages, their app lists and hidden shortcuts on plain Layout values, with no
 * window or file involved. Each table case applies its edit to a fresh sample() deck; outcomeOf()
 * reduces the outcome to one string, either the summary() of the edited deck or the refusal, which
 * is compared with the expected text. Since the summary covers all pages, a case also fails when
 * an edit disturbs the order, apps or folder keys of a page it was not aimed at. The separate
 * tests at the end look at what the summary does not print, such as key titles and an added page's
 * modules.
 */
#include <gtest/gtest.h>

#include <functional>

#include "editor/core/ModuleEdits.h"
#include "editor/core/PageEdits.h"
#include "model/DeckQueries.h"
#include "tests/editor/EditFixtures.h"

using namespace kestrune;
using namespace kestrune::editor;
using namespace kestrune::editor::testing;

namespace {

// A, B, C and D; folder keys to B on A ("toB", titled) and on D (untitled "toB2"); a
// folder key to C on A; one favorite key. A has apps Safari and Notes, C has Mail.
Layout sample() {
  // B is opened from two different pages, so a rename or delete of it has to search the whole
  // deck; A is opened by no key.
  Layout deck = deckOf({page("A", {folderTo("toB", "B", 0, 0, "Bee"), folderTo("toC", "C", 1, 0, "Sea")}), page("B"),
                        page("C", {keyAt("k", 2, 2)}), page("D", {folderTo("toB2", "B", 3, 3)})});
  // B and D get no list at all, which is not the same as an empty one.
  deck.pages[0].apps = std::vector<std::string>{"Safari", "Notes"};
  deck.pages[2].apps = std::vector<std::string>{"Mail"};
  deck.favorites = std::vector<Module>{keyAt("fav", 0, 0)};
  return deck;
}

// A readable summary: page names with their apps, each folder key's target, favorites'
// targets and the hidden shortcuts.
std::string summary(const Layout& d) {
  std::string out;
  for (const auto& p : d.pages) {
    out += p.name;
    // A present but empty list would print as "A[]" and an absent one as "A", so the cases can
    // tell the two apart.
    if (p.apps) {
      out += "[";
      for (std::size_t i = 0; i < p.apps->size(); ++i) out += (i ? "," : "") + (*p.apps)[i];
      out += "]";
    }
    // Other kinds of module are not printed, so a case says nothing about them. A folder key
    // without a target ends in a bare ">".
    for (const auto& m : p.modules)
      if (m.type == "folder") out += " " + m.id + ">" + m.page.value_or("");
    out += "; ";
  }
  if (d.favorites)
    for (const auto& m : *d.favorites) out += "fav " + m.id + "; ";
  if (d.hiddenShortcuts) {
    // An app left with no paths would still print "hidden Safari:; ", which is how a leftover
    // entry shows. The path File, New Tab prints as "File>New Tab".
    for (const auto& [app, paths] : *d.hiddenShortcuts) {
      out += "hidden " + app + ":";
      for (const auto& path : paths) {
        out += " ";
        for (std::size_t i = 0; i < path.size(); ++i) out += (i ? ">" : "") + path[i];
      }
      out += "; ";
    }
  }
  return out;
}

struct PageCase {
  // Becomes the end of the test's name, so it must be unique and, as gtest demands, made of
  // letters, digits and underscores.
  std::string name;
  std::function<Layout(const Layout&)> edit;
  std::string expected;  // summary of the result, or the refusal
};

class PageEditTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageEditTest, EditsOrRefuses) { EXPECT_EQ(outcomeOf(sample(), GetParam().edit, summary), GetParam().expected); }

// The summary of sample() itself, for edits that change nothing; it has to be updated together
// with sample().
const std::string unchanged = "A[Safari,Notes] toB>B toC>C; B; C[Mail]; D toB2>B; fav fav; ";

// Some cases pin the order of the checks: a blank name is refused before a missing page is
// noticed, and a one-page deck refuses a delete even for an unknown name, which otherwise changes
// nothing. A move's target index counts the pages without the moved one: from 0 to 2 gives B, C,
// A, D. With four pages 3 is therefore the highest target, and 4 leaves the deck as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageEditTest,
    ::testing::Values(
        PageCase{"AddTrimsName", [](const Layout& d) { return addPage(d, " \t New \n"); },
                 "A[Safari,Notes] toB>B toC>C; B; C[Mail]; D toB2>B; New; fav fav; "},
        PageCase{"AddBlankName", [](const Layout& d) { return addPage(d, "   "); }, "A page needs a name."},
        PageCase{"AddDuplicate", [](const Layout& d) { return addPage(d, "B"); }, "two pages share a name"},
        PageCase{"RenameFoldersFollow", [](const Layout& d) { return renamePage(d, "B", " Bee "); },
                 "A[Safari,Notes] toB>Bee toC>C; Bee; C[Mail]; D toB2>Bee; fav fav; "},
        PageCase{"RenameToOwnName", [](const Layout& d) { return renamePage(d, "B", "B"); }, unchanged},
        PageCase{"RenameToOtherPage", [](const Layout& d) { return renamePage(d, "B", "C"); },
                 "two pages share a name"},
        PageCase{"RenameGonePage", [](const Layout& d) { return renamePage(d, "Z", "Y"); }, "That page is gone."},
        PageCase{"RenameBlankBeforeGone", [](const Layout& d) { return renamePage(d, "Z", " "); },
                 "A page needs a name."},
        PageCase{"DeleteTakesFolderKeys", [](const Layout& d) { return deletePage(d, "B"); },
                 "A[Safari,Notes] toC>C; C[Mail]; D; fav fav; "},
        PageCase{"DeleteUnknownName", [](const Layout& d) { return deletePage(d, "Z"); }, unchanged},
        PageCase{"DeleteLastPage", [](const Layout&) { return deletePage(deckOf({page("Only")}), "Nope"); },
                 "A deck needs at least one page."},
        PageCase{"AppsCleanedAndMovedHere",
                 [](const Layout& d) {
                   // After trimming, the two Safaris become one and the blanks drop out, leaving
                   // Safari and Mail. Both then leave their former pages: A keeps Notes, while C
                   // loses its only app and with it the list, so it prints without brackets.
                   return setPageApps(d, "B", {" Safari", "Safari", "", "Mail ", "  "});
                 },
                 "A[Notes] toB>B toC>C; B[Safari,Mail]; C; D toB2>B; fav fav; "},
        PageCase{"EmptyAppsBecomeAbsent",
                 [](const Layout& d) {
                   // Nothing is left after trimming, so the list is removed rather than stored
                   // empty, and no refusal is given.
                   return setPageApps(d, "A", {" ", ""});
                 },
                 "A toB>B toC>C; B; C[Mail]; D toB2>B; fav fav; "},
        PageCase{"AppsOfGonePage", [](const Layout& d) { return setPageApps(d, "Z", {"Safari"}); },
                 "That page is gone."},
        PageCase{"HideTwiceStoresOnce",
                 [](const Layout& d) {
                   return setShortcutHidden(setShortcutHidden(d, "Safari", {"File", "New Tab"}, true), "Safari",
                                            {"File", "New Tab"}, true);
                 },
                 unchanged + "hidden Safari: File>New Tab; "},
        PageCase{"ShowLastHiddenEmptiesTable",
                 [](const Layout& d) {
                   // Showing the only hidden path must also remove the Safari entry, or the
                   // summary would differ from the unchanged deck.
                   return setShortcutHidden(setShortcutHidden(d, "Safari", {"File"}, true), "Safari", {"File"}, false);
                 },
                 unchanged},
        PageCase{"ShowNotHidden", [](const Layout& d) { return setShortcutHidden(d, "Mail", {"File"}, false); },
                 unchanged},
        // The edit takes a blank name; the deck rules then refuse it like no name.
        PageCase{"BlankAppNameLeftToValidation",
                 [](const Layout& d) { return setShortcutHidden(d, "  ", {"Edit"}, true); },
                 "a hidden-shortcuts entry has no app name"},
        PageCase{"EmptyAppName", [](const Layout& d) { return setShortcutHidden(d, "", {"File"}, true); },
                 "Pick an app and a menu item."},
        PageCase{"EmptyPath", [](const Layout& d) { return setShortcutHidden(d, "Safari", {}, true); },
                 "Pick an app and a menu item."},
        PageCase{"MoveFirstToSecond", [](const Layout& d) { return movePageInLayout(d, 0, 1); },
                 "B; A[Safari,Notes] toB>B toC>C; C[Mail]; D toB2>B; fav fav; "},
        PageCase{"MoveLaterCountsWithoutIt", [](const Layout& d) { return movePageInLayout(d, 0, 2); },
                 "B; C[Mail]; A[Safari,Notes] toB>B toC>C; D toB2>B; fav fav; "},
        PageCase{"MoveSameIndex", [](const Layout& d) { return movePageInLayout(d, 1, 1); }, unchanged},
        PageCase{"MoveIndexPastEnd", [](const Layout& d) { return movePageInLayout(d, 0, 4); }, unchanged},
        PageCase{"MoveNegativeIndex", [](const Layout& d) { return movePageInLayout(d, -1, 0); }, unchanged}),
    [](const auto& info) { return info.param.name; });

TEST(PageEdits, AddedPageIsEmptyAndLast) {
  Layout added = addPage(sample(), " \t New \n");
  // Stops here on a wrong count, since back() on an empty list is undefined.
  ASSERT_EQ(added.pages.size(), 5u);
  EXPECT_EQ(added.pages.back().name, "New");
  EXPECT_TRUE(added.pages.back().modules.empty());
  EXPECT_FALSE(added.pages.back().apps);
}

TEST(PageEdits, FolderKeyTitlesInPageAndModuleOrder) {
  // The key on D has no title, so its id stands in for it.
  EXPECT_EQ(folderKeyTitles(sample(), "B"), (std::vector<std::string>{"Bee", "toB2"}));
  EXPECT_EQ(folderKeyTitles(sample(), "C"), (std::vector<std::string>{"Sea"}));
  EXPECT_TRUE(folderKeyTitles(sample(), "A").empty());
  // Page names are matched with regard to case.
  EXPECT_TRUE(folderKeyTitles(sample(), "b").empty());
}

TEST(PageEdits, RenamedPageIsStillAFolderPage) {
  // A folder page is one that a folder key names, so this holds only if the keys were renamed
  // along with the page.
  Layout renamed = renamePage(sample(), "B", "Calls");
  EXPECT_TRUE(isFolderPage(renamed, "Calls"));
  EXPECT_FALSE(isFolderPage(renamed, "B"));
}

}  // namespace
