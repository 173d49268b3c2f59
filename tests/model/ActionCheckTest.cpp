/*
 * Compares the exact message validateAction gives for an action with the expected one. Small
 * helpers build the action as JSON text, check decodes and validates it, and a thrown DeckError
 * becomes its message while acceptance becomes an empty string. The macro cases also fix which
 * complaint wins when several apply. A wait that JSON cannot express is built directly as a struct
 * and passed to validateMacro.
 */
#include <gtest/gtest.h>

#include "model/ActionCheck.h"

using namespace kestrune;

namespace {

// The check's message for an action given as JSON ("null" for none), or "" when it passes.
std::string check(const std::string& json) {
  auto j = parseJson(json);
  // This text matches no expected message, so a typo in a case shows up as a failure.
  if (!j) return "(bad test JSON)";
  std::optional<Action> action;
  // Decoding stays outside the try block, so an action that can't be decoded escapes as an
  // exception and isn't mistaken for a validation message.
  if (!j->is_null()) action = decodeAs<Action>(*j);
  try {
    validateAction(action);
    return "";
  } catch (const DeckError& e) {
    return e.what();
  }
}

// The value goes through Json so that quotes and line breaks are escaped. The extra text is pasted
// in raw before the closing brace, so it must start with a comma.
std::string act(const std::string& type, const std::string& value, const std::string& more = "") {
  return R"({"type":")" + type + R"(","value":)" + Json(value).dump() + more + "}";
}

// The extra fields land on the macro itself. Fields for a step belong in the act call that builds
// it.
std::string macro(const std::vector<std::string>& steps, const std::string& more = "") {
  std::string list;
  for (size_t i = 0; i < steps.size(); ++i) list += (i ? "," : "") + steps[i];
  return R"({"type":"macro","value":"","steps":[)" + list + "]" + more + "}";
}

std::vector<std::string> copies(size_t n, const std::string& step) { return std::vector<std::string>(n, step); }

TEST(ActionCheck, Messages) {
  const std::string web = "Use a web address that starts with http:// or https://";
  const std::string menu = "A menu key needs an app and a menu path, like File > New Tab.";
  const std::string app = act("app", "Finder");
  const std::string wait10 = act("app", "Finder", R"(,"wait":10)");
  // Six waits of 10 add up to exactly 60 seconds, which is still allowed. The seventh adds 0.5 and
  // makes 60.5.
  auto withWaits = copies(6, wait10);
  auto sevenWaits = withWaits;
  sevenWaits.push_back(act("app", "Finder", R"(,"wait":0.5)"));
  // On macOS this shortcut locks the screen, so a macro accepts it only as its last step.
  const std::string lock = act("hotkey", "ctrl+cmd+q");
  struct Case {
    std::string action;
    std::string message;
  };
  const Case cases[] = {
      {"null", "A key needs an action."},
      {act("app", "Finder"), ""},
      {act("app", " \n\t"), "Choose an app."},
      {act("url", "https://example.com/a?b=c#d"), ""},
      {act("url", "HTTPS://Example.com"), ""},
      {act("url", " http://example.com:8080 "), ""},
      {act("url", "http://[::1]:80/x"), ""},
      {act("url", "https://b\u00fccher.de/stra\u00dfe"), ""},
      {act("url", "ftp://example.com"), web},
      {act("url", "https://"), web},
      {act("url", "https:example.com"), web},
      {act("url", "example.com"), web},
      {act("url", "https://exa mple.com"), web},
      {act("url", "http://example.com/%zz"), web},
      {act("url", "https://user@:80/"), web},
      {act("hotkey", "cmd+shift+4"), ""},
      {act("hotkey", "  cmd+shift+4\n"), ""},
      {act("hotkey", "cmd+bogus"), "“cmd+bogus” isn't a shortcut Kestrune understands. Try cmd+shift+4."},
      {act("hotkey", " cmd+bogus "), "“cmd+bogus” isn't a shortcut Kestrune understands. Try cmd+shift+4."},
      {act("media", "playpause"), ""},
      {act("media", "Play"), "Unknown media key “Play”."},
      {act("system", "micmute"), ""},
      {act("system", "folder:trash"), ""},
      {act("system", "Sleep"), "Unknown system action “Sleep”."},
      {act("shortcut", "Morning"), ""},
      {act("shortcut", ""), "Type the name of a Shortcut."},
      {act("sound", "mute"), ""},
      {act("sound", "Mute"), "Unknown sound step “Mute”."},
      {act("volume", "100"), ""},
      {act("volume", "+50"), ""},
      {act("volume", "050"), ""},
      {act("volume", "-0"), ""},
      {act("volume", "101"), "Volume is a number from 0 to 100."},
      {act("volume", "50.5"), "Volume is a number from 0 to 100."},
      {act("volume", "1e2"), "Volume is a number from 0 to 100."},
      {act("volume", "+"), "Volume is a number from 0 to 100."},
      {act("volume", ""), "Volume is a number from 0 to 100."},
      {act("volume", "99999999999999999999"), "Volume is a number from 0 to 100."},
      {act("menu", "Safari", R"(,"path":["File","New Tab"])"), ""},
      {act("menu", "Safari"), menu},
      {act("menu", "Safari", R"(,"path":[])"), menu},
      {act("menu", "Safari", R"(,"path":["File","  "])"), menu},
      {act("menu", " ", R"(,"path":["File"])"), menu},
      {act("Hotkey", "cmd+s"), "Unknown action type “Hotkey”."},
      // Macros.
      {macro({}), ""},
      {macro(copies(12, app)), ""},
      {macro(copies(13, app)), "A macro can have at most 12 steps."},
      {macro(copies(13, app), R"(,"wait":1)"), "A macro has no wait of its own."},
      {macro({act("system", "micmute")}), "Step 1 isn't something a macro can do."},
      {macro({app, act("menu", "Safari", R"(,"path":["File"])")}), "Step 2 isn't something a macro can do."},
      {macro({act("app", "A", R"(,"steps":[])")}), "Step 1 isn't something a macro can do."},
      {macro({act("url", "https://a.b/" + std::string(2048 - 12, 'x'))}), ""},
      {macro({act("url", "https://a.b/" + std::string(2049 - 12, 'x'))}), "Step 1 is too long."},
      {macro({act("app", std::string(200, 'x'))}), ""},
      {macro({act("app", std::string("\xc3\xa9") + std::string(199, 'x'))}), ""},  // characters, not bytes
      {macro({act("hotkey", std::string(201, 'x'))}), "Step 1 is too long."},
      {macro(withWaits), ""},
      {macro(sevenWaits), "The waits add up to more than 60 seconds."},
      {macro({act("app", "A", R"(,"wait":10.5)")}), "Step 1: wait between 0 and 10 seconds."},
      {macro({act("app", "A", R"(,"wait":-1)")}), "Step 1: wait between 0 and 10 seconds."},
      {macro({app, lock}), ""},
      {macro({lock, app}), "Lock Screen can only be the last step."},
      {macro({lock, act("app", "")}), "Lock Screen can only be the last step."},
      {macro({app, act("app", "")}), "Step 2: Choose an app."},
      {macro({act("menu", "Safari", R"(,"path":["File"])")}), "Step 1 isn't something a macro can do."},
      {macro({act("sound", "mute"), act("volume", "40")}), ""},
  };
  // The failure output is cut to 200 bytes because some cases hold thousands.
  for (const auto& c : cases) EXPECT_EQ(check(c.action), c.message) << c.action.substr(0, 200);
}

TEST(ActionCheck, NonFiniteWaitIsRefused) {
  // JSON has no NaN, so the step is built in code. Every ordered comparison with NaN is false, so
  // a test for "below 0 or above 10" alone would let it through.
  Action step{"app", "A", std::nullopt, std::nullopt, std::numeric_limits<double>::quiet_NaN()};
  Action m{"macro", "", std::nullopt, std::vector<Action>{step}, std::nullopt};
  try {
    validateMacro(m);
    // Reached only if nothing was thrown. Without it, an accepted NaN would pass the test
    // silently.
    FAIL();
  } catch (const DeckError& e) {
    EXPECT_STREQ(e.what(), "Step 1: wait between 0 and 10 seconds.");
  }
}

}  // namespace
