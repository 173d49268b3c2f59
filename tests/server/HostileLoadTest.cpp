// The server under hostile load, end to end: kestrune-testhost runs the real server and
// these tests flood it over TCP from addresses of 127.0.0.0/8 while paired iPads measure
// what they still get. Every flood is bounded in bytes, connections and time.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "server/ConnectionPool.h"
#include "tests/server/TestHost.h"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;

class HostileLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("kestrune-load-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    host.reset();
    fs::remove_all(dir);
  }
  TestHost& start() {
    host = std::make_unique<TestHost>(dir);
    EXPECT_NE(host->port, 0);
    return *host;
  }
  // The number the host prints after the command of that name.
  std::size_t count(const std::string& what) {
    host->command(what);
    auto line = host->waitFor(what + " ", 10);
    return line ? std::stoul(line->substr(what.size() + 1)) : 0;
  }
  // Pairs a new iPad with a fresh code; its connection (after its first sync) and token.
  std::pair<std::unique_ptr<Client>, std::string> pair(const std::string& deviceId, int receiveBuffer = 0) {
    std::string code = host->code();
    auto c = std::make_unique<Client>(host->port, nullptr, receiveBuffer);
    auto h = hello(deviceId);
    h["code"] = code;
    c->send(h);
    auto paired = c->nextOfType("paired");
    EXPECT_TRUE(paired) << deviceId;
    EXPECT_TRUE(c->nextOfType("deck")) << deviceId;
    return {std::move(c), paired ? (*paired)["token"].get<std::string>() : std::string()};
  }
  static Json tokenHello(const std::string& deviceId, const std::string& token) {
    auto h = hello(deviceId);
    h["token"] = token;
    return h;
  }

  fs::path dir;
  std::unique_ptr<TestHost> host;
};

