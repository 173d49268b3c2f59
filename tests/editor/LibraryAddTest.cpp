/*
 * Adds one library item at a time to an empty page and compares the result with a single expected
 * string. `addLibraryItem` either returns a new layout with the new module's id, or throws a
 * `DeckError`; the test turns both into text, the module's JSON or the error's message, so
 * accepted and refused items share one table. A separate flag says whether the new key should
 * start recording its shortcut.
 */
#include <gtest/gtest.h>

#include "editor/core/LibraryAdd.h"
#include "model/DeckQueries.h"
#include "tests/editor/EditFixtures.h"

using namespace kestrune;
using namespace kestrune::editor;
using namespace kestrune::editor::testing;

namespace {

struct LibraryAddCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores, as GoogleTest requires.
  std::string name;
  std::string type;
  LibraryInfo info;
  std::string expected;  // the new module's JSON without its id, or the refusal
  // Expected `recordShortcut`; set in the one row whose shortcut key comes without a value.
  bool record = false;
};

class LibraryAddTest : public ::testing::TestWithParam<LibraryAddCase> {};

TEST_P(LibraryAddTest, AddsAndConfigures) {
  const auto& c = GetParam();
  // Both pages are empty, so every accepted row expects its module at x 0, y 0.
  const Layout deck = deckOf({page("Main"), page("Other")});
  std::string outcome;
  bool record = false;
  try {
    auto added = addLibraryItem(deck, "Main", c.type, c.info);
    auto m = findModule(added.id, added.layout.pages);
    ASSERT_TRUE(m);
    Json j = m->toJson();
    // The id is made during the add, so no row can spell it out.
    j.erase("id");
    // Compared as text: a row must match `dump()` exactly, with no spaces and its keys in
    // alphabetical order.
    outcome = j.dump();
    record = added.recordShortcut;
  } catch (const DeckError& e) {
    // Only a `DeckError` counts as a refusal; GoogleTest reports an exception of another type as a
    // failure. `record` is still false here, as refused rows expect.
    outcome = e.what();
  }
  EXPECT_EQ(outcome, c.expected);
  EXPECT_EQ(record, c.record);
}

// The rows show what is filled in when the info leaves it out: an app key without an app gets
// Finder, a shortcut without a value gets cmd+space and records, and a display without a name is
// titled "Display". A missing display uuid has no default and is refused.
INSTANTIATE_TEST_SUITE_P(
    Items, LibraryAddTest,
    ::testing::Values(
        LibraryAddCase{
            "OpenAppKind",
            "key",
            {{"type", "key"}, {"action", "app"}},
            R"({"action":{"type":"app","value":"Finder"},"h":1,"title":"Finder","type":"key","w":1,"x":0,"y":0})"},
        LibraryAddCase{
            "AppsItem",
            "key",
            {{"type", "key"}, {"action", "app"}, {"app", "Safari"}},
            R"({"action":{"type":"app","value":"Safari"},"h":1,"title":"Safari","type":"key","w":1,"x":0,"y":0})"},
        LibraryAddCase{
            "ShortcutWithoutValueRecords",
            "key",
            {{"type", "key"}, {"action", "hotkey"}},
            R"({"action":{"type":"hotkey","value":"cmd+space"},"h":1,"title":"Shortcut","type":"key","w":1,"x":0,"y":0})",
            true},
        LibraryAddCase{
            "FunctionRowItem",
            "key",
            {{"type", "key"}, {"action", "media"}, {"value", "mute"}, {"title", "Mute"}, {"hint", "F10"}},
            R"({"action":{"type":"media","value":"mute"},"h":1,"hint":"F10","state":"outputMute","title":"Mute","type":"key","w":1,"x":0,"y":0})"},
        LibraryAddCase{
            "ValueWithoutTitle",
            "key",
            {{"type", "key"}, {"action", "system"}, {"value", "sleep"}},
            R"({"action":{"type":"system","value":"sleep"},"h":1,"title":"Mic","type":"key","w":1,"x":0,"y":0})"},
        LibraryAddCase{
            "MacroKind",
            "key",
            {{"type", "key"}, {"action", "macro"}},
            R"({"action":{"steps":[],"type":"macro","value":""},"h":1,"title":"Macro","type":"key","w":1,"x":0,"y":0})"},
        LibraryAddCase{"Widget", "clock", {{"type", "clock"}}, R"({"h":1,"type":"clock","w":2,"x":0,"y":0})"},
        LibraryAddCase{"DisplayWithoutName",
                       "display",
                       {{"type", "display"}, {"uuid", "d-1"}},
                       R"({"display":"d-1","h":1,"title":"Display","type":"display","w":1,"x":0,"y":0})"},
        LibraryAddCase{"DisplayWithoutUuid", "display", {{"type", "display"}}, "Pick a display."},
        LibraryAddCase{"BadValueRefused",
                       "key",
                       {{"type", "key"}, {"action", "hotkey"}, {"value", "cmd+bogus"}},
                       "“cmd+bogus” isn't a shortcut Kestrune understands. Try cmd+shift+4."}),
    [](const auto& info) { return info.param.name; });

}  // namespace
