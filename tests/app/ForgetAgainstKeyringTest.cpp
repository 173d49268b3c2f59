// "Forget Paired iPads…" in the Settings window against a real Secret Service: the
// paired iPad's token leaves the keyring, the connected iPad is cut off and its old
// token no longer gets in. Runs from tests/cli/secret-store.sh, inside a throwaway
// session with a fresh gnome-keyring, never against the user's keyring.
#include <QElapsedTimer>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "AppTestSupport.h"
#include "app/SettingsWindow.h"
#include "platform/linux/LibsecretStore.h"
#include "server/PairedStore.h"
#include "server/Server.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"
#include "testing/StandIns.h"
#include "tests/TestSupport.h"

namespace kestrune::app {
namespace {

// The next line the iPad gets, as JSON; null when none came within 3 s.
Json nextLine(QTcpSocket& ipad) {
  QElapsedTimer timer;
  timer.start();
  while (!ipad.canReadLine() && timer.elapsed() < kestrune::testing::scaledMs(10000)) QTest::qWait(20);
  if (!ipad.canReadLine()) return nullptr;
  return Json::parse(ipad.readLine().toStdString());
}

Json hello(QTcpSocket& ipad, quint16 port, const Json& fields) {
  ipad.connectToHost(QHostAddress::LocalHost, port);
  Json m = {{"type", "hello"}, {"deviceId", "keyring-ipad"}, {"name", "Keyring iPad"}};
  m.update(fields);
  ipad.write(QByteArray::fromStdString(m.dump() + "\n"));
  return nextLine(ipad);
}

std::size_t pairedItems() {
  auto items = platform::LibsecretStore().list(kPairedService);
  return items ? items->size() : 0;
}

TEST(ForgetAgainstKeyring, ForgetRemovesTokensAndCutsOffIPads) {
  if (!std::getenv("KESTRUNE_TEST_SECRET_SERVICE")) GTEST_SKIP() << "runs from tests/cli/secret-store.sh";
  testing::appForWidgets();
  const auto folder = std::filesystem::temp_directory_path() / ("kestrune-forget-keyring-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  platform::MemorySettingsStore settings;
  platform::FakeDesktop desktop(nullptr);
  auto neighbours = standin::makeStandIns(nullptr, settings);
  platform::addDesktopServices(neighbours, desktop, settings);
  neighbours.secrets = std::make_unique<platform::LibsecretStore>();
  {
    LoadedDeck deck(folder);
    Server server(std::move(neighbours), deck, settings, desktop.workspace);
    ASSERT_FALSE(server.start(QHostAddress::LocalHost, 0));
    ASSERT_EQ(pairedItems(), 0u);

    server.startPairing();
    ASSERT_TRUE(server.pairWindow());
    QTcpSocket ipad;
    Json paired = hello(ipad, server.port(), {{"code", server.pairWindow()->code}});
    ASSERT_EQ(paired["type"], "paired");
    const std::string token = paired["token"];
    EXPECT_EQ(pairedItems(), 1u);
    // The same token gets in again while it is stored.
    QTcpSocket again;
    EXPECT_NE(hello(again, server.port(), {{"token", token}})["type"], "unpaired");
    again.disconnectFromHost();

    SettingsWindow window(SettingsActions{
        .pair = [] {},
        .forget = [&] { server.forgetPairedIPads(); },
        .more = [] {},
        .confirm = [](const std::string&, const std::string&, const std::string&, const std::string&) { return true; },
    });
    window.showWindow();
    QPushButton* forget = nullptr;
    for (auto* b : window.findChildren<QPushButton*>())
      if (b->text() == "Forget Paired iPads\u2026") forget = b;
    ASSERT_TRUE(forget);
    QTest::mouseClick(forget, Qt::LeftButton);

    EXPECT_TRUE(QTest::qWaitFor([&] { return ipad.state() == QAbstractSocket::UnconnectedState; }, 3000));
    // The keyring is asked off the main thread; its answer comes when it comes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pairedItems() == 0u; }, 10000));
    QTcpSocket old;
    Json answer = hello(old, server.port(), {{"token", token}});
    EXPECT_EQ(answer["type"], "unpaired") << answer.dump();
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrune::app
