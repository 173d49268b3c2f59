/*
 * Drives the pairing window on a fake clock, from the fresh code through expiry, a successful
 * pairing and closing by hand. The countdown is moved by advancing the clock and then calling
 * tick(), and the result is read from the status text and the two callback counters. Only the
 * closing after a successful pairing is waited for in real time.
 */
#include "app/PairingWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "testing/FakeClock.h"

namespace kestrune::app {

namespace {

QLabel* labelWithText(QWidget& w, const QString& text) {
  for (auto* label : w.findChildren<QLabel*>())
    if (label->text() == text) return label;
  return nullptr;
}

// Hidden buttons are found too, which lets a test hold the renew button before it is shown.
QPushButton* button(QWidget& w, const QString& text) {
  for (auto* b : w.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

struct PairingWindowTest : ::testing::Test {
  PairingWindowTest() { testing::appForWidgets(); }
  // The clock and the code both start at 1000, so the full 300 seconds are left when a window is
  // made.
  platform::FakeClock clock{0, 1000};
  PairWindow window{"ABCDEFGHJKMNPQRS", 1000};
  int closes = 0, renews = 0;
  std::unique_ptr<PairingWindow> make() {
    return std::make_unique<PairingWindow>(
        window, [this] { ++closes; }, [this] { ++renews; }, clock);
  }
};

}  // namespace

TEST_F(PairingWindowTest, ShowsTheCodeAndCountsDownToExpiry) {
  auto w = make();
  w->show();
  EXPECT_EQ(w->windowTitle(), "Pair an iPad");
  // Centred by its own size (as tall as its texts), not by a default one.
  EXPECT_LT(w->width(), 400);
  const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
  EXPECT_LE((w->geometry().center() - centre).manhattanLength(), 4);
  EXPECT_TRUE(labelWithText(*w, "ABCD-EFGH-JKMN-PQRS"));
  EXPECT_TRUE(labelWithText(*w, "Scan this with Kestrune on your iPad"));
  EXPECT_EQ(w->statusText(), "The code is valid for 5:00. It works once, so don't share it.");
  auto* renew = button(*w, "Get a New Code");
  ASSERT_TRUE(renew);
  EXPECT_FALSE(renew->isVisible());
  w->grab().save("/tmp/kestrune-pairing-window.png");

  clock.advance(1);
  w->tick();
  EXPECT_EQ(w->statusText(), "The code is valid for 4:59. It works once, so don't share it.");
  // 1 + 298.8 seconds have passed, so 0.2 are left; they round up to 0:01, and the code counts as
  // expired only at exactly 300.
  clock.advance(298.8);
  w->tick();
  EXPECT_EQ(w->statusText(), "The code is valid for 0:01. It works once, so don't share it.");
  clock.advance(0.2);
  w->tick();
  EXPECT_EQ(w->statusText(), "This code has expired.");
  EXPECT_FALSE(w->counting());
  EXPECT_TRUE(renew->isVisible());
  w->grab().save("/tmp/kestrune-pairing-expired.png");
  QTest::mouseClick(renew, Qt::LeftButton);
  EXPECT_EQ(renews, 1);
  // Asking for a new code only reports the wish; the window doesn't close itself.
  EXPECT_EQ(closes, 0);
}

TEST_F(PairingWindowTest, PairedNameIsPlainTextAndTheWindowClosesSoonAfter) {
  auto w = make();
  w->show();
  // A label left to detect the format itself would render this name as markup; as plain text its
  // tags are shown as typed.
  const std::string name = "<img src=\"file:///etc/passwd\"><a href=\"x\">iPad</a>";
  w->showPaired(name);
  EXPECT_FALSE(w->counting());
  const QString expected = QString::fromStdString("\u2713 \u201C" + name + "\u201D is paired.");
  auto* status = labelWithText(*w, expected);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->textFormat(), Qt::PlainText);
  w->grab().save("/tmp/kestrune-pairing-paired.png");
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return closes == 1; }, 5000));
  EXPECT_FALSE(w->isVisible());
}

TEST_F(PairingWindowTest, ClosingByHandStopsTheCountdownAndReportsOnce) {
  auto w = make();
  w->show();
  EXPECT_TRUE(w->counting());
  w->close();
  EXPECT_FALSE(w->counting());
  // Closing a window that is already closed must not report a second time.
  w->close();
  EXPECT_EQ(closes, 1);
}

}  // namespace kestrune::app
