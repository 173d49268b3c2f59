// Menus, shortcuts, installed applications, consents and the connector install, end to
// end: kestrune-testhost runs the real server and these tests talk to it over TCP on
// 127.0.0.1 as iPads do.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

#include "live/ClipboardSource.h"
#include "tests/server/TestHost.h"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;

// The two widgets cover columns 0 to 5 and rows 0 to 2, which leaves the cell at 7,5 free for the
// key that the layout test adds. Presses name the shortcuts widget by its id, "sc".
const char* kShortcutsDeck = R"({"pages":[{"name":"P","modules":[
  {"id":"sc","type":"shortcuts","x":0,"y":0,"w":4,"h":3},
  {"id":"cb","type":"clipboard","x":4,"y":0,"w":2,"h":2}]}]})";

// Menu and shortcuts replies are compared whole, so this has to match the server's text to the
// character, arrows included.
const std::string kTrustText = "Allow Kestrune in System Settings \u203A Privacy & Security \u203A Accessibility.";

// Each test starts the host on a deck, connects iPads and drives the fake desktop with run(). What
// the iPads receive is checked on their clients; which calls the server made is checked in
// host->lines.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // A blank and a quote in the folder's name: paths must reach child processes intact.
    dir = fs::temp_directory_path() / ("kestrune menu'test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir / "data");
  }
  void TearDown() override {
    // The host goes before the folder, since its data lives there.
    host.reset();
    fs::remove_all(dir);
  }
  void start(const char* deck = kShortcutsDeck) {
    // The deck is written before the host is created, so the server finds it when it starts.
    std::ofstream(dir / "data" / "deck.json", std::ios::binary) << deck;
    host = std::make_unique<TestHost>(dir / "data");
    ASSERT_NE(host->port, 0);
  }
  // The deck message shows that the code was accepted. Whatever follows it stays unread, so tests
  // that expect messages in a given order drain the client first.
  std::unique_ptr<Client> pair(const std::string& deviceId) {
    std::string code = host->code();
    auto c = std::make_unique<Client>(host->port);
    auto h = hello(deviceId);
    h["code"] = code;
    c->send(h);
    EXPECT_TRUE(c->nextOfType("deck"));
    return c;
  }
  // Runs a command and waits until the host has handled it and everything it queued
  // on the main thread before it.
  void run(const std::string& command) {
    host->command(command);
    host->command("offers");
    // The first 7 characters are "offers ", and the rest is JSON. Without an answer the fallback
    // leaves "{}", which offers() can still parse.
    lastOffers = host->waitFor("offers ").value_or("offers {}").substr(7);
  }
  Json offers() {
    // The empty command is there for the "offers" request that run() sends after it, so the result
    // is from now and not from an earlier run().
    run("");
    return Json::parse(lastOffers);
  }

  fs::path dir;
  std::unique_ptr<TestHost> host;
  std::string lastOffers;
};

