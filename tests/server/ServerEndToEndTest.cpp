// The server end to end: kestrune-testhost runs the real server and these tests talk
// to it over TCP on 127.0.0.1 as iPads do.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "model/DeckFaces.h"
#include "model/StarterDeck.h"
#include "model/UserTemplates.h"
#include "tests/TestSupport.h"
#include "tests/server/TestHost.h"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;

const char* kDeck = R"({"pages":[{"name":"One","modules":[
  {"id":"k1","type":"key","x":0,"y":0,"w":1,"h":1,"title":"Key","action":{"type":"url","value":"https://example.com"}},
  {"id":"d1","type":"display","x":1,"y":0,"w":1,"h":1,"display":"1"}]}]})";

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("kestrune-server-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    host.reset();
    fs::remove_all(dir);
  }
  void writeDeck(const std::string& text) { std::ofstream(dir / "deck.json", std::ios::binary) << text; }
  TestHost& start() {
    host = std::make_unique<TestHost>(dir);
    EXPECT_NE(host->port, 0);
    return *host;
  }
  std::unique_ptr<Client> connect() { return std::make_unique<Client>(host->port); }
  std::unique_ptr<Client> connectFrom(const char* address) {
    auto c = std::make_unique<Client>(host->port, address);
    EXPECT_TRUE(c->connected()) << address;
    return c;
  }
  // True once the server holds exactly n connections waiting for their hello.
  bool waitPending(std::size_t n) {
    auto until = Clock::now() + kestrune::testing::scaled(std::chrono::seconds(10));
    while (Clock::now() < until) {
      host->command("pending");
      auto line = host->waitFor("pending ");
      if (line && std::stoul(line->substr(8)) == n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Pairs a new iPad with a fresh code and gives its connection (its first sync is
  // waited for) and its token.
  std::pair<std::unique_ptr<Client>, std::string> pair(const std::string& deviceId) {
    std::string code = host->code();
    auto c = connect();
    auto h = hello(deviceId);
    h["code"] = code;
    c->send(h);
    auto paired = c->nextOfType("paired");
    EXPECT_TRUE(paired);
    EXPECT_TRUE(c->nextOfType("deck"));
    return {std::move(c), paired ? (*paired)["token"].get<std::string>() : std::string()};
  }
  std::unique_ptr<Client> reconnect(const std::string& deviceId, const std::string& token) {
    auto c = connect();
    auto h = hello(deviceId);
    h["token"] = token;
    c->send(h);
    EXPECT_TRUE(c->nextOfType("deck"));
    return c;
  }

  fs::path dir;
  std::unique_ptr<TestHost> host;
};

// A clipboard that does not announce its changes is polled only while an iPad is
// connected: with none, the program sleeps.
TEST_F(ServerTest, TheClipboardIsPolledOnlyWhileAnIPadIsConnected) {
  start();
  auto polled = [&] {
    host->command("clip-polled");
    auto line = host->waitFor("clip-polled ");
    return line && *line == "clip-polled yes";
  };
  EXPECT_FALSE(polled());
  auto [ipad, token] = pair("ipad-1");
  EXPECT_TRUE(polled());
  auto second = reconnect("ipad-1", token);
  ipad.reset();
  EXPECT_TRUE(polled());
  second.reset();
  auto until = Clock::now() + kestrune::testing::scaled(std::chrono::seconds(10));
  bool stopped = false;
  while (!stopped && Clock::now() < until) stopped = !polled();
  EXPECT_TRUE(stopped);
}

TEST_F(ServerTest, RefusedHellosAreAnsweredAndClosed) {
  start();
  auto [paired, token] = pair("known");
  std::string shortToken = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==";  // 31 bytes
  std::string brokenToken = token.substr(0, 20) + "\n" + token.substr(21);
  struct Case {
    const char* what;
    Json hello;
    const char* answer;
  } cases[] = {
      {"neither code nor token", hello("a"), "denied"},
      {"code while no window is open", Json{{"type", "hello"}, {"deviceId", "b"}, {"code", "0000-0000-0000-0000"}},
       "unpaired"},
      {"unknown device", Json{{"type", "hello"}, {"deviceId", "c"}, {"token", token}}, "unpaired"},
      {"31-byte token", Json{{"type", "hello"}, {"deviceId", "known"}, {"token", shortToken}}, "unpaired"},
      {"token with a line break", Json{{"type", "hello"}, {"deviceId", "known"}, {"token", brokenToken}}, "unpaired"},
      {"wrong code beats a good token",
       Json{{"type", "hello"}, {"deviceId", "known"}, {"token", token}, {"code", "0000-0000-0000-0000"}}, "unpaired"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    auto c = connect();
    c->send(tc.hello);
    auto answer = c->next();
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["type"], tc.answer);
    EXPECT_EQ(answer->size(), 1u);
    EXPECT_TRUE(c->closedWithin(3));
  }
}

TEST_F(ServerTest, PairingReconnectAndPing) {
  start();
  auto c = connect();
  c->send(Json{{"type", "ping"}, {"value", 1}});  // not authorized: no answer

  std::string code = host->code();
  auto h = hello("ipad-1");
  h["code"] = lowerCase(code);  // lower case, with dashes
  c->send(h);
  auto first = c->next();
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)["type"], "paired");
  std::string token = (*first)["token"];
  EXPECT_EQ(token.size(), 44u);
  auto deck = c->nextOfType("deck");
  ASSERT_TRUE(deck);
  EXPECT_EQ((*deck)["rev"], 1);
  EXPECT_TRUE(host->waitFor("call PairingPanel.showPaired [\"Test iPad\"]"));

  c->send(Json{{"type", "ping"}, {"value", 7.5}});
  c->send(Json{{"type", "ping"}});
  c->send(Json{{"type", "Ping"}, {"value", 9}});  // type compared exactly
  c->send(hello("ipad-1"));                       // a second hello changes nothing
  c->send(Json{{"type", "ping"}, {"value", 8}});
  auto pong = c->nextOfType("pong");
  ASSERT_TRUE(pong);
  EXPECT_EQ(*pong, (Json{{"type", "pong"}, {"value", 7.5}}));
  EXPECT_EQ(*c->nextOfType("pong"), (Json{{"type", "pong"}}));
  EXPECT_EQ(*c->nextOfType("pong"), (Json{{"type", "pong"}, {"value", 8}}));

  // The code works once.
  auto second = connect();
  h["deviceId"] = "ipad-2";
  second->send(h);
  EXPECT_EQ((*second->next())["type"], "unpaired");

  // Reconnecting with the token: the first sync is the whole answer, no "paired".
  auto again = connect();
  auto rh = hello("ipad-1");
  rh["token"] = token;
  again->send(rh);
  auto types = again->typesUntil("templates");
  EXPECT_EQ(std::count(types.begin(), types.end(), "paired"), 0);
  EXPECT_EQ(std::count(types.begin(), types.end(), "deck"), 1);
}

TEST_F(ServerTest, DeviceNamesLoseControlCharactersAndAreCutToTheirFirst128Characters) {
  start();
  std::string accented;  // "e" and a combining acute accent: one character, three bytes
  for (int i = 0; i < 130; ++i) accented += "e\xCC\x81";
  struct Case {
    std::optional<std::string> sent;
    std::string shown;
  } cases[] = {
      {std::nullopt, "Unknown device"},
      {std::string(200, 'n'), std::string(128, 'n')},
      {accented, accented.substr(0, 128 * 3)},
      // The secret store cannot hold a NUL: the right code still pairs.
      {std::string("Ann\0s iPad", 10), "Anns iPad"},
      {"tab\tand\x7f\xc2\x85 C1", "taband C1"},
      {std::string("\0\x01", 2), "Unknown device"},
      {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB iPad", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB iPad"},
      {std::string(127, 'n') + std::string(5, '\x01') + "xyz", std::string(127, 'n') + "x"},
  };
  int i = 0;
  for (const auto& tc : cases) {
    auto c = connect();
    Json h{{"type", "hello"}, {"deviceId", "d" + std::to_string(i++)}, {"code", host->code()}};
    if (tc.sent) h["name"] = *tc.sent;
    c->send(h);
    ASSERT_TRUE(c->nextOfType("paired"));
    auto line = host->waitFor("call PairingPanel.showPaired ");
    ASSERT_TRUE(line);
    EXPECT_EQ(Json::parse(line->substr(std::string("call PairingPanel.showPaired ").size())), Json::array({tc.shown}));
  }
}

TEST_F(ServerTest, FirstSyncOrder) {
  auto id = UserTemplates::save("Mine", starterDeck(), dir / "templates");
  start();
  host->command("quote Simple is good");
  auto [c, token] = pair("ipad");
  auto again = connect();
  auto h = hello("ipad");
  h["token"] = token;
  again->send(h);
  auto types = again->typesUntil("quote");
  // A "live" broadcast caused by the authorization may come first.
  if (!types.empty() && types.front() == "live" && types.size() > 1 && types[1] == "deck") types.erase(types.begin());
  EXPECT_EQ(types, (std::vector<std::string>{"deck", "templates", "live", "quote"}));
  auto third = connect();
  third->send(h);
  auto templates = third->nextOfType("templates");
  ASSERT_TRUE(templates);
  ASSERT_EQ((*templates)["templates"].size(), 1u);
  EXPECT_EQ((*templates)["templates"][0]["id"], id);
  EXPECT_EQ((*templates)["templates"][0]["title"], "Mine");
  EXPECT_EQ((*templates)["templates"][0]["preview"], layoutCode(starterDeck().pages));
}

TEST_F(ServerTest, StartRemovesTheTemporaryFilesOfACutShortSave) {
  writeDeck(kDeck);
  std::ofstream(dir / ".deck.json.kestrune-tmp-k9Lm2Q") << "half a deck";
  std::ofstream(dir / ".deck.json.prev.kestrune-tmp-Xy7Zz1") << "half an undo copy";
  std::ofstream(dir / "notes.deck.json.kestrune-tmp-k9Lm2Q") << "someone else's";
  fs::create_symlink(dir / "deck.json", dir / ".deck.json.prev.kestrune-tmp-Ln0000");
  start();
  EXPECT_FALSE(fs::exists(dir / ".deck.json.kestrune-tmp-k9Lm2Q"));
  EXPECT_FALSE(fs::exists(dir / ".deck.json.prev.kestrune-tmp-Xy7Zz1"));
  EXPECT_TRUE(fs::exists(dir / "notes.deck.json.kestrune-tmp-k9Lm2Q"));
  EXPECT_TRUE(fs::is_symlink(dir / ".deck.json.prev.kestrune-tmp-Ln0000"));
}

TEST_F(ServerTest, FiveWrongTriesCloseTheWindow) {
  start();
  std::string code = host->code();
  const char* tries[] = {"0000-0000-0000-0000", "nonsense", "1111-1111-1111-1111", "2222222222222222",
                         "ZZZZ-ZZZZ-ZZZZ-ZZZZ", nullptr};
  for (const char* typed : tries) {
    auto c = connect();
    auto h = hello("ipad");
    h["code"] = typed ? typed : code.c_str();  // the last try is the right code
    c->send(h);
    auto answer = c->next();
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["type"], "unpaired");
  }
}

