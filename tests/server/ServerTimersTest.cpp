// The timers of a connection are precise: a coarse Qt timer of a few seconds may fire up
// to 5 % early or late, while the hello deadline and the liveness ticks are kept to the
// tenth of a second.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <fstream>

#include "live/ClipboardSource.h"
#include "server/Server.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"
#include "testing/StandIns.h"
#include "tests/TestSupport.h"

namespace kestrune {
namespace {

TEST(ServerTimers, ConnectionTimersArePrecise) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  testing::TempFolder folder;
  platform::MemorySettingsStore settings;
  platform::FakeDesktop desktop(nullptr);
  auto neighbours = standin::makeStandIns(nullptr, settings);
  platform::addDesktopServices(neighbours, desktop, settings);
  LoadedDeck deck(folder.path());
  Server server(std::move(neighbours), deck, settings, desktop.workspace);
  deck.reload();
  ASSERT_FALSE(server.start(QHostAddress::LocalHost, 0));

  QTcpSocket client;
  client.connectToHost(QHostAddress::LocalHost, server.port());
  QElapsedTimer waited;
  waited.start();
  while (server.pendingCount() == 0 && waited.elapsed() < kestrune::testing::scaledMs(10000))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  auto connections = server.findChildren<Connection*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(connections.size(), 1);
  auto timers = connections[0]->findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
  EXPECT_EQ(timers.size(), 2);  // the hello deadline and the liveness tick
  for (auto* timer : timers) EXPECT_EQ(timer->timerType(), Qt::PreciseTimer) << timer->interval();
  EXPECT_TRUE(connections[0]->hello.isActive());
  // Nothing can drop a connection for silence before its first ping: no tick is waited for.
  EXPECT_FALSE(connections[0]->liveness.isActive());
}

// A clipboard that announces its changes (X11) is read when it does, never on a timer: a
// copy reaches the history at once, and nothing polls.
TEST(ServerTimers, AClipboardThatAnnouncesItsChangesIsNotPolled) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  testing::TempFolder folder;
  std::ofstream(folder.path() / "deck.json", std::ios::binary)
      << R"({"pages":[{"name":"P","modules":[{"id":"c","type":"clipboard","x":0,"y":0,"w":2,"h":2}]}]})";
  platform::MemorySettingsStore settings;
  settings.set(clipboardHistoryConsentKey, true);
  platform::FakeDesktop desktop(nullptr);
  desktop.clipboard.setAnnouncing(true);
  auto neighbours = standin::makeStandIns(nullptr, settings);
  platform::addDesktopServices(neighbours, desktop, settings);
  auto* history = neighbours.clipboard.get();
  LoadedDeck deck(folder.path());
  Server server(std::move(neighbours), deck, settings, desktop.workspace);
  deck.reload();
  ASSERT_FALSE(server.start(QHostAddress::LocalHost, 0));

  desktop.clipboard.copy("copied");
  ASSERT_EQ(history->clipItems().size(), 1u);
  EXPECT_FALSE(server.pollsClipboard());
}

}  // namespace
}  // namespace kestrune
