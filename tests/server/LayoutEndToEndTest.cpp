// Layout edits and templates from the iPad end to end, over TCP on 127.0.0.1 against
// kestrune-testhost, with deck.json and the templates folder on disk.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "model/StarterDeck.h"
#include "model/UserTemplates.h"
#include "tests/server/TestHost.h"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("kestrune-layout-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    host.reset();
    fs::remove_all(dir);
  }
  void start() {
    host = std::make_unique<TestHost>(dir);
    ASSERT_NE(host->port, 0);
  }
  // A paired iPad and the deck it was sent.
  std::unique_ptr<Client> pair(const std::string& deviceId, Json* deck = nullptr) {
    auto c = std::make_unique<Client>(host->port);
    auto h = hello(deviceId);
    h["code"] = host->code();
    c->send(h);
    auto d = c->nextOfType("deck");
    EXPECT_TRUE(d);
    if (deck && d) *deck = *d;
    c->nextOfType("templates");
    return c;
  }
  std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Everything the iPad receives up to the answer of a ping sent after the message.
  std::vector<Json> answersTo(Client& c, const Json& message) {
    c.send(message);
    c.send(Json{{"type", "ping"}, {"value", 42}});
    std::vector<Json> out;
    while (auto m = c.next()) {
      if ((*m)["type"] == "pong" && (*m)["value"] == 42) break;
      // Only answers count: a sync still arriving from an earlier change does not.
      const auto type = (*m)["type"];
      if (type == "rejected" || type == "notice" || type == "templates" || type == "deck") out.push_back(*m);
    }
    return out;
  }
  std::size_t backups() {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("deck-backup-", 0) == 0) ++n;
    return n;
  }

  fs::path dir;
  std::unique_ptr<TestHost> host;
};

Json error(const char* type, const std::string& text) { return Json{{"type", type}, {"error", text}}; }

TEST_F(LayoutTest, LayoutIsRefusedWhenLockedOrStaleAndOtherwiseSavedForEveryIPad) {
  start();
  Json deck;
  auto a = pair("a", &deck);
  auto b = pair("b");
  Json pages = deck["pages"];
  pages[0]["name"] = "Renamed";
  Json layout{{"type", "layout"}, {"rev", 1}, {"pages", pages}};
  const std::string before = read(dir / "deck.json");

  host->command("lock on");
  EXPECT_EQ(answersTo(*a, layout), std::vector<Json>{error("rejected", "Unlock the Mac to save the layout.")});
  host->command("lock off");

  const auto stale = error("rejected", "The deck changed on the Mac while you were editing.");
  Json behind = layout;
  behind["rev"] = 0;
  Json noRev = layout;
  noRev.erase("rev");
  EXPECT_EQ(answersTo(*a, behind), std::vector<Json>{stale});
  EXPECT_EQ(answersTo(*a, noRev), std::vector<Json>{stale});
  // Another program rewrote the file with other bytes.
  std::ofstream(dir / "deck.json", std::ios::binary) << before << "\n";
  EXPECT_EQ(answersTo(*a, layout), std::vector<Json>{stale});
  std::ofstream(dir / "deck.json", std::ios::binary) << before;

  // A new key for an application never offered: refused with the merge's text.
  Json bad = layout;
  bad["pages"][0]["modules"].push_back(Json{
      {"id", "ipad-x"}, {"type", "key"}, {"x", 7}, {"y", 5}, {"w", 1}, {"h", 1}, {"title", "Xcode"}, {"app", true}});
  auto refused = answersTo(*a, bad);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0]["type"], "rejected");
  EXPECT_FALSE(refused[0]["error"].get<std::string>().empty());
  EXPECT_EQ(read(dir / "deck.json"), before);
  EXPECT_FALSE(fs::exists(dir / "deck.json.prev"));

  a->send(layout);
  EXPECT_TRUE(host->waitFor("rev 2"));
  for (auto* c : {a.get(), b.get()}) {
    auto d = c->nextOfType("deck");
    ASSERT_TRUE(d);
    EXPECT_EQ((*d)["rev"], 2);
    EXPECT_EQ((*d)["pages"][0]["name"], "Renamed");
  }
  EXPECT_EQ(read(dir / "deck.json.prev"), before);
  a->typesUntil("templates");  // the rest of the sync
  // The same edit again is based on an old revision now.
  EXPECT_EQ(answersTo(*a, layout), std::vector<Json>{stale});
}