TEST_F(ServerTest, LinesAfterARefusalInTheSameWriteAreNotActedOn) {
  start();
  std::string code = host->code();
  auto c = connect();
  Json wrong{{"type", "hello"}, {"deviceId", "x"}, {"code", "0000-0000-0000-0000"}};
  Json right{{"type", "hello"}, {"deviceId", "x"}, {"code", code}};
  c->sendRaw(wrong.dump() + "\n" + right.dump() + "\n");
  EXPECT_EQ((*c->next())["type"], "unpaired");
  EXPECT_TRUE(c->closedWithin(3));
  // The code was not used up by a connection that could never receive its token.
  auto d = connect();
  d->send(right);
  EXPECT_EQ((*d->next())["type"], "paired");
}

TEST_F(ServerTest, PairingAgainOrClosingThePanelEndsTheWindow) {
  start();
  std::string closed = host->code();
  host->command("close-panel");
  std::string first = host->code();
  std::string second = host->code();
  ASSERT_NE(first, second);
  auto h = hello("ipad");
  for (const auto& code : {closed, first}) {
    auto c = connect();
    h["code"] = code;
    c->send(h);
    EXPECT_EQ((*c->next())["type"], "unpaired");
  }
  auto d = connect();
  h["code"] = second;
  d->send(h);
  EXPECT_EQ((*d->next())["type"], "paired");
}