TEST_F(MenuTest, AppsAndMenusAreListedAndOnlyNamedRepliesAreOffered) {
  start();
  auto ipad = pair("ipad");
  // Unsorted and with Notes twice: the reply has to be sorted and hold each name once.
  run("installed Safari Notes safari2 Notes");
  // Mail runs but is not installed, so it would show up in the offers below if the running list
  // were added to them.
  run("apps Mail Notes");
  run(R"(menubar Notes [{"path":["File","New Note"],"key":"⌘N"},{"path":["Format","Plain"]}])");

  // The second request must give the same list again, and the offers must not hold the names twice
  // afterwards.
  for (int i = 0; i < 2; ++i) {
    ipad->send(Json{{"type", "apps"}});
    auto apps = ipad->nextOfType("apps");
    ASSERT_TRUE(apps);
    EXPECT_EQ((*apps)["apps"], Json({"Notes", "Safari", "safari2"}));
  }
  EXPECT_EQ(offers()["apps"], Json({"Notes", "Safari", "safari2"}));

  // Without trust the reply is the error alone, even for a named application. Safari is installed
  // but not running and gets an empty menu instead of an error. An item without a shortcut has no
  // "key" in the reply.
  struct Case {
    const char* what;
    bool trusted;
    Json request;
    Json reply;
  } cases[] = {
      {"untrusted, no name", false, Json{{"type", "menu"}}, Json{{"type", "menu"}, {"error", kTrustText}}},
      {"untrusted, named", false, Json{{"type", "menu"}, {"name", "Notes"}},
       Json{{"type", "menu"}, {"error", kTrustText}}},
      {"running apps", true, Json{{"type", "menu"}}, Json{{"type", "menu"}, {"apps", {"Mail", "Notes"}}}},
      {"not running", true, Json{{"type", "menu"}, {"name", "Safari"}},
       Json{{"type", "menu"}, {"name", "Safari"}, {"menu", Json::array()}, {"truncated", false}}},
      {"named", true, Json{{"type", "menu"}, {"name", "Notes"}},
       Json{{"type", "menu"},
            {"name", "Notes"},
            {"menu", {{{"path", {"File", "New Note"}}, {"key", "⌘N"}}, {{"path", {"Format", "Plain"}}}}},
            {"truncated", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run(c.trusted ? "trust on" : "trust off");
    ipad->send(c.request);
    auto reply = ipad->nextOfType("menu");
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, c.reply);
  }
  // Only the running application's menus were read; only the named reply was offered,
  // and the running list added no application.
  auto o = offers();
  // Notes was asked for twice, once without trust, so a count of 1 also shows that the untrusted
  // request never reached the reader.
  EXPECT_EQ(std::count(host->lines.begin(), host->lines.end(), "call MenuReader.menuBar [\"Notes\"]"), 1);
  EXPECT_EQ(std::count(host->lines.begin(), host->lines.end(), "call MenuReader.menuBar [\"Safari\"]"), 0);
  EXPECT_EQ(o["apps"], Json({"Notes", "Safari", "safari2"}));
  // An offered item is one flat row of application, path and key. Plain has no shortcut, so its
  // row ends in an empty string.
  EXPECT_EQ(o["menus"], Json({{"Notes", "File", "New Note", "⌘N"}, {"Notes", "Format", "Plain", ""}}));
}

// The host knows Xcode and the Notes menus from the start, yet keys for them are refused until
// this iPad has asked for the lists. The same keys are tried before and after, so the offer is
// what makes the difference.
TEST_F(MenuTest, OnlyOfferedItemsAreAcceptedInLayoutsAndPresses) {
  start();
  run("trust on");
  run("installed Xcode");
  run("apps Notes");
  run(R"(menubar Notes [{"path":["File","New Note"],"key":"⌘N"},{"path":["File","Export"],"key":"⌥⌘E"}])");
  std::string code = host->code();
  // Paired by hand because pair() drops the deck message, and the layouts need its pages and
  // revision.
  auto ipad = std::make_unique<Client>(host->port);
  auto h = hello("ipad");
  h["code"] = code;
  ipad->send(h);
  auto deck = ipad->nextOfType("deck");
  ASSERT_TRUE(deck);
  std::int64_t rev = (*deck)["rev"];

  // The pages come from the first deck each time, but rev is captured by reference: a layout
  // carries the revision known when it is built. Build it after the previous save, or it is
  // refused as stale.
  auto withKey = [&](Json key) {
    Json pages = (*deck)["pages"];
    key.update(Json{{"id", "ipad-new"}, {"type", "key"}, {"x", 7}, {"y", 5}, {"w", 1}, {"h", 1}});
    pages[0]["modules"].push_back(key);
    return Json{{"type", "layout"}, {"rev", rev}, {"pages", pages}};
  };
  // Whether the layout was saved (a new deck) or rejected.
  auto saved = [&](const Json& layout) {
    ipad->send(layout);
    // Other messages are skipped. If next() gives nothing more, that counts as not saved. A deck
    // brings the new revision, which the next layout must be based on.
    for (;;) {
      auto m = ipad->next();
      if (!m) return false;
      if ((*m)["type"] == "rejected") return false;
      if ((*m)["type"] == "deck") {
        rev = (*m)["rev"];
        return true;
      }
    }
  };
  const Json appKey = withKey(Json{{"title", "Xcode"}, {"app", true}});
  const Json menuKey = withKey(Json{{"title", "x"}, {"menu", {"Notes", "File", "New Note"}}});
  EXPECT_FALSE(saved(appKey));
  EXPECT_FALSE(saved(menuKey));
  ipad->send(Json{{"type", "menu"}});  // the running list offers nothing
  ASSERT_TRUE(ipad->nextOfType("menu"));
  EXPECT_FALSE(saved(withKey(Json{{"title", "Notes"}, {"app", true}})));

  ipad->send(Json{{"type", "apps"}});
  ASSERT_TRUE(ipad->nextOfType("apps"));
  ipad->send(Json{{"type", "menu"}, {"name", "Notes"}});
  ASSERT_TRUE(ipad->nextOfType("menu"));
  // Both keys are built anew, as the first save raises the revision and the earlier appKey and
  // menuKey still carry the old one. The second layout has the menu key in the cell where the
  // first had Xcode.
  EXPECT_TRUE(saved(withKey(Json{{"title", "Xcode"}, {"app", true}})));
  EXPECT_TRUE(saved(withKey(Json{{"title", "x"}, {"menu", {"Notes", "File", "New Note"}}})));

  // Presses on the shortcuts widget: only entries of the list sent, while its
  // application is in front.
  run("front Notes");
  // The list has to arrive before the presses, which are judged against it.
  auto list = ipad->nextOfType("shortcuts");
  ASSERT_TRUE(list);
  // Import is not on the list, and Mail has a listed path but is not the application the list
  // belongs to. Both must stop before the menu reader.
  struct Press {
    Json press;
    bool reaches;
  } presses[] = {
      {Json{{"type", "press"}, {"id", "sc"}, {"name", "Notes"}, {"path", {"File", "Export"}}}, true},
      {Json{{"type", "press"}, {"id", "sc"}, {"name", "Notes"}, {"path", {"File", "Import"}}}, false},
      {Json{{"type", "press"}, {"id", "sc"}, {"name", "Mail"}, {"path", {"File", "Export"}}}, false},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(p.press.dump());
    host->skipOutput();
    ipad->send(p.press);
    EXPECT_EQ(host->waitFor("call MenuReader.press", 0.5).has_value(), p.reaches);
  }
}

TEST_F(MenuTest, ShortcutsFollowTheFrontApplication) {
  start();
  run("trust on");
  run("apps Mail Notes Nautilus");
  // Copy has ⌃C and is missing from the list expected for Mail, while ⌘R is on it.
  run(R"(menubar Mail [{"path":["Message","Reply"],"key":"⌘R"},{"path":["Edit","Copy"],"key":"⌃C"}])");
  run(R"(menubar Notes [{"path":["File","New Note"],"key":"⌘N"}])");
  run(R"(menubar Nautilus [{"path":["File","New Window"],"key":"⌘N"}])");
  auto a = pair("a");
  auto b = pair("b");
  auto list = [](const char* name, Json menu) { return Json{{"type", "shortcuts"}, {"name", name}, {"menu", menu}}; };
  const Json mail = list("Mail", {{{"path", {"Message", "Reply"}}, {"key", "⌘R"}}});
  const Json notes = list("Notes", {{{"path", {"File", "New Note"}}, {"key", "⌘N"}}});

  // Drains what the first syncs sent, so that the first step reads its own answer.
  a->typesWithin(0.3);
  b->typesWithin(0.1);
  // The steps build on each other and cannot be reordered. After the quick switch the last list is
  // that of Notes, which is why the locked and own-window steps expect Notes although Mail was
  // brought to the front.
  struct Step {
    const char* what;
    std::vector<std::string> commands;
    Json expected;  // null: nothing within a moment; "favorites": the favorites list
  } steps[] = {
      {"front app", {"front Mail"}, mail},
      // The read of Mail finishes after that of Notes and is dropped.
      {"quick switch", {"menu-delay Mail 600", "front Mail", "front Notes"}, notes},
      {"stale read dropped", {"menu-delay Mail 0"}, nullptr},
      {"locked: the last list again", {"lock on", "front Mail"}, notes},
      {"own window: the last list again", {"lock off", "own-front"}, notes},
      {"trust taken back", {"trust off", "front Mail"}, Json{{"type", "shortcuts"}, {"error", kTrustText}}},
      {"desktop only: favorites", {"trust on", "front Nautilus"}, "favorites"},
      {"a window opens",
       {"windows Nautilus on", "tick"},
       list("Nautilus", {{{"path", {"File", "New Window"}}, {"key", "⌘N"}}})},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    for (const auto& c : s.commands) run(c);
    // Where nothing is expected, a waits a full second, which gives the slow read of Mail time to
    // end and show itself. By then b needs just a short look.
    auto m = a->nextOfType("shortcuts", s.expected.is_null() ? 1.0 : 3.0);
    auto other = b->nextOfType("shortcuts", s.expected.is_null() ? 0.1 : 3.0);
    // The favorites themselves are not fixed here, so their shape is checked: the name, at least
    // one entry, and paths of two parts.
    if (s.expected == "favorites") {
      ASSERT_TRUE(m && other);
      EXPECT_EQ(*m, *other);
      EXPECT_EQ((*m)["name"], "Favorites");
      ASSERT_FALSE((*m)["menu"].empty());
      for (const auto& e : (*m)["menu"]) EXPECT_EQ(e["path"].size(), 2u);
      EXPECT_EQ(offers()["shownDesktop"], true);
      continue;
    }
    if (s.expected.is_null()) {
      EXPECT_FALSE(m);
      continue;
    }
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, s.expected);
    ASSERT_TRUE(other);
    EXPECT_EQ(*other, s.expected);
    // The error replaces the list on the iPads, but the offer of Notes stays as it was. The
    // std::string is needed because comparing two char pointers would compare addresses.
    if (std::string(s.what) == "trust taken back") {
      EXPECT_EQ(offers()["shortcuts"],
                (Json{{"app", "Notes"}, {"paths", Json::array({Json::array({"File", "New Note"})})}}));
    }
  }
  EXPECT_EQ(offers()["shownDesktop"], false);

  // A wake refreshes the live state.
  host->skipOutput();
  // An index keeps its meaning while lines grows during the command, where an iterator might not.
  auto from = static_cast<std::ptrdiff_t>(host->lines.size());
  run("wake");
  EXPECT_EQ(std::count(host->lines.begin() + from, host->lines.end(), "call Live.refresh []"), 1);
}

TEST_F(MenuTest, ClipboardQuoteAndUsageSwitches) {
  // A home folder without any agent: the usage collections find nothing to read.
  fs::create_directories(dir / "home");
  // HOME is changed just around start(), so the host process inherits the empty folder and this
  // process gets its own value back. The check for null is needed because a std::string cannot be
  // made from a null pointer.
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", (dir / "home").c_str(), 1);
  start();
  setenv("HOME", oldHome.c_str(), 1);
  auto a = pair("a");
  auto b = pair("b");
  // The first syncs sent the "off" text to everyone.
  a->typesWithin(0.3);
  b->typesWithin(0.1);
  const std::string off = "Clipboard history is off. Turn it on in Edit Deck \u203A Settings (the gear) on your Mac.";
  auto clipboard = [](Json fields) {
    fields["type"] = "clipboard";
    return fields;
  };
  // State carries over between steps. "clips one two" gives three messages: the empty list, then
  // "two" as c1, then "one" as c2 in front of it, so the newest id comes first. The next copy
  // after the history was emptied is c3, not c1.
  struct Step {
    const char* what;
    std::vector<std::string> commands;
    std::vector<Json> expected;  // on each iPad, in order
  } steps[] = {
      {"asked, not now", {"answer no", "toggle clipboard"}, {clipboard({{"error", off}})}},
      {"asked, turned on",
       {"answer yes", "toggle clipboard", "clips one two"},
       {clipboard({{"clips", Json::array()}}),
        clipboard({{"clips", {{{"id", "c1"}, {"preview", "two"}, {"time", 0}}}}}),
        clipboard(
            {{"clips",
              {{{"id", "c2"}, {"preview", "one"}, {"time", 0}}, {{"id", "c1"}, {"preview", "two"}, {"time", 0}}}}})}},
      {"blocked", {"clip-blocked on"}, {clipboard({{"error", clipboardBlockedText}})}},
      {"turned off: once through the callback, once directly",
       {"toggle clipboard"},
       {clipboard({{"error", off}}), clipboard({{"error", off}})}},
      // Turning off emptied the history; the refusal stays until a copy is read again, and
      // ids are never given out twice.
      {"turned on again",
       {"clip-blocked off", "toggle clipboard", "copy three"},
       {clipboard({{"error", clipboardBlockedText}}), clipboard({{"clips", Json::array()}}),
        clipboard({{"clips", {{{"id", "c3"}, {"preview", "three"}, {"time", 0}}}}})}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    for (const auto& c : s.commands) run(c);
    // Each iPad must get every expected message in this order. An extra one would be read by the
    // next step and fail there.
    for (auto* ipad : {a.get(), b.get()}) {
      for (const auto& want : s.expected) {
        auto m = ipad->nextOfType("clipboard");
        ASSERT_TRUE(m);
        EXPECT_EQ(*m, want);
      }
    }
  }
  // Cut off after the question, as the other arguments do not matter here. The three are the
  // refused try, the first yes and turning on again; turning off asks nothing.
  const std::string clipboardQuestion = R"(call Shell.ask ["Show your clipboard history on the iPad?",)";
  EXPECT_EQ(std::count_if(host->lines.begin(), host->lines.end(),
                          [&](const std::string& l) { return l.rfind(clipboardQuestion, 0) == 0; }),
            3);

  // The quote request made at start is answered: every iPad gets the quote.
  run("quote Carpe diem");
  for (auto* ipad : {a.get(), b.get()}) {
    auto quote = ipad->nextOfType("quote");
    ASSERT_TRUE(quote);
    EXPECT_EQ((*quote)["quote"], "Carpe diem");
  }
  // Sent with command() because run() waits for the "offers" line and could read past the
  // fetchQuote line. Both answers say no-quote: turning off drops the quote, and turning on does
  // not bring it back.
  host->command("toggle quote");
  EXPECT_EQ(host->waitFor("fetchQuote "), "fetchQuote off no-quote");
  std::size_t beforeOn = host->lines.size();
  host->command("toggle quote");
  EXPECT_EQ(host->waitFor("fetchQuote "), "fetchQuote on no-quote");
  // Turned on again it refreshes, but a request was made less than 3 hours ago: none now.
  EXPECT_EQ(std::count_if(host->lines.begin() + static_cast<std::ptrdiff_t>(beforeOn), host->lines.end(),
                          [](const std::string& l) { return l.rfind("call HttpClient.send", 0) == 0; }),
            0);

  // Usage: asked while unanswered or refused; a yes is turned off without asking.
  struct Usage {
    const char* answer;
    bool asks;
  } usage[] = {{"answer no", true}, {"answer yes", true}, {"answer no", false}, {"answer no", true}};
  // The second round turns usage on, so the third turns it off and its "no" is not used. The
  // fourth finds it off and asks again.
  for (const auto& u : usage) {
    run(u.answer);
    host->skipOutput();
    std::size_t from = host->lines.size();
    run("toggle usage");
    // Collected anew on the agents' thread: the line may come before or after the offers.
    EXPECT_TRUE(host->seenSince(from, "agents ", 15));
    host->skipOutput();
    std::vector<std::string> seen(host->lines.begin() + static_cast<std::ptrdiff_t>(from), host->lines.end());
    auto starting = [&](const std::string& prefix) {
      return std::count_if(seen.begin(), seen.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(starting(R"(call Shell.ask ["Show Claude usage on the deck?",)"), u.asks ? 1 : 0);
    // Each switch collects exactly once, also when the answer was no.
    EXPECT_EQ(starting("agents "), 1);
  }
}

TEST_F(MenuTest, ConnectorInstallReportsItsOutcome) {
  // A fake claude command that logs its arguments and fails when asked to.
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "home");
  const auto log = dir / "claude.log";
  {
    // The inner block closes the stream, so the whole script is on disk before it is made
    // executable and run.
    std::ofstream script(dir / "bin" / "claude");
    // Arguments are logged with a bar after each, one call per line. The script fails with 3 if
    // the CLAUDE_FAIL file exists and the second argument is install; "plugin marketplace add"
    // still succeeds then.
    script << "#!/bin/sh\nprintf '%s|' \"$@\" >> \"$CLAUDE_LOG\"\necho >> \"$CLAUDE_LOG\"\n"
              "if [ -e \"$CLAUDE_FAIL\" ] && [ \"$2\" = install ]; then echo 'install exploded' >&2; exit 3; fi\n";
  }
  fs::permissions(dir / "bin" / "claude", fs::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  // The fake's folder comes first so that its claude is the one found; the system folders stay for
  // the shell and its tools. As with HOME, the host inherits this at start and the old value is
  // put back.
  setenv("PATH", ((dir / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("CLAUDE_LOG", log.c_str(), 1);
  // The file does not exist yet. Creating it later makes the fake fail without a restart of the
  // host.
  setenv("CLAUDE_FAIL", (dir / "fail").c_str(), 1);
  start();
  setenv("PATH", oldPath.c_str(), 1);
  setenv("HOME", oldHome.c_str(), 1);
  unsetenv("CLAUDE_LOG");
  unsetenv("CLAUDE_FAIL");
  const auto target = dir / "data" / "ClaudeConnector";

  run("answer no");
  run("connect-claude");
  // After a no, nothing was copied and the claude command was not run even once.
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(log));

  run("answer yes");
  // A leftover in the target shows whether an install replaces the folder or just copies over it.
  fs::create_directories(target / "stale");
  run("connect-claude");
  auto done = host->waitFor("call Shell.showMessage", 20);
  ASSERT_TRUE(done);
  // The line ends in the call's arguments as a JSON array, so parsing starts at the first bracket.
  // The third argument is false here and true for the failure below.
  EXPECT_EQ(Json::parse(done->substr(done->find('['))),
            Json({"Claude Code is connected",
                  "Your Claude usage appears on the deck after your next Claude Code reply. Running Claude sessions "
                  "need /reload-plugins or a restart.",
                  false}));
  EXPECT_TRUE(host->waitFor("agents "));  // the usage is collected anew
  EXPECT_TRUE(fs::exists(target));
  EXPECT_FALSE(fs::exists(target / "stale"));
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The bars around the path show that it arrived as one argument, with its blank and quote
  // intact.
  EXPECT_NE(text.find("plugin|marketplace|add|" + target.string() + "|"), std::string::npos) << text;
  EXPECT_NE(text.find("plugin|install|kestrune-connector@kestrune|--scope|user|"), std::string::npos) << text;

  std::ofstream(dir / "fail") << "";
  run("connect-claude");
  auto failed = host->waitFor("call Shell.showMessage", 20);
  ASSERT_TRUE(failed);
  auto args = Json::parse(failed->substr(failed->find('[')));
  EXPECT_EQ(args[0], "Couldn't connect Claude Code");
  EXPECT_EQ(args[2], true);
  std::string info = args[1];
  // The failure text starts with the commands to run by hand and also carries what the fake wrote
  // to its error output.
  EXPECT_EQ(info.rfind("Run these in Terminal instead:\n\nclaude plugin marketplace add ", 0), 0u) << info;
  EXPECT_NE(info.find("install exploded"), std::string::npos) << info;
  EXPECT_TRUE(host->waitFor("agents "));  // the usage is collected anew
}

}  // namespace
}  // namespace kestrune::testing