TEST_F(LayoutTest, TemplatesApplyOverTheStarterDeckOrWhenConfirmed) {
  start();
  auto c = pair("ipad");
  // An unknown template gets no answer, even while locked; nor does an id in `id`.
  host->command("lock on");
  EXPECT_TRUE(answersTo(*c, Json{{"type", "template"}, {"name", "nope"}, {"rev", 1}}).empty());
  EXPECT_EQ(answersTo(*c, Json{{"type", "template"}, {"name", "meeting"}, {"rev", 1}}),
            std::vector<Json>{error("notice", "Unlock the Mac to change the deck.")});
  host->command("lock off");
  EXPECT_TRUE(answersTo(*c, Json{{"type", "template"}, {"id", "meeting"}, {"rev", 1}}).empty());
  EXPECT_EQ(answersTo(*c, Json{{"type", "template"}, {"name", "meeting"}, {"rev", 7}}),
            std::vector<Json>{error("notice", "The deck changed on the Mac. Try again.")});

  // Over the untouched starter deck no confirmation is needed and no backup is kept.
  c->send(Json{{"type", "template"}, {"name", "meeting"}, {"rev", 1}});
  EXPECT_TRUE(host->waitFor("rev 2"));
  EXPECT_EQ(backups(), 0u);
  auto deck = c->nextOfType("deck");
  ASSERT_TRUE(deck);
  EXPECT_EQ((*deck)["rev"], 2);
  EXPECT_TRUE(c->nextOfType("templates"));

  // Over any other deck: nothing without `confirm`, a dated backup with it.
  EXPECT_TRUE(answersTo(*c, Json{{"type", "template"}, {"name", "developer"}, {"rev", 2}}).empty());
  c->send(Json{{"type", "template"}, {"name", "developer"}, {"rev", 2}, {"confirm", true}});
  EXPECT_TRUE(host->waitFor("rev 3"));
  EXPECT_EQ(backups(), 1u);
}

TEST_F(LayoutTest, SavingAndDeletingUserTemplates) {
  start();
  auto a = pair("a");
  auto b = pair("b");
  auto save = [](const std::string& name, int rev = 1) {
    return Json{{"type", "saveTemplate"}, {"name", name}, {"rev", rev}};
  };
  struct Refusal {
    Json message;
    std::string text;
  } refusals[] = {
      {save(std::string(41, 'n')), "A template name is 1 to 40 characters."},
      {save("   "), "A template name is 1 to 40 characters."},
      {save("MEETINGS"), "There is already a template called \u201CMEETINGS\u201D."},
      {save("Mine", 2), "The deck changed on the Mac. Try again."},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(answersTo(*a, r.message), std::vector<Json>{error("notice", r.text)});
  }
  host->command("lock on");
  EXPECT_EQ(answersTo(*a, save("Mine")), std::vector<Json>{error("notice", "Unlock the Mac to save a template.")});
  host->command("lock off");

  a->send(save(std::string(40, 'n')));
  std::string id;
  for (auto* c : {a.get(), b.get()}) {
    auto list = c->nextOfType("templates");
    ASSERT_TRUE(list);
    ASSERT_EQ((*list)["templates"].size(), 1u);
    EXPECT_EQ((*list)["templates"][0]["title"], std::string(40, 'n'));
    id = (*list)["templates"][0]["id"];
  }
  EXPECT_EQ(answersTo(*a, save(std::string(40, 'N'))),
            std::vector<Json>{
                error("notice", "There is already a template called \u201C" + std::string(40, 'N') + "\u201D.")});

  // Deleting: built-in ids and ids of no file change nothing and answer nothing.
  for (const char* other : {"desk", "user-00000000", "../deck"})
    EXPECT_TRUE(answersTo(*a, Json{{"type", "deleteTemplate"}, {"id", other}}).empty());
  EXPECT_TRUE(fs::exists(dir / "deck.json"));
  a->send(Json{{"type", "deleteTemplate"}, {"id", id}});
  for (auto* c : {a.get(), b.get()}) {
    auto list = c->nextOfType("templates");
    ASSERT_TRUE(list);
    EXPECT_TRUE((*list)["templates"].empty());
  }
}

TEST_F(LayoutTest, TwentyFourTemplatesAreTheMost) {
  for (int i = 0; i < 24; ++i) UserTemplates::save("T" + std::to_string(i), starterDeck(), dir / "templates");
  start();
  auto c = pair("ipad");
  EXPECT_EQ(answersTo(*c, Json{{"type", "saveTemplate"}, {"name", "One more"}, {"rev", 1}}),
            std::vector<Json>{error("notice", "You can keep at most 24 templates. Delete one first.")});
  EXPECT_EQ(UserTemplates::readFolder(dir / "templates").size(), 24u);
}

}  // namespace
}  // namespace kestrune::testing