TEST_F(ServerTest, LinesAndBufferLimit) {
  start();
  auto [c, token] = pair("ipad");
  c->typesWithin(0.3);
  // Two lines in one write are answered in order; a bad line is dropped, the
  // connection stays.
  c->sendRaw("{\"type\":\"ping\",\"value\":1}\nnot json\n\n{\"type\":\"ping\",\"value\":2}\r\n");
  EXPECT_EQ((*c->nextOfType("pong"))["value"], 1);
  EXPECT_EQ((*c->nextOfType("pong"))["value"], 2);

  // A line of exactly 1,048,576 bytes with its newline is still read; one byte more
  // closes the connection.
  auto line = [](std::size_t total) {
    std::string head = "{\"type\":\"ping\",\"value\":3,\"name\":\"";
    std::string tail = "\"}\n";
    return head + std::string(total - head.size() - tail.size(), 'x') + tail;
  };
  c->sendRaw(line(1048576));
  auto pong = c->nextOfType("pong", 5);
  ASSERT_TRUE(pong);
  EXPECT_EQ((*pong)["value"], 3);
  auto other = reconnect("ipad", token);
  other->sendRaw(line(1048577));
  EXPECT_TRUE(other->closedWithin(5));
}

TEST_F(ServerTest, ReloadReachesEveryClient) {
  start();
  auto [a, token] = pair("a");
  auto b = std::get<0>(pair("b"));
  a->typesWithin(0.2);

  writeDeck(kDeck);
  host->command("reload");
  EXPECT_TRUE(host->waitFor("rev 2"));
  for (auto* c : {a.get(), b.get()}) {
    auto deck = c->nextOfType("deck");
    ASSERT_TRUE(deck);
    EXPECT_EQ((*deck)["rev"], 2);
    EXPECT_EQ((*deck)["pages"][0]["name"], "One");
    EXPECT_EQ((*deck)["features"].back(), "custom");
  }

  writeDeck("{\"pages\": [");
  host->command("reload");
  auto error = host->waitFor("deck-error ");
  ASSERT_TRUE(error);
  EXPECT_GT(error->size(), std::string("deck-error ").size());
  for (auto* c : {a.get(), b.get()}) {
    auto deck = c->nextOfType("deck");
    ASSERT_TRUE(deck);
    EXPECT_EQ((*deck)["rev"], 2);
    EXPECT_EQ((*deck)["pages"][0]["name"], "One");
  }
}