// One peer writing the same bytes again and again, from its own address, until told to
// stop, until it has written `limit` bytes, or for at most 30 s.
class Flood {
 public:
  Flood(std::uint16_t port, std::string from, std::string pattern, std::size_t limit)
      : thread_([this, port, from = std::move(from), pattern = std::move(pattern), limit] {
          Client c(port, from.c_str());
          std::string chunk;
          while (chunk.size() < 65536) chunk += pattern;
          auto until = Clock::now() + scaled(std::chrono::seconds(30));
          while (!stop_ && sent_ < limit && Clock::now() < until) {
            if (c.sendWithin(chunk, 0.1))
              sent_ += chunk.size();
            else if (c.isClosed())
              break;
          }
        }) {}
  ~Flood() {
    stop_ = true;
    thread_.join();
  }
  std::size_t sent() const { return sent_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> sent_{0};
  std::thread thread_;
};

// Sixteen peers stream empty lines (and lines that are no JSON): a paired iPad keeps
// getting its pongs at once and reconnects. Handling such a line must cost next to
// nothing, and no peer may hold the event loop for long.
TEST_F(HostileLoadTest, LineFloodsLeaveAnIPadItsPingsAndItsReconnect) {
  start();
  auto [ipad, token] = pair("ipad");
  ipad->typesWithin(0.2);
  std::vector<std::unique_ptr<Flood>> floods;
  for (int i = 0; i < 16; ++i)
    floods.push_back(std::make_unique<Flood>(host->port, "127.0.0." + std::to_string(100 + i),
                                             i % 2 ? std::string("not json\n") : std::string("\n"), 1u << 30));
  // Every stream is under way.
  auto underWay = Clock::now() + scaled(std::chrono::seconds(10));
  for (auto& f : floods)
    while (f->sent() < (1u << 20) && Clock::now() < underWay) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  for (auto& f : floods) ASSERT_GE(f->sent(), 1u << 20);

  // Fifty pings one after the other and a reconnect take a few milliseconds when each
  // turn of the event loop gives every stream a short share; when every stream's share
  // costs tenths of a second, they take minutes.
  auto deadline = Clock::now() + scaled(std::chrono::seconds(10));
  int answered = 0;
  for (int i = 0; i < 50 && secondsLeft(deadline) > 0; ++i) {
    ipad->send(Json{{"type", "ping"}, {"value", i}});
    auto pong = ipad->nextOfType("pong", secondsLeft(deadline));
    if (pong && (*pong)["value"] == i) ++answered;
  }
  EXPECT_EQ(answered, 50);
  Client again(host->port);
  again.send(tokenHello("ipad", token));
  EXPECT_TRUE(again.nextOfType("deck", std::max(0.0, secondsLeft(deadline))));
  floods.clear();
}

// An iPad that reads slowly while the deck and the live state keep changing: only the
// newest deck and live state wait for it, not every one of them.
TEST_F(HostileLoadTest, NewerDecksAndLiveStatesReplaceUnsentOnes) {
  // A deck of some 200 KB, so that what waits for the iPad soon outgrows every buffer
  // between the two ends.
  Json pages = Json::array();
  for (int p = 0; p < 20; ++p) {
    Json modules = Json::array();
    for (int i = 0; i < 48; ++i)
      modules.push_back(Json{{"id", "k" + std::to_string(p) + "-" + std::to_string(i)},
                             {"type", "key"},
                             {"x", i % 8},
                             {"y", i / 8},
                             {"w", 1},
                             {"h", 1},
                             {"title", std::string(60, static_cast<char>('a' + i % 26))},
                             {"action", Json{{"type", "url"}, {"value", "https://example.com/" + std::to_string(i)}}}});
    pages.push_back(Json{{"name", "Page " + std::to_string(p)}, {"modules", modules}});
  }
  std::ofstream(dir / "deck.json", std::ios::binary) << Json{{"pages", pages}}.dump();
  start();
  auto [slow, token] = pair("slow", 16384);
  slow->typesWithin(0.2);

  const int changes = 150;
  for (int i = 0; i < changes; ++i) {
    host->command("reload");
    host->command("live {\"cpu\":" + std::to_string((i % 100) / 100.0) + "}");
  }
  host->command("reload");
  std::optional<std::string> lastRev;
  {
    // The iPad reads 64 KiB every half second meanwhile (so that the system never
    // gives up on it for reading nothing at all).
    std::atomic<bool> done{false};
    std::thread reader([&done, c = slow.get()] {
      while (!done)
        if (c->readSome(65536, 0.5) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    });
    for (int i = 0; i <= changes; ++i) lastRev = host->waitFor("rev ", 30);
    count("pending");  // every command before it has been carried out
    done = true;
    reader.join();
  }
  ASSERT_TRUE(lastRev);

  slow->send(Json{{"type", "ping"}, {"value", 7}});
  int decks = 0, lives = 0;
  std::optional<Json> lastDeck;
  for (;;) {
    auto m = slow->next(30);
    ASSERT_TRUE(m) << decks << " decks, " << lives << " live states before the connection ended";
    if ((*m)["type"] == "deck") {
      ++decks;
      lastDeck = m;
    }
    if ((*m)["type"] == "live") ++lives;
    if ((*m)["type"] == "pong") break;
  }
  // What the system's buffers took while the iPad read slowly, and then the newest.
  EXPECT_LT(decks, changes / 3);
  EXPECT_LT(lives, changes / 3);
  ASSERT_TRUE(lastDeck);
  EXPECT_EQ(std::to_string((*lastDeck)["rev"].get<long long>()), lastRev->substr(4));
}

// An iPad that asks far faster than it reads the answers is cut off once a few
// megabytes wait for it, and gets everything again when it reconnects.
TEST_F(HostileLoadTest, AnIPadThatReadsFarTooSlowlyIsCutOffAndResyncs) {
  start();
  auto [slow, token] = pair("slow", 16384);
  slow->typesWithin(0.2);
  std::string pings;
  for (int i = 0; i < 2000; ++i)
    pings += R"({"type":"ping","value":123456789})"
             "\n";
  // At most 70 MB of pings; after each 66 KB of them (as many pongs) the iPad reads
  // 16 KiB, so it reads on, but far slower than it asks.
  for (int i = 0; i < 1000 && slow->sendWithin(pings, 10); ++i) slow->readSome(16384);
  EXPECT_TRUE(slow->closedWithin(10));
  Client again(host->port);
  again.send(tokenHello("slow", token));
  EXPECT_TRUE(again.nextOfType("deck", 10));
}

// Fifty iPads reconnect at once, each from its own address or all from one (behind a
// router): every one of them is heard and gets its deck on the first try.
TEST_F(HostileLoadTest, ReconnectStormsAreAllHeard) {
  start();
  const int n = 50;
  std::vector<std::string> tokens;
  for (int i = 0; i < n; ++i) tokens.push_back(pair("ipad-" + std::to_string(i)).second);
  auto gone = Clock::now() + scaled(std::chrono::seconds(10));
  while (count("clients") > 0 && Clock::now() < gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (bool shared : {false, true}) {
    std::vector<std::unique_ptr<Client>> storm;
    for (int i = 0; i < n; ++i) {
      std::string from = shared ? "127.0.0.9" : "127.0.0." + std::to_string(10 + i);
      storm.push_back(std::make_unique<Client>(host->port, from.c_str()));
      ASSERT_TRUE(storm.back()->connected());
    }
    // All of them are in before the first hello.
    auto until = Clock::now() + scaled(std::chrono::seconds(10));
    while (count("pending") < static_cast<std::size_t>(n) && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int i = 0; i < n; ++i) storm[i]->send(tokenHello("ipad-" + std::to_string(i), tokens[i]));
    int synced = 0;
    for (int i = 0; i < n; ++i) synced += storm[i]->nextOfType("deck", 10) ? 1 : 0;
    EXPECT_EQ(synced, n) << (shared ? "from one address" : "from their own addresses");
  }
}

// An iPad holds one connection: its newer hello ends the older connection. Authorized
// connections are capped; one more iPad is turned away unanswered, while an iPad already
// connected still takes over its own connection.
TEST_F(HostileLoadTest, OneConnectionPerIPadAndACapOnIPads) {
  start();
  auto [first, token] = pair("ipad");
  Client second(host->port);
  second.send(tokenHello("ipad", token));
  ASSERT_TRUE(second.nextOfType("deck"));
  EXPECT_TRUE(first->closedWithin(5));
  EXPECT_EQ(count("clients"), 1u);
  second.send(Json{{"type", "ping"}, {"value", 1}});
  EXPECT_TRUE(second.nextOfType("pong"));

  std::vector<std::unique_ptr<Client>> others;
  const std::size_t cap = kestrune::ConnectionPool::kMaxClients;
  // Pairing them all may take longer than a silent iPad is kept (sanitizers, a busy
  // machine): the iPads connected so far speak now and then, as real ones ping.
  auto speak = [&] {
    second.send(Json{{"type", "ping"}, {"value", 2}});
    for (auto& o : others) o->send(Json{{"type", "ping"}, {"value", 2}});
  };
  for (std::size_t i = 1; i < cap; ++i) {
    others.push_back(pair("other-" + std::to_string(i)).first);
    if (i % 16 == 0) speak();
  }
  speak();
  EXPECT_EQ(count("clients"), cap);
  Client turnedAway(host->port);
  auto h = hello("one-too-many");
  h["code"] = host->code();
  turnedAway.send(h);
  EXPECT_TRUE(turnedAway.closedWithin(5));
  EXPECT_EQ(count("clients"), cap);
  Client third(host->port);
  third.send(tokenHello("ipad", token));
  EXPECT_TRUE(third.nextOfType("deck"));
  EXPECT_TRUE(second.closedWithin(5));
  EXPECT_EQ(count("clients"), cap);
}

// A process that may hold few descriptors never runs out of them for connections: half
// of them at most are taken by connections, and the server goes on taking new ones.
TEST_F(HostileLoadTest, ConnectionsLeaveDescriptorsSpare) {
  // The host starts with room for 96 descriptors, whatever it makes of its limits.
  fs::path limited = dir / "limited.sh";
  std::ofstream(limited) << "#!/bin/sh\nulimit -Sn 96 && ulimit -Hn 96 && exec '" << TestHost::defaultExe()
                         << "' \"$@\"\n";
  fs::permissions(limited, fs::perms::owner_all);
  host = std::make_unique<TestHost>(dir, limited.string());
  ASSERT_NE(host->port, 0);
  std::vector<std::unique_ptr<Client>> ipads;
  std::vector<std::string> tokens;
  for (int i = 0; i < 24; ++i) {
    auto [c, token] = pair("ipad-" + std::to_string(i));
    ipads.push_back(std::move(c));
    tokens.push_back(token);
  }
  // Half of the 48 connections it takes are for iPads.
  Client oneTooMany(host->port);
  auto h = hello("one-too-many");
  h["code"] = host->code();
  oneTooMany.send(h);
  EXPECT_TRUE(oneTooMany.closedWithin(5));
  EXPECT_EQ(count("clients"), 24u);

  std::vector<std::unique_ptr<Client>> flood;
  for (int i = 1; i <= 100; ++i)
    flood.push_back(std::make_unique<Client>(host->port, ("127.0.1." + std::to_string(i)).c_str()));
  auto until = Clock::now() + scaled(std::chrono::seconds(10));
  while (count("pending") != 24 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(count("pending"), 24u);
  // The newest are heard, and a connected iPad still takes over its own connection.
  EXPECT_FALSE(flood.back()->closedWithin(0.1));
  Client again(host->port);
  again.send(tokenHello("ipad-0", tokens[0]));
  EXPECT_TRUE(again.nextOfType("deck", 10));
  EXPECT_TRUE(ipads[0]->closedWithin(5));
}

}  // namespace
}  // namespace kestrune::testing
