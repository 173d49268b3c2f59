// The secret store as the server meets it: a keyring that waits for the user (its
// unlock prompt) freezes nothing, one left locked keeps nobody out once it is unlocked,
// returning iPads are checked against the tokens in memory, without a keyring question
// per hello, and forgetting every iPad also forgets the pairing being stored.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpSocket>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include "server/Server.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySecretStore.h"
#include "testing/MemorySettingsStore.h"
#include "testing/StandIns.h"
#include "tests/QtWait.h"
#include "tests/TestSupport.h"

namespace kestrune {
namespace {

using kestrune::testing::spinUntil;

// A secret store over one in memory that counts its questions and can hold a save, as a
// keyring does while it asks the user for a password.
class PromptingSecrets : public platform::SecretStore {
 public:
  explicit PromptingSecrets(platform::MemorySecretStore& s) : s_(s) {}
  bool save(const std::string& a, const std::string& b, const std::string& c, const platform::SecretBytes& d) override {
    {
      std::unique_lock lock(mutex_);
      savesHeld = holdSaves;
      // Bounded, so that a store called on the main thread shows as a failure, not a hang.
      released_.wait_for(lock, std::chrono::seconds(5), [&] { return !holdSaves || stopped_; });
      if (stopped_) return false;  // as a cancelled prompt answers
    }
    bool stored = s_.save(a, b, c, d);
    std::lock_guard lock(mutex_);
    lastSecret_ = d;
    saved = true;
    return stored;
  }
  std::optional<platform::SecretBytes> find(const std::string& a, const std::string& b) override {
    ++finds;
    return s_.find(a, b);
  }
  bool remove(const std::string& a, const std::string& b) override { return s_.remove(a, b); }
  std::optional<std::vector<platform::SecretItem>> list(const std::string& a) override {
    ++lists;
    return s_.list(a);
  }
  bool removeAll(const std::string& a) override { return s_.removeAll(a); }

  void release() {
    std::lock_guard lock(mutex_);
    holdSaves = false;
    released_.notify_all();
  }
  void stop() override {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    released_.notify_all();
  }
  // The secret of the latest save.
  platform::SecretBytes lastSecret() {
    std::lock_guard lock(mutex_);
    return lastSecret_;
  }

  std::atomic<int> finds = 0, lists = 0;
  std::atomic<bool> savesHeld = false, saved = false;
  bool holdSaves = true;  // under mutex_

 private:
  platform::MemorySecretStore& s_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool stopped_ = false;
  platform::SecretBytes lastSecret_;
};

class PairingKeyringTest : public ::testing::Test {
 protected:
  // Starts the server over the store as it is now.
  void startServer() {
    auto n = standin::makeStandIns(
        [this](const std::string& name, const Json&) {
          if (name == "Shell.showAlert") ++alerts;
        },
        settings);
    platform::addDesktopServices(n, desktop, settings);
    auto store = std::make_unique<PromptingSecrets>(memory);
    secrets = store.get();
    n.secrets = std::move(store);
    server = std::make_unique<Server>(std::move(n), deck, settings, desktop.workspace);
    deck.reload();
    ASSERT_FALSE(server->start(QHostAddress::LocalHost, 0));
  }

  std::unique_ptr<QTcpSocket> hello(const Json& fields) {
    auto client = std::make_unique<QTcpSocket>();
    client->connectToHost(QHostAddress::LocalHost, server->port());
    Json message = fields;
    message["type"] = "hello";
    client->write(QByteArray::fromStdString(message.dump() + "\n"));
    return client;
  }

  // The client's next message, or null when none came within 10 s.
  Json next(QTcpSocket& client) {
    if (!spinUntil([&] { return client.canReadLine(); })) return nullptr;
    return Json::parse(client.readLine().toStdString());
  }
  // The type of the client's next message, or "".
  std::string answerOf(QTcpSocket& client) {
    Json message = next(client);
    return message.is_object() ? message.value("type", "") : "";
  }