TEST_F(ServerTest, StarterDeckIsNotCustom) {
  start();
  auto c = connect();
  std::string code = host->code();
  auto h = hello("ipad");
  h["code"] = code;
  c->send(h);
  auto deck = c->nextOfType("deck");
  ASSERT_TRUE(deck);
  EXPECT_EQ((*deck)["features"], (Json{"pages", "templates", "todo", "badges", "perms"}));
  EXPECT_EQ((*deck)["rev"], 1);
  EXPECT_TRUE(deck->contains("favorites"));
  EXPECT_EQ((*deck)["favorites"], (*deck)["favoriteDefaults"]);
}

TEST_F(ServerTest, LockRuleAndRequestDispatch) {
  writeDeck(kDeck);
  start();
  auto [c, token] = pair("ipad");
  host->command("lock on");
  std::optional<Json> live;
  while ((live = c->nextOfType("live")) && (*live)["live"]["locked"] != true) {
  }
  ASSERT_TRUE(live);
  host->skipOutput();
  c->send(Json{{"type", "press"}, {"id", "k1"}});              // ignored while locked
  c->send(Json{{"type", "set"}, {"id", "d1"}, {"value", 0}});  // displays are handled
  c->send(Json{{"type", "deleteTemplate"}, {"id", "t"}});
  auto notice = c->nextOfType("notice");
  ASSERT_TRUE(notice);
  EXPECT_EQ((*notice)["error"], "Turning displays off needs a Mac with Apple silicon.");
  notice = c->nextOfType("notice");
  ASSERT_TRUE(notice);
  EXPECT_EQ((*notice)["error"], "Unlock the Mac to delete a template.");
  auto request = host->waitFor("request ");
  ASSERT_TRUE(request);
  EXPECT_NE(request->find("\"d1\""), std::string::npos);
  host->command("lock off");
  c->send(Json{{"type", "press"}, {"id", "nothing"}});  // names no module: nothing
  c->send(Json{{"type", "press"}, {"id", "k1"}});
  request = host->waitFor("request ");
  ASSERT_TRUE(request);
  EXPECT_NE(request->find("\"k1\""), std::string::npos);
}

