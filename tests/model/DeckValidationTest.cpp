/*
 * Checks the rules for a valid deck by the exact text of the first one broken. Small helpers join
 * JSON text into a deck, firstFailure decodes it and calls validate, and a table pairs each deck
 * with its message, or with an empty one when it must pass. Since just the first failure is
 * reported, decks that break several rules also fix the order of the checks. The decks that come
 * with the program have to pass the same rules.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/DeckValidation.h"
#include "model/StarterDeck.h"

using namespace kestrune;

namespace {

// The message of the first broken rule, or "" when the deck passes.
std::string firstFailure(const std::string& deckJson) {
  // A slip in a row's JSON comes back as a text of its own, so it can't pass for a valid deck or a
  // broken rule.
  auto j = parseJson(deckJson);
  if (!j) return "(bad test JSON)";
  // Decoded outside the try block: an error raised here leaves the function instead of being taken
  // for the message of a rule.
  Layout layout = decodeAs<Layout>(*j);
  try {
    layout.validate();
    return "";
  } catch (const DeckError& e) {
    // validate stops at its first throw, so later faults in the same deck don't show.
    return e.what();
  }
}

// The extra text goes right after the modules list, so it must start with its own comma, as in
// ,"apps":["Music"]. The name is put in unescaped, so a quote in it would break the JSON.
std::string page(const std::string& name, const std::string& modules, const std::string& extra = "") {
  return R"({"name":")" + name + R"(","modules":[)" + modules + "]" + extra + "}";
}
// Here too the extra text brings its own comma. It lands after the pages list, which is where
// favorites and hiddenShortcuts belong.
std::string deck(const std::string& pages, const std::string& extra = "") {
  return R"({"pages":[)" + pages + "]" + extra + "}";
}
// An action that passes the rules, so that a key fails just for the fault its row is about.
const std::string finder = R"("action":{"type":"app","value":"Finder"})";
// A valid 1 by 1 key for rows where the position, the id or an added field matters. Further fields
// go in through more, with a leading comma.
std::string key(const std::string& id, int x, int y, const std::string& more = "") {
  return R"({"id":")" + id + R"(","type":"key","x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) +
         R"(,"w":1,"h":1,)" + finder + more + "}";
}
// Adds no action, unlike key. A row that wants a key with a special action gives it in more, and
// the "key without action" row relies on its absence.
std::string mod(const std::string& id, const std::string& type, int x, int y, int w, int h,
                const std::string& more = "") {
  return R"({"id":")" + id + R"(","type":")" + type + R"(","x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) +
         R"(,"w":)" + std::to_string(w) + R"(,"h":)" + std::to_string(h) + more + "}";
}
// Joins n items with commas between them and none at the end, as JSON requires. The index lets a
// caller number its ids; 49 favorites become f0 to f48, so the count fails and not a repeated id.
std::string repeat(int n, const std::function<std::string(int)>& item) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? "," : "") + item(i);
  return out;
}

TEST(DeckValidation, FirstFailureMessages) {
  struct Case {
    // Names the row when it fails, as every row is checked on the same line.
    const char* what;
    // The full JSON text, already joined when the table is built.
    std::string deck;
    // The whole expected message; empty means that the deck must pass.
    std::string message;
  };
  // Starts with the closing quote because the id comes right before it: “a and this text make “a”
  // on page “P”.
  const std::string onP = "” on page “P”";
  // Placed at 1,0 so that column 0 stays free. It turns page F into a folder page, where the
  // top-left cell belongs to the Back key.
  const std::string folderToF = mod("f", "folder", 1, 0, 1, 1, R"(,"page":"F")");
  // Names and ids compare by canonical equivalence: é as one character and as e with a
  // combining accent are the same text.
  const std::string cafe = "Caf\u00e9", cafeParts = "Cafe\u0301";  // JSON escapes
  // The ids and names differ as bytes although they read the same, so a plain string comparison
  // would let these duplicates through.
  const std::string e = "\u00e9", eParts = "e\u0301";
  // The same texts spelled as bytes for the expected messages: C3 A9 is the single character, CC
  // 81 the combining accent. A message repeats the text as it was written at the place that
  // failed, so a clash found at the second spelling shows that one and not a common form.
  const std::string shownCafe = "Caf\xC3\xA9", shownEParts = "e\xCC\x81";
  // Many rows come in pairs around a limit. A clock 2 wide at x 6 ends at 8 and fits the 8
  // columns, at x 7 it would end at 9. With the huge x, the largest 64-bit number, adding the
  // width would overflow, so the check must hold without that sum. A focus length passes at 180
  // and fails at 0 and 181. The 9 by 9 "radar" is reported for its type, so the type is checked
  // before size and place. A bad hotkey passes on a plain key but fails as a macro step.
  const Case cases[] = {
      {"no pages", deck(""), "no pages"},
      {"same page name", deck(page("Desk", "") + "," + page("Desk", "")), "two pages share a name"},
      {"names differ in case", deck(page("Desk", "") + "," + page("desk", "")), ""},
      {"same page name in two forms", deck(page(cafe, "") + "," + page(cafeParts, "")), "two pages share a name"},
      {"id in two forms", deck(page("P", key(e, 0, 0)) + "," + page("Q", key(eParts, 0, 0))),
       "id “" + shownEParts + "” on page “Q” is used twice"},
      {"folder target in the other form",
       deck(page("P", mod("f", "folder", 1, 0, 1, 1, R"(,"page":")" + cafeParts + "\"")) + "," + page(cafe, "")), ""},
      {"folder to own page in the other form",
       deck(page(cafe, mod("f", "folder", 1, 0, 1, 1, R"(,"page":")" + cafeParts + "\"")) + "," + page("Q", "")),
       "folder “f” on page “" + shownCafe + "” points to a missing page"},
      {"app on two pages in two forms",
       deck(page("P", "", R"(,"apps":[")" + cafe + "\"]") + "," + page("Q", "", R"(,"apps":[")" + cafeParts + "\"]")),
       "“Cafe\xCC\x81” is listed on pages “P” and “Q”"},
      {"favorite twice in two forms",
       deck(page("P", ""), R"(,"favorites":[)" + key(e, 0, 0) + "," + key(eParts, 5, 5) + "]"),
       "favorite “" + shownEParts + "” is listed twice"},
      {"empty page name", deck(page("", "")), ""},
      {"blank app", deck(page("P", "", R"(,"apps":[" \t"])")), "page “P” lists an empty app name"},
      {"app on two pages",
       deck(page("P", "", R"(,"apps":["Music"])") + "," + page("Q", "", R"(,"apps":["Music","Music"])")),
       "“Music” is listed on pages “P” and “Q”"},
      {"app twice on one page", deck(page("P", "", R"(,"apps":["Music","Music"])")), ""},
      {"every page a folder",
       deck(page("A", mod("f", "folder", 1, 0, 1, 1, R"(,"page":"B")")) + "," +
            page("B", mod("g", "folder", 1, 0, 1, 1, R"(,"page":"A")"))),
       "every page is a folder; one page must be a top-level page"},
      {"id twice across pages", deck(page("P", key("a", 0, 0)) + "," + page("Q", key("a", 0, 0))),
       "id “a” on page “Q” is used twice"},
      {"unknown type", deck(page("P", mod("u", "radar", 0, 0, 9, 9))), "“u" + onP + " has unknown type “radar”"},
      {"volume 3x2", deck(page("P", mod("v", "volume", 0, 0, 3, 2))), "“v" + onP + " is 3×2; volume allows 2×1 to 4×1"},
      {"timer too wide", deck(page("P", mod("t", "timer", 0, 0, 3, 1))),
       "“t" + onP + " is 3×1; timer allows 1×1 to 2×2"},
      {"x 7 w 2", deck(page("P", mod("c", "clock", 7, 0, 2, 1))), "“c" + onP + " is outside the 8×6 grid"},
      {"x 6 w 2", deck(page("P", mod("c", "clock", 6, 0, 2, 1))), ""},
      {"x 8", deck(page("P", key("a", 8, 0))), "“a" + onP + " is outside the 8×6 grid"},
      {"negative y", deck(page("P", key("a", 0, -1))), "“a" + onP + " is outside the 8×6 grid"},
      {"huge x", deck(page("P", R"({"id":"c","type":"clock","x":9223372036854775807,"y":0,"w":2,"h":1})")),
       "“c" + onP + " is outside the 8×6 grid"},
      {"key without action", deck(page("P", mod("n", "key", 0, 0, 1, 1))), "“n" + onP + " has no action"},
      {"water every 60", deck(page("P", mod("w", "water", 0, 0, 2, 1, R"(,"every":60)"))), ""},
      {"water every 50", deck(page("P", mod("w", "water", 0, 0, 2, 1, R"(,"every":50)"))),
       "“w" + onP + " has a reminder interval it can't use"},
      {"timer every 30", deck(page("P", mod("t", "timer", 0, 0, 1, 1, R"(,"every":30)"))),
       "“t" + onP + " has a reminder interval it can't use"},
      {"timer length 180", deck(page("P", mod("t", "timer", 0, 0, 1, 1, R"(,"length":180)"))), ""},
      {"timer length 0", deck(page("P", mod("t", "timer", 0, 0, 1, 1, R"(,"length":0)"))),
       "“t" + onP + " has a focus length it can't use"},
      {"timer length 181", deck(page("P", mod("t", "timer", 0, 0, 1, 1, R"(,"length":181)"))),
       "“t" + onP + " has a focus length it can't use"},
      {"clock zone", deck(page("P", mod("c", "clock", 0, 0, 2, 1, R"(,"zone":"Europe/London")"))), ""},
      {"bad zone", deck(page("P", mod("c", "clock", 0, 0, 2, 1, R"(,"zone":"Mars/Base")"))),
       "“c" + onP + " has a time zone it can't use"},
      {"clock seconds false", deck(page("P", mod("c", "clock", 0, 0, 2, 1, R"(,"seconds":false)"))), ""},
      {"key seconds false", deck(page("P", key("a", 0, 0, R"(,"seconds":false)"))), "“a" + onP + " can't show seconds"},
      {"timer start", deck(page("P", mod("t", "timer", 0, 0, 1, 1, R"(,"start":"later")"))),
       "“t" + onP + " has a Start choice it can't use"},
      {"display without id", deck(page("P", mod("d", "display", 0, 0, 1, 1, R"(,"display":"")"))),
       "display key “d" + onP + " names no display"},
      {"menu key without path",
       deck(page("P", mod("m", "key", 0, 0, 1, 1, R"(,"action":{"type":"menu","value":"Safari","path":["File",""]})"))),
       "menu key “m" + onP + " needs an app and a menu path"},
      {"sound key", deck(page("P", mod("s", "key", 0, 0, 1, 1, R"(,"action":{"type":"sound","value":"mute"})"))),
       "“s" + onP + ": that action only works as a macro step"},
      {"sound step in macro",
       deck(page("P", mod("s", "key", 0, 0, 1, 1,
                          R"(,"action":{"type":"macro","value":"","steps":[{"type":"sound","value":"mute"}]})"))),
       ""},
      {"steps on a plain key",
       deck(page("P", mod("s", "key", 0, 0, 1, 1, R"(,"action":{"type":"app","value":"A","steps":[]})"))),
       "“s" + onP + " has macro settings on a key that isn't a macro"},
      {"bad hotkey on a key",
       deck(page("P", mod("h", "key", 0, 0, 1, 1, R"(,"action":{"type":"hotkey","value":"cmd+bogus"})"))), ""},
      {"bad hotkey in a macro",
       deck(page("P", mod("h", "key", 0, 0, 1, 1,
                          R"(,"action":{"type":"macro","value":"","steps":[{"type":"hotkey","value":"cmd+bogus"}]})"))),
       "macro “h" + onP + ": Step 1: “cmd+bogus” isn't a shortcut Kestrune understands. Try cmd+shift+4."},
      {"unknown agent", deck(page("P", mod("ai", "ai", 0, 0, 2, 1, R"(,"agent":"Claude")"))),
       "“ai" + onP + " has unknown agent “Claude”"},
      {"a missing target still counts", deck(page("P", mod("f", "folder", 0, 0, 1, 1, R"(,"page":"Nope")"))),
       "every page is a folder; one page must be a top-level page"},
      {"missing folder", deck(page("P", mod("f", "folder", 0, 0, 1, 1, R"(,"page":"Nope")")) + "," + page("Q", "")),
       "folder “f" + onP + " points to a missing page"},
      {"folder to own page", deck(page("P", mod("f", "folder", 0, 0, 1, 1, R"(,"page":"P")")) + "," + page("Q", "")),
       "folder “f" + onP + " points to a missing page"},
      {"folder without page", deck(page("P", mod("f", "folder", 0, 0, 1, 1))),
       "folder “f" + onP + " points to a missing page"},
      {"folder in a folder",
       deck(page("P", folderToF) + "," + page("F", mod("g", "folder", 1, 0, 1, 1, R"(,"page":"G")")) + "," +
            page("G", "")),
       "folder “g” on page “F” is inside a folder; one level only"},
      {"overlap", deck(page("P", key("a", 0, 0) + "," + mod("b", "clock", 0, 0, 2, 1))), "“b" + onP + " overlaps “a”"},
      {"shared edge", deck(page("P", mod("a", "clock", 0, 0, 2, 1) + "," + mod("b", "clock", 2, 0, 2, 1))), ""},
      {"back key cell", deck(page("P", folderToF) + "," + page("F", key("a", 0, 0))),
       "“a” on page “F” sits on the Back key; leave the top-left cell free in folder pages"},
      {"top-left on a top-level page", deck(page("P", key("a", 0, 0))), ""},
      {"49 favorites",
       deck(page("P", ""),
            R"(,"favorites":[)" + repeat(49, [](int i) { return key("f" + std::to_string(i), 0, 0); }) + "]"),
       "at most 48 favorites"},
      {"clock favorite", deck(page("P", ""), R"(,"favorites":[)" + mod("c", "clock", 0, 0, 2, 1) + "]"),
       "favorite “c” must be a key with an action"},
      {"favorite twice", deck(page("P", ""), R"(,"favorites":[)" + key("a", 0, 0) + "," + key("a", 5, 5) + "]"),
       "favorite “a” is listed twice"},
      {"favorite ids apart from modules", deck(page("P", key("a", 0, 0)), R"(,"favorites":[)" + key("a", 0, 0) + "]"),
       ""},
      {"hidden for 101 apps",
       deck(page("P", ""),
            R"(,"hiddenShortcuts":{)" + repeat(101, [](int i) { return "\"A" + std::to_string(i) + "\":[]"; }) + "}"),
       "shortcuts are hidden for at most 100 apps"},
      {"401 hidden paths",
       deck(page("P", ""), R"(,"hiddenShortcuts":{"Safari":[)" + repeat(401, [](int) { return R"(["File"])"; }) + "]}"),
       "too many hidden shortcuts for Safari"},
      {"hidden without app", deck(page("P", ""), R"(,"hiddenShortcuts":{" ":[]})"),
       "a hidden-shortcuts entry has no app name"},
      {"hidden empty path", deck(page("P", ""), R"(,"hiddenShortcuts":{"Safari":[[]]})"),
       "a hidden shortcut for Safari has an empty menu path"},
      // Order: favorites come before pages, pages before modules.
      {"favorites first", deck("", R"(,"favorites":[)" + mod("c", "clock", 0, 0, 2, 1) + "]"),
       "favorite “c” must be a key with an action"},
      {"unknown type before size", deck(page("P", mod("u", "Key", 0, 0, 1, 1) + "," + mod("v", "volume", 0, 0, 1, 1))),
       "“u" + onP + " has unknown type “Key”"},
  };
  // Uses EXPECT, so one wrong message doesn't hide the rows after it.
  for (const auto& c : cases) EXPECT_EQ(firstFailure(c.deck), c.message) << c.what;
}

TEST(DeckValidation, BuiltInDecksPass) {
  // Validation has no result to compare; not throwing is what passing means.
  EXPECT_NO_THROW(starterDeck().validate());
  // Goes over whatever templateDecks returns, so a new template is checked without a change here,
  // and its id shows which one failed.
  for (const auto& [id, layout] : templateDecks()) EXPECT_NO_THROW(layout.validate()) << id;
}

}  // namespace