  int argc = 0;
  QCoreApplication app{argc, nullptr};
  kestrune::testing::TempFolder folder;
  platform::MemorySettingsStore settings;
  platform::MemorySecretStore memory;
  platform::FakeDesktop desktop{nullptr};
  PromptingSecrets* secrets = nullptr;
  int alerts = 0;
  LoadedDeck deck{folder.path()};
  std::unique_ptr<Server> server;
};

TEST_F(PairingKeyringTest, AKeyringAskingForItsPasswordFreezesNothing) {
  auto token = *makePairToken();
  ASSERT_TRUE(memory.save(kPairedService, "ipad-home", "Home", token));
  startServer();
  server->startPairing();
  ASSERT_TRUE(server->pairWindow());

  // A new iPad pairs: storing its token waits for the user's answer to the keyring.
  auto pairing = hello({{"deviceId", "ipad-new"}, {"name", "New"}, {"code", server->pairWindow()->code}});
  ASSERT_TRUE(spinUntil([&] { return secrets->savesHeld.load(); }));

  // Meanwhile a paired iPad comes back and is served.
  auto back = hello({{"deviceId", "ipad-home"}, {"token", encodeToken(token)}});
  EXPECT_EQ(answerOf(*back), "deck");
  EXPECT_FALSE(secrets->saved);

  // The user answered: the new iPad gets its token, then the deck.
  secrets->release();
  EXPECT_EQ(answerOf(*pairing), "paired");
  EXPECT_EQ(answerOf(*pairing), "deck");
  EXPECT_TRUE(memory.find(kPairedService, "ipad-new"));
}

// Quitting while the keyring asks for its password does not wait for the user: the held
// save is stopped and nothing is stored; the iPad pairs again next time.
TEST_F(PairingKeyringTest, QuittingDuringThePromptDoesNotWaitForIt) {
  startServer();
  server->startPairing();
  ASSERT_TRUE(server->pairWindow());
  auto pairing = hello({{"deviceId", "ipad-new"}, {"name", "New"}, {"code", server->pairWindow()->code}});
  ASSERT_TRUE(spinUntil([&] { return secrets->savesHeld.load(); }));
  secrets = nullptr;  // it goes with the server
  server.reset();
  EXPECT_FALSE(memory.find(kPairedService, "ipad-new"));
}

TEST_F(PairingKeyringTest, ReturningIPadsAreCheckedWithoutAskingTheKeyring) {
  auto token = *makePairToken();
  ASSERT_TRUE(memory.save(kPairedService, "ipad", "iPad", token));
  startServer();
  secrets->release();
  auto other = *makePairToken();

  struct Case {
    const char* deviceId;
    std::string token;
    const char* answer;
  } cases[] = {
      {"ipad", encodeToken(token), "deck"}, {"ipad", encodeToken(other), "unpaired"},      // well-formed, wrong
      {"ipad", "not base64", "unpaired"},   {"stranger", encodeToken(token), "unpaired"},  // someone else's token
      {"ipad", encodeToken(token), "deck"},
  };
  for (int round = 0; round < 4; ++round) {
    for (const auto& c : cases) {
      auto client = hello({{"deviceId", c.deviceId}, {"token", c.token}});
      EXPECT_EQ(answerOf(*client), c.answer) << c.deviceId << " " << round;
    }
  }
  // The list and each paired item were read once, at start.
  EXPECT_EQ(secrets->lists, 1);
  EXPECT_EQ(secrets->finds, 1);

  // A new pairing counts at once, still without a question.
  server->startPairing();
  auto pairing = hello({{"deviceId", "ipad-2"}, {"code", server->pairWindow()->code}});
  Json paired = next(*pairing);
  ASSERT_EQ(paired.value("type", ""), "paired");
  auto back = hello({{"deviceId", "ipad-2"}, {"token", paired.value("token", "")}});
  EXPECT_EQ(answerOf(*back), "deck");
  EXPECT_EQ(secrets->finds, 1);
}

// A keyring left locked at start (its unlock prompt dismissed) lists the paired iPads but
// gives none of their tokens: that is not "nothing paired", and once the user unlocks the
// keyring a returning iPad gets in without a restart.
TEST_F(PairingKeyringTest, ALockedKeyringLetsPairedIPadsInOnceUnlocked) {
  auto token = *makePairToken();
  ASSERT_TRUE(memory.save(kPairedService, "ipad-home", "Home", token));
  memory.locked = true;
  startServer();
  server->startPairingUnlessPaired();

  auto whileLocked = hello({{"deviceId", "ipad-home"}, {"token", encodeToken(token)}});
  EXPECT_EQ(answerOf(*whileLocked), "unpaired");
  // The list was known before that answer: an iPad is paired, no code is offered.
  EXPECT_FALSE(server->pairWindow());

  memory.locked = false;
  const int findsBefore = secrets->finds;
  for (int round = 0; round < 2; ++round) {
    auto back = hello({{"deviceId", "ipad-home"}, {"token", encodeToken(token)}});
    EXPECT_EQ(answerOf(*back), "deck") << round;
  }
  // Read again once, then kept in memory.
  EXPECT_EQ(secrets->finds, findsBefore + 1);
}

// Every iPad is forgotten while a new iPad's token is being stored (the keyring stores it,
// then deletes every item): that iPad is not let in, now or with its token later, also
// when the store keeps the items it was asked to delete.
TEST_F(PairingKeyringTest, ForgettingAllWhileAPairingIsStoredForgetsThatIPadToo) {
  for (bool storeKeepsItems : {false, true}) {
    SCOPED_TRACE(storeKeepsItems ? "the store keeps the items" : "the store deletes them");
    memory.keepOnDelete = storeKeepsItems;
    alerts = 0;
    server.reset();
    startServer();
    server->startPairing();
    auto pairing = hello({{"deviceId", "ipad-new"}, {"code", server->pairWindow()->code}});
    ASSERT_TRUE(spinUntil([&] { return secrets->savesHeld.load(); }));
    server->forgetPairedIPads();
    secrets->release();
    // The store's answer to forgetting comes after the one to the save.
    ASSERT_TRUE(spinUntil([&] { return storeKeepsItems ? alerts > 0 : !settings.has(Server::kForgetPendingKey); }));
    ASSERT_TRUE(
        spinUntil([&] { return pairing->canReadLine() || pairing->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(pairing->canReadLine()) << pairing->readLine().toStdString();
    EXPECT_EQ(memory.find(kPairedService, "ipad-new").has_value(), storeKeepsItems);

    // The token that was stored gets nobody in, also after a restart.
    const std::string token = encodeToken(secrets->lastSecret());
    for (int start = 0; start < 2; ++start) {
      if (start > 0) {
        server.reset();
        startServer();
      }
      auto back = hello({{"deviceId", "ipad-new"}, {"token", token}});
      EXPECT_EQ(answerOf(*back), "unpaired") << start;
    }
  }
}

}  // namespace
}  // namespace kestrune