TEST_F(ServerTest, PermissionsWatch) {
  writeDeck(kDeck);
  start();
  auto [c, token] = pair("ipad");
  host->skipOutput();
  c->send(Json{{"type", "perms"}, {"value", 1}});
  auto perms = c->nextOfType("perms");
  ASSERT_TRUE(perms);
  EXPECT_EQ((*perms)["perms"], Json::array());  // present even when empty
  EXPECT_TRUE(host->waitFor("call PermsPanel.show [null]"));

  // A reload whose deck newly needs a row never asked opens the panel on it, and the
  // watcher gets the new rows. (The calendar store is never "not asked": it is there or
  // not; the location service asks.)
  writeDeck(R"({"pages":[{"name":"P","modules":[{"id":"c","type":"calendar","x":0,"y":0,"w":2,"h":2},
    {"id":"w","type":"weather","x":2,"y":0,"w":2,"h":2}]}]})");
  host->command("reload");
  EXPECT_TRUE(host->waitFor("call PermsPanel.show [\"location\"]"));
  perms = c->nextOfType("perms");
  ASSERT_TRUE(perms);
  EXPECT_EQ((*perms)["perms"], (Json::array({Json{{"id", "calendar"}, {"title", "Calendar"}, {"ok", false}},
                                             Json{{"id", "location"}, {"title", "Location"}, {"ok", false}}})));

  // A second watcher; each stop leaves the panel open while another iPad watches.
  auto other = pair("other").first;
  other->send(Json{{"type", "perms"}, {"value", 1}});
  other->send(Json{{"type", "perms"}, {"value", 1}});  // listed once, answered twice
  EXPECT_EQ(other->typesUntil("perms").back(), "perms");
  EXPECT_EQ(other->typesUntil("perms").back(), "perms");
  other->send(Json{{"type", "perms"}});  // no value: stops
  other->send(Json{{"type", "ping"}});
  other->typesUntil("pong");
  c->send(Json{{"type", "perms"}, {"value", 0}});
  c->send(Json{{"type", "ping"}});
  c->typesUntil("pong");  // everything sent before the stop has arrived
  auto closes = [&] {
    host->skipOutput();
    return std::count(host->lines.begin(), host->lines.end(), "call PermsPanel.close []");
  };
  EXPECT_EQ(closes(), 1);  // only when the last watcher stopped
  host->command("reload");
  auto types = c->typesUntil("deck");
  EXPECT_EQ(std::count(types.begin(), types.end(), "perms"), 0);  // no longer watching
}

