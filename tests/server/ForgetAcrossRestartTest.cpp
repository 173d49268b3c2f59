// A "forget all paired iPads" that the secret store refused keeps the old tokens out,
// also for a server started later on the same settings and secret store.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <filesystem>

#include "server/Server.h"
#include "testing/FakeDesktop.h"
#include "testing/FakeWorkspace.h"
#include "testing/MemorySecretStore.h"
#include "testing/MemorySettingsStore.h"
#include "testing/StandIns.h"
#include "tests/TestSupport.h"

namespace kestrune {
namespace {

// A secret store that outlives the servers using it.
class SharedSecrets : public platform::SecretStore {
 public:
  explicit SharedSecrets(platform::MemorySecretStore& s) : s_(s) {}
  bool save(const std::string& a, const std::string& b, const std::string& c, const platform::SecretBytes& d) override {
    return s_.save(a, b, c, d);
  }
  std::optional<platform::SecretBytes> find(const std::string& a, const std::string& b) override {
    return s_.find(a, b);
  }
  bool remove(const std::string& a, const std::string& b) override { return s_.remove(a, b); }
  std::optional<std::vector<platform::SecretItem>> list(const std::string& a) override { return s_.list(a); }
  bool removeAll(const std::string& a) override { return s_.removeAll(a); }

 private:
  platform::MemorySecretStore& s_;
};

// The first answer to a token hello, or "" when none came.
std::string answerTo(Server& server, const std::string& deviceId, const std::string& token) {
  QTcpSocket client;
  client.connectToHost(QHostAddress::LocalHost, server.port());
  client.write(
      QByteArray::fromStdString(Json{{"type", "hello"}, {"deviceId", deviceId}, {"token", token}}.dump() + "\n"));
  QElapsedTimer timer;
  timer.start();
  while (!client.canReadLine() && timer.elapsed() < kestrune::testing::scaledMs(10000))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (!client.canReadLine()) return "";
  return Json::parse(client.readLine().toStdString())["type"];
}

TEST(ForgetAcrossRestart, RefusedForgetKeepsOldTokensOut) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  auto folder = std::filesystem::temp_directory_path() / "kestrune-forget-restart-test";
  std::filesystem::remove_all(folder);
  platform::MemorySettingsStore settings;
  platform::MemorySecretStore secrets;
  auto token = *makePairToken();
  ASSERT_TRUE(PairedStore(secrets, settings).savePairedToken("ipad", "iPad", token));

  platform::FakeDesktop desktop(nullptr);
  // Each start loads the deck anew, as the program does.
  std::unique_ptr<LoadedDeck> deck;
  auto makeServer = [&] {
    auto n = standin::makeStandIns(nullptr, settings);
    platform::addDesktopServices(n, desktop, settings);
    n.secrets = std::make_unique<SharedSecrets>(secrets);
    deck = std::make_unique<LoadedDeck>(folder);
    auto server = std::make_unique<Server>(std::move(n), *deck, settings, desktop.workspace);
    deck->reload();
    EXPECT_FALSE(server->start(QHostAddress::LocalHost, 0));
    return server;
  };
  {
    auto server = makeServer();
    EXPECT_EQ(answerTo(*server, "ipad", encodeToken(token)), "deck");
    secrets.failWrites = true;
    server->forgetPairedIPads();
  }
  // Started again: the item is still in the store, but the token stays refused, while
  // the store refuses and after it works again.
  // Once the store works again, the refused iPad's hello has forgetting tried again.
  for (bool refusing : {true, false}) {
    secrets.failWrites = refusing;
    auto server = makeServer();
    EXPECT_EQ(answerTo(*server, "ipad", encodeToken(token)), "unpaired") << refusing;
    if (!refusing) {
      QElapsedTimer timer;
      timer.start();
      while (settings.has(Server::kForgetPendingKey) && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }
  EXPECT_FALSE(PairedStore(secrets, settings).readPairedToken("ipad"));
  EXPECT_FALSE(settings.has(Server::kForgetPendingKey));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrune
