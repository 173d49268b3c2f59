// What a connection sends of the lines queued in one turn of the event loop: they wait
// until the turn is over, a newer live state replaces an unsent one, every connection
// that queued gets its lines, also when another one goes before they are sent, and what
// the handling of received lines queued goes out as that handling ends.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "model/LineCodec.h"
#include "server/Connection.h"
#include "tests/TestSupport.h"

namespace kestrune {
namespace {

using Clock = std::chrono::steady_clock;
using testing::scaled;
using testing::scaledMs;

// Accepted connections, each with the far end read here as an iPad would.
struct Links {
  QTcpServer listener;
  std::vector<QTcpSocket*> far;  // the iPads' ends
  std::vector<Connection*> near;
  std::vector<std::string> received;

  explicit Links(int count) {
    EXPECT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    for (int i = 0; i < count; ++i) {
      auto* client = new QTcpSocket(&listener);
      client->connectToHost(QHostAddress::LocalHost, listener.serverPort());
      EXPECT_TRUE(listener.waitForNewConnection(scaledMs(3000)));
      QTcpSocket* accepted = listener.nextPendingConnection();
      EXPECT_NE(accepted, nullptr);
      EXPECT_TRUE(client->waitForConnected(scaledMs(3000)));
      auto* c = new Connection(accepted, 0, &listener);
      c->start();
      far.push_back(client);
      near.push_back(c);
      received.emplace_back();
    }
  }

  // Reads what each iPad has until each has `lines` lines.
  bool readLines(std::size_t lines) {
    const auto until = Clock::now() + scaled(std::chrono::milliseconds(5000));
    for (;;) {
      bool all = true;
      for (std::size_t i = 0; i < far.size(); ++i) {
        received[i] += far[i]->readAll().toStdString();
        if (static_cast<std::size_t>(std::count(received[i].begin(), received[i].end(), '\n')) < lines) all = false;
      }
      if (all) return true;
      if (Clock::now() > until) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
  }
};

Message live(bool locked) {
  Message m("live");
  LiveState state;
  state.locked = locked;
  m.live = state;
  return m;
}

Message notice(const std::string& text) {
  Message m("notice");
  m.error = text;
  return m;
}

TEST(ConnectionOutput, WhatATurnQueuedGoesOutAfterItNewestLiveStateOnly) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  Links links(3);
  // Queued in one turn, on every connection, one shared (as a broadcast is) and one not.
  const auto first = Connection::encode(live(false));
  for (auto* c : links.near) {
    c->sendLine(first);
    c->sendLine(notice("hello"));
    c->sendLine(live(true));
  }
  // Nothing has gone out while the turn goes on.
  for (auto* c : links.near) EXPECT_GT(c->unsentBytes(), 0u);
  ASSERT_TRUE(links.readLines(2));
  const std::string expected = encodeLine(notice("hello")) + encodeLine(live(true));
  for (std::size_t i = 0; i < links.far.size(); ++i) EXPECT_EQ(links.received[i], expected) << "connection " << i;
}

TEST(ConnectionOutput, AConnectionGoneBeforeTheTurnEndsLeavesTheOthersTheirLines) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  // Which of three connections that queued in one turn goes before the lines are sent.
  for (int gone : {0, 1, 2}) {
    Links links(3);
    for (auto* c : links.near) c->sendLine(notice("for everyone"));
    delete links.near[static_cast<std::size_t>(gone)];
    links.near.erase(links.near.begin() + gone);
    links.far.erase(links.far.begin() + gone);
    links.received.pop_back();
    ASSERT_TRUE(links.readLines(1)) << "gone: " << gone;
    for (const auto& r : links.received) EXPECT_EQ(r, encodeLine(notice("for everyone"))) << "gone: " << gone;
  }
}

TEST(ConnectionOutput, WhatHandlingReceivedLinesQueuedGoesOutAsItEnds) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  Links links(2);
  bool handled = false;
  links.near[0]->onMessage = [&](Connection& from, const Message&) {
    handled = true;
    from.sendLine(notice("to you"));
    links.near[1]->sendLine(notice("to the other"));
    EXPECT_GT(from.unsentBytes(), 0u) << "sent before the handling was over";
  };
  const std::string ping = encodeLine(Message("ping"));
  links.far[0]->write(ping.data(), static_cast<qint64>(ping.size()));
  links.far[0]->flush();
  // One round of the event loop at a time, never blocked for long.
  QTimer awake;
  awake.start(20);
  const auto until = Clock::now() + scaled(std::chrono::milliseconds(5000));
  while (!handled && Clock::now() < until)
    QCoreApplication::eventDispatcher()->processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_TRUE(handled);
  // With the system already, in the same round: no later round is needed to send it.
  for (auto* c : links.near) EXPECT_EQ(c->unsentBytes(), 0u);
  ASSERT_TRUE(links.readLines(1));
  EXPECT_EQ(links.received[0], encodeLine(notice("to you")));
  EXPECT_EQ(links.received[1], encodeLine(notice("to the other")));
}

TEST(ConnectionOutput, WhatIsQueuedWhileAHandlerWaitsInADialogGoesOutMeanwhile) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  Links links(2);
  bool queued = false, sentMeanwhile = false;
  links.near[0]->onMessage = [&](Connection&, const Message&) {
    // A question on the desktop: its own event loop runs until it is answered, and the
    // other iPads' lines (a live state, say) must not wait for the answer.
    QEventLoop dialog;
    QTimer::singleShot(0, [&] {
      links.near[1]->sendLine(notice("meanwhile"));
      queued = true;
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (queued && links.near[1]->unsentBytes() == 0) {
        sentMeanwhile = true;
        dialog.quit();
      }
    });
    watch.start(5);
    QTimer::singleShot(scaledMs(3000), &dialog, &QEventLoop::quit);
    dialog.exec();
  };
  const std::string ping = encodeLine(Message("ping"));
  links.far[0]->write(ping.data(), static_cast<qint64>(ping.size()));
  links.far[0]->flush();
  const auto until = Clock::now() + scaled(std::chrono::milliseconds(5000));
  while (!sentMeanwhile && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_TRUE(sentMeanwhile);
}

}  // namespace
}  // namespace kestrune