TEST_F(ServerTest, OffersComeOnlyWithLaterReloadsAndOnce) {
  writeDeck(R"({"pages":[{"name":"P","modules":[{"id":"a","type":"ai","x":0,"y":0,"w":2,"h":2},
    {"id":"c","type":"clipboard","x":2,"y":0,"w":2,"h":2}]}]})");
  // Claude Code is on this computer, and no usage file is there.
  fs::create_directories(dir / "home" / ".claude");
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", (dir / "home").c_str(), 1);
  start();
  setenv("HOME", oldHome.c_str(), 1);
  // The output of each step, up to a marker that follows everything queued by it.
  auto step = [&](const char* command, const char* rev) {
    std::vector<std::string> seen;
    if (*command) {
      host->command(command);
      auto line = host->waitFor(rev);
      if (line) seen.push_back(*line);
    }
    host->command("pair");
    while (auto line = host->waitFor("")) {
      if (*line == "call PairingPanel.show []") break;
      seen.push_back(*line);
    }
    return seen;
  };
  auto has = [](const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  };
  const std::string ask = "call Shell.ask [\"Show your clipboard history on the iPad?\",\"Not Now\"]";
  const std::string connector = "call Shell.ask [\"Connect Claude Code to Kestrune?\",\"Not Now\"]";
  struct Step {
    const char* command;
    const char* rev;
    bool offers;
  } steps[] = {{"", "rev 1", false}, {"reload", "rev 2", true}, {"reload", "rev 3", false}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.rev);
    auto lines = step(s.command, s.rev);
    if (*s.command) {
      EXPECT_TRUE(has(lines, s.rev));
    }
    EXPECT_EQ(has(lines, ask), s.offers);
    EXPECT_EQ(has(lines, connector), s.offers);
  }
}

// Two reloads in one turn of the event loop queue two clipboard offers: the first asks and
// sends the clipboard, the second finds the answer stored and does nothing.
TEST_F(ServerTest, TwoReloadsInOneTurnOfferTheClipboardOnce) {
  writeDeck(R"({"pages":[{"name":"P","modules":[{"id":"c","type":"clipboard","x":2,"y":0,"w":2,"h":2}]}]})");
  start();
  auto [c, token] = pair("ipad");
  c->send(Json{{"type", "ping"}});
  c->typesUntil("pong");
  host->skipOutput();
  host->command("reload\nreload");  // one write: both lines are read at once
  ASSERT_TRUE(host->waitFor("rev 3"));
  host->command("pair");
  // "pair" is read after the queued offers have run: everything they sent is out.
  ASSERT_TRUE(host->waitFor("call PairingPanel.show []"));
  c->send(Json{{"type", "ping"}});
  auto types = c->typesUntil("pong");
  // One "clipboard" with each reload's sync, one after the user's answer; of the two
  // decks queued in that turn only the newer goes out.
  EXPECT_EQ(std::count(types.begin(), types.end(), "clipboard"), 3) << ::testing::PrintToString(types);
  EXPECT_EQ(std::count(types.begin(), types.end(), "deck"), 1);
  EXPECT_EQ(std::count_if(host->lines.begin(), host->lines.end(),
                          [](const std::string& line) {
                            return line.rfind(R"(call Shell.ask ["Show your clipboard history on the iPad?",)", 0) == 0;
                          }),
            1);
}

// A hello's sync goes to its own iPad: the others already have the clipboard as it is.
TEST_F(ServerTest, AHelloSyncsOnlyItsOwnIPad) {
  writeDeck(R"({"pages":[{"name":"P","modules":[{"id":"c","type":"clipboard","x":2,"y":0,"w":2,"h":2}]}]})");
  start();
  auto a = std::get<0>(pair("a"));
  auto [b, token] = pair("b");
  a->send(Json{{"type", "ping"}});
  a->typesUntil("pong");
  auto again = connect();
  auto h = hello("b");
  h["token"] = token;
  again->send(h);
  // Everything the hello sent went out in the turn that sent this.
  auto synced = again->typesUntil("clipboard");
  EXPECT_EQ(std::count(synced.begin(), synced.end(), "deck"), 1) << ::testing::PrintToString(synced);
  a->send(Json{{"type", "ping"}});
  auto types = a->typesUntil("pong");
  EXPECT_EQ(std::count(types.begin(), types.end(), "clipboard"), 0) << ::testing::PrintToString(types);
  EXPECT_EQ(std::count(types.begin(), types.end(), "deck"), 0);
}

