/*
 * Checks the catalogue behind the editor's action library and the text search over it.
 * sampleCatalog() builds a catalogue from fixed choices and a list of applications, and the tests
 * read it by position, so the order of the categories and of the items within them is part of what
 * is tested. The search cases pass a catalogue through filterLibrary() and compare the line of
 * text that shown() makes of the result. The last test covers the folding of case and accents
 * without a catalogue.
 */
#include <gtest/gtest.h>

#include "editor/core/LibraryCatalog.h"
#include "editor/core/SearchText.h"

using namespace kestrune;
using namespace kestrune::editor;

namespace {

// Eleven system choices of the same shape as the real ones.
std::vector<LibrarySystemChoice> elevenChoices() {
  // "Mute Microphone" has to stay first: ItemTemplates reads it as the first item of the System
  // category.
  std::vector<LibrarySystemChoice> choices{{"Mute Microphone", "micmute"}, {"Sleep Mac", "sleep"}};
  // 3 to 11 adds nine to the two above; the System count of 11 rests on this.
  for (int i = 3; i <= 11; ++i) choices.push_back({"Choice " + std::to_string(i), "value" + std::to_string(i)});
  return choices;
}

std::vector<LibraryCategory> sampleCatalog(std::vector<std::string> apps = {"Safari", "Notes"}) {
  return libraryCatalog(apps, {}, {}, elevenChoices());
}

// "Name: title, title | Name: …".
std::string shown(const std::vector<LibraryCategory>& categories) {
  // A category without items still shows as "Name:", while a result without categories gives an
  // empty string, so the two can be told apart.
  std::string out;
  for (const auto& c : categories) {
    if (!out.empty()) out += " | ";
    out += c.name + ":";
    for (std::size_t i = 0; i < c.items.size(); ++i) out += (i ? ", " : " ") + c.items[i].title;
  }
  return out;
}

TEST(LibraryCatalog, EightCategoriesWithTheirCounts) {
  auto catalog = sampleCatalog();
  std::vector<std::pair<std::string, std::size_t>> counts;
  for (const auto& c : catalog) counts.emplace_back(c.name, c.items.size());
  // With no screens and no outputs passed in, System holds just the eleven choices and Displays a
  // single entry; Apps follows the two default names.
  EXPECT_EQ(counts, (std::vector<std::pair<std::string, std::size_t>>{{"Keys", 8},
                                                                      {"System", 11},
                                                                      {"Function Row", 10},
                                                                      {"Function Keys", 12},
                                                                      {"Navigation", 1},
                                                                      {"Widgets", 16},
                                                                      {"Displays", 1},
                                                                      {"Apps", 2}}));
  std::vector<std::string> glyphs;
  for (const auto& c : catalog) glyphs.push_back(c.glyph);
  EXPECT_EQ(glyphs, (std::vector<std::string>{"keyboard", "gear", "keyboard", "keyboard", "spaces", "stats", "display",
                                              "app"}));
}

TEST(LibraryCatalog, ItemTemplates) {
  auto catalog = sampleCatalog();
  // A blank shortcut carries no "value" or "title" yet, unlike the ready-made F5 key further down.
  EXPECT_EQ(catalog[0].items[2].info, (LibraryInfo{{"type", "key"}, {"action", "hotkey"}}));
  EXPECT_EQ(catalog[0].items[2].title, "Keyboard Shortcut");
  EXPECT_EQ(catalog[1].items[0].info,
            (LibraryInfo{{"type", "key"}, {"action", "system"}, {"value", "micmute"}, {"title", "Mute Microphone"}}));
  // This row has ten entries, not twelve, so F8 sits at position 5, with five entries before it
  // and four after. Function Keys has the full twelve, which puts F5 at position 4.
  const auto& f8 = catalog[2].items[5];
  EXPECT_EQ(f8.title, "F8 Play / Pause");
  EXPECT_EQ(
      f8.info,
      (LibraryInfo{
          {"type", "key"}, {"action", "media"}, {"value", "playpause"}, {"title", "Play / Pause"}, {"hint", "F8"}}));
  const auto& f5 = catalog[3].items[4];
  EXPECT_EQ(f5.title, "F5 key");
  EXPECT_EQ(f5.glyph, "keyboard");
  EXPECT_EQ(f5.info, (LibraryInfo{{"type", "key"}, {"action", "hotkey"}, {"value", "f5"}, {"title", "F5"}}));
  EXPECT_EQ(catalog[4].items[0].info, (LibraryInfo{{"type", "folder"}}));
  EXPECT_EQ(catalog[5].items[0].title, "Clock");
  EXPECT_EQ(catalog[5].items[1].title, "Now playing");
  EXPECT_EQ(catalog[6].items[0].info, (LibraryInfo{{"type", "displays"}}));
  const auto& safari = catalog[7].items[0];
  EXPECT_EQ(safari.app, "Safari");
  EXPECT_FALSE(safari.glyph);
  EXPECT_EQ(safari.info, (LibraryInfo{{"type", "key"}, {"action", "app"}, {"app", "Safari"}}));
  // Stops before Apps, the last category, whose items do name an application. Adding 1 on the
  // left, not subtracting it from size(), keeps an empty catalogue from wrapping the unsigned
  // number.
  for (std::size_t c = 0; c + 1 < catalog.size(); ++c)
    for (const auto& item : catalog[c].items) EXPECT_FALSE(item.app) << item.title;
}

TEST(LibraryCatalog, OutputsAndScreens) {
  // The two screens have opposite flags; the one with just the last flag set gets a row of its
  // own.
  Screen onOnly{"on-id", "On only", true, false};
  Screen connectedOff{"off-id", "Connected off", false, true};
  auto catalog = libraryCatalog({}, {onOnly, connectedOff}, {{"sink.usb", "USB Speakers"}}, elevenChoices());
  // The output follows the eleven choices, so it is the twelfth and last item. Its id is stored
  // behind a prefix: "sink.usb" becomes "output:sink.usb".
  const auto& output = catalog[1].items.back();
  EXPECT_EQ(catalog[1].items.size(), 12u);
  EXPECT_EQ(output.title, "USB Speakers");
  EXPECT_EQ(output.info.at("value"), "output:sink.usb");
  EXPECT_EQ(output.info.at("title"), "USB Speakers");
  EXPECT_EQ(shown({catalog[6]}), "Displays: All Displays, Connected off");
  EXPECT_EQ(catalog[6].items[1].info,
            (LibraryInfo{{"type", "display"}, {"uuid", "off-id"}, {"name", "Connected off"}}));
  // Without applications the category stays in place, empty, so position 7 can still be read.
  EXPECT_TRUE(catalog[7].items.empty());
}

struct SearchCase {
  std::string query;
  std::string expected;
};

class LibrarySearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(LibrarySearchTest, KeepsMatchingItems) {
  auto catalog = sampleCatalog({"Safari", "Notes", "Café Racer", "TÜV Check"});
  EXPECT_EQ(shown(filterLibrary(catalog, GetParam().query)), GetParam().expected);
}

// The blank after "F1 " shows that the query is trimmed: untrimmed it would match "F1 key" but not
// "F10 key". The match may lie anywhere in the title, and categories without a hit are dropped.
INSTANTIATE_TEST_SUITE_P(
    Queries, LibrarySearchTest,
    ::testing::Values(SearchCase{"CLO", "Widgets: Clock"}, SearchCase{"saf", "Apps: Safari"}, SearchCase{"zzz", ""},
                      SearchCase{"F1 ",
                                 "Function Row: F1 Brightness Down, F10 Mute, F11 Volume Down, "
                                 "F12 Volume Up | Function Keys: F1 key, F10 key, F11 key, F12 key"},
                      SearchCase{"\tsaf \t", "Apps: Safari"}, SearchCase{"cafe", "Apps: Café Racer"},
                      SearchCase{"CAFÉ", "Apps: Café Racer"}, SearchCase{"tuv", "Apps: TÜV Check"},
                      // Decomposed e and combining acute accent.
                      SearchCase{"Cafe\xCC\x81", "Apps: Café Racer"}));

TEST(LibrarySearch, EmptyAndBlankQueries) {
  auto catalog = sampleCatalog();
  EXPECT_EQ(filterLibrary(catalog, ""), catalog);
  EXPECT_EQ(filterLibrary(catalog, "  \t "), catalog);
  // Nothing typed: every category open but the applications; blanks typed: all open.
  for (const auto& c : catalog) {
    EXPECT_EQ(libraryCategoryExpanded(c, ""), c.name != "Apps") << c.name;
    EXPECT_TRUE(libraryCategoryExpanded(c, "  ")) << c.name;
    // These categories are unfiltered: any text opens them, whether or not it has a hit inside, so
    // "Keys" is open for "saf" too.
    EXPECT_TRUE(libraryCategoryExpanded(c, "saf")) << c.name;
  }
  // A line break is not trimmed, so it finds nothing.
  EXPECT_TRUE(filterLibrary(catalog, "saf\n").empty());
}

TEST(SearchText, FoldsCaseAndDiacritics) {
  EXPECT_EQ(searchFolded("Ünïcödé"), "unicode");
  EXPECT_EQ(searchFolded("STRASSE"), searchFolded("strasse"));
  EXPECT_TRUE(containsIgnoringCaseAndDiacritics("Crème Brûlée", "BRULEE"));
  EXPECT_TRUE(containsIgnoringCaseAndDiacritics("anything", ""));
  // The text has to contain the whole query; being the start of the query is not enough.
  EXPECT_FALSE(containsIgnoringCaseAndDiacritics("Clock", "clocks"));
}

}  // namespace