TEST_F(ServerTest, PendingConnectionsAreLimited) {
  start();
  // One address: connections that just came are all heard; once they have been silent
  // for two seconds, a newcomer pushes out the oldest until four are left with it.
  std::vector<std::unique_ptr<Client>> same;
  for (int i = 0; i < 6; ++i) same.push_back(connectFrom("127.0.0.2"));
  EXPECT_TRUE(waitPending(6));
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // silent for a while now
  same.push_back(connectFrom("127.0.0.2"));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(same[i]->closedWithin(3)) << i;
  EXPECT_TRUE(waitPending(4));
  for (int i = 3; i < 7; ++i) EXPECT_FALSE(same[i]->closedWithin(0.01)) << i;

  // All addresses: sixteen wait; a newcomer is let in and the oldest silent one goes.
  std::vector<std::unique_ptr<Client>> others;
  for (int i = 0; i < 12; ++i) others.push_back(connectFrom(("127.0.0." + std::to_string(10 + i)).c_str()));
  EXPECT_TRUE(waitPending(16));
  auto newcomer = connectFrom("127.0.0.30");
  EXPECT_TRUE(same[3]->closedWithin(3));
  EXPECT_TRUE(waitPending(16));
  EXPECT_FALSE(newcomer->closedWithin(0.01));
  for (int i = 4; i < 7; ++i) EXPECT_FALSE(same[i]->closedWithin(0.01)) << i;

  // An authorized iPad leaves the pool and never counts.
  auto h = hello("ipad");
  h["code"] = host->code();
  newcomer->send(h);
  ASSERT_TRUE(newcomer->nextOfType("deck"));
  EXPECT_TRUE(waitPending(15));

  // However young, no more than 256 wait: the address with the most gives way.
  std::vector<std::unique_ptr<Client>> more;
  for (int i = 0; i < 300; ++i) more.push_back(connectFrom("127.0.0.40"));
  auto young = connectFrom("127.0.0.50");
  EXPECT_TRUE(waitPending(256));
  EXPECT_TRUE(more[0]->closedWithin(3));
  EXPECT_FALSE(young->closedWithin(0.01));
  EXPECT_FALSE(newcomer->closedWithin(0.1));
}

// Two hosts keep opening connections and never speak, one of them on the iPad's own
// address: the iPad still reconnects, a new iPad still pairs, and the pool stays capped.
TEST_F(ServerTest, SilentFloodsNeverLockAnIPadOut) {
  start();
  std::string token = pair("ipad").second;
  std::atomic<bool> stop{false};
  auto flood = [&](const char* from) {
    std::deque<std::unique_ptr<Client>> open;  // the newest ones stay open
    for (int i = 0; i < 300 && !stop; ++i) {
      open.push_back(std::make_unique<Client>(host->port, from));
      if (open.size() > 40) open.pop_front();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  std::thread other(flood, "127.0.0.2"), own(flood, "127.0.0.1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the floods are under way

  const int tries = 15;
  int reconnected = 0;
  std::size_t mostPending = 0;
  for (int i = 0; i < tries; ++i) {
    auto c = connect();
    auto h = hello("ipad");
    h["token"] = token;
    c->send(h);
    if (c->nextOfType("deck", 3)) ++reconnected;
    host->command("pending");
    if (auto line = host->waitFor("pending ")) mostPending = std::max(mostPending, std::stoul(line->substr(8)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  auto fresh = connect();
  auto h = hello("new-ipad");
  h["code"] = host->code();
  fresh->send(h);
  EXPECT_TRUE(fresh->nextOfType("paired", 3));
  stop = true;
  other.join();
  own.join();
  EXPECT_GE(reconnected, tries - 1);
  EXPECT_LE(mostPending, 256u);
  EXPECT_GT(mostPending, 0u);
}

TEST_F(ServerTest, ForgetCutsOffEvenWhenTheStoreRefuses) {
  start();
  auto [a, tokenA] = pair("a");
  auto [b, tokenB] = pair("b");
  auto waiting = connect();
  host->command("store refuse on");
  host->command("forget");
  EXPECT_TRUE(a->closedWithin(3));
  EXPECT_TRUE(b->closedWithin(3));
  EXPECT_FALSE(waiting->closedWithin(0.2));  // no hello yet: left alone
  // The iPads are cut off at once; the alert follows the secret store's answer.
  EXPECT_TRUE(host->waitFor("call Live.setTimer [false]"));
  EXPECT_TRUE(host->waitFor("call Shell.showAlert"));
  // The live tick ran from the first authorization until the last client ended.
  auto count = [&](const std::string& line) { return std::count(host->lines.begin(), host->lines.end(), line); };
  EXPECT_EQ(count("call Live.setTimer [true]"), 1);
  EXPECT_EQ(count("call Live.setTimer [false]"), 1);

  // The old tokens never come back, whether or not the store still refuses.
  for (bool refuse : {true, false}) {
    host->command(refuse ? "store refuse on" : "store refuse off");
    auto c = connect();
    auto h = hello("a");
    h["token"] = tokenA;
    c->send(h);
    EXPECT_EQ((*c->next())["type"], "unpaired");
  }
  auto again = std::get<0>(pair("a"));
  EXPECT_FALSE(again->isClosed());
}

// The one slow test: the hello deadline and the idle rule, all connections at once.
TEST_F(ServerTest, HelloDeadlineAndIdleRule) {
  start();
  // Ten iPads authorize 9.7 s after connecting, their connections 0.1 s apart (each from
  // its own address, so none pushes another out): a deadline that fires early, as a
  // timer rounded to whole seconds does for some of them, cuts one off.
  std::vector<std::string> lateTokens;
  for (int i = 0; i < 10; ++i) lateTokens.push_back(pair("late-" + std::to_string(i)).second);
  struct Late {
    std::unique_ptr<Client> client;
    Clock::time_point connectedAt;
  };
  std::vector<Late> late;
  for (int i = 0; i < 10; ++i) {
    late.push_back({connectFrom(("127.0.0." + std::to_string(50 + i)).c_str()), Clock::now()});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  auto [pinged, t1] = pair("pinged");
  auto [quiet, t2] = pair("quiet");
  auto [busy, t3] = pair("busy");
  auto silent = connect();
  const auto silentAt = Clock::now();
  auto longId = connect();
  longId->send(hello(std::string(129, 'x')));
  auto exactId = connect();
  std::string code = host->code();
  auto h = hello(std::string(128, 'y'));
  h["code"] = code;
  exactId->send(h);
  EXPECT_TRUE(exactId->nextOfType("paired"));

  pinged->send(Json{{"type", "ping"}});
  auto start = Clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  for (std::size_t i = 0; i < late.size(); ++i) {
    std::this_thread::sleep_until(late[i].connectedAt + std::chrono::milliseconds(9700));
    auto h9 = hello("late-" + std::to_string(i));
    h9["token"] = lateTokens[i];
    late[i].client->send(h9);
  }
  for (std::size_t i = 0; i < late.size(); ++i) EXPECT_TRUE(late[i].client->nextOfType("deck", 3)) << i;
  // The silent one (connected after them all) is not closed before its ten seconds.
  EXPECT_FALSE(silent->closedWithin(std::max(0.0, secondsLeft(silentAt + std::chrono::milliseconds(9700)))));
  EXPECT_TRUE(silent->closedWithin(2));
  EXPECT_TRUE(longId->closedWithin(0.5));
  EXPECT_LT(elapsed(), 11.5);
  while (elapsed() < 14) {
    busy->send(Json{{"type", "ping"}});
    busy->typesWithin(0.5);
  }
  EXPECT_TRUE(pinged->closedWithin(0.1));
  EXPECT_FALSE(quiet->closedWithin(0.1));  // never pinged: never dropped for silence
  EXPECT_FALSE(busy->closedWithin(0.1));
  quiet->send(Json{{"type", "ping"}, {"value", 1}});
  EXPECT_TRUE(quiet->nextOfType("pong"));
}

}  // namespace
}  // namespace kestrune::testing
