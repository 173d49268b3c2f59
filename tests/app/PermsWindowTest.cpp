/*
 * Drives the permissions window with a map of states in place of the desktop's answers. Asking for
 * a row records it, grants it and calls `done` at once, so a whole chain of questions runs within
 * one click. The window reads the states back through the second callback, so the tests set
 * refusals before they give it rows. The settings pages are replaced by a switch for whether GNOME
 * Settings exists and a list of the commands that would be opened.
 */
#include "app/PermsWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "testing/WidgetFinder.h"

namespace kestrune::app {

namespace {

// The format has to match as well as the text, so a label that could render markup doesn't count.
bool hasLabel(QWidget& w, const QString& text) {
  for (auto* label : w.findChildren<QLabel*>())
    if (label->text() == text && label->textFormat() == Qt::PlainText) return true;
  return false;
}

// Hidden buttons don't count, so a null means the user can't see such a button, whether or not the
// widget still exists.
QPushButton* visibleButton(QWidget& w, const QString& text) {
  for (auto* b : w.findChildren<QPushButton*>())
    if (b->text() == text && b->isVisible()) return b;
  return nullptr;
}

struct PermsWindowTest : ::testing::Test {
  PermsWindowTest() { testing::appForWidgets(); }
  std::map<std::string, Permissions::State> states;
  std::vector<std::string> asked;
  int changes = 0, closes = 0;
  std::vector<std::string> opened;
  bool controlCenter = true;
  std::unique_ptr<PermsWindow> make() {
    auto w = std::make_unique<PermsWindow>(
        [this](const std::string& row, std::function<void()> done) {
          asked.push_back(row);
          states[row] = Permissions::State::granted;
          // Called before the request returns, so the window must cope with an answer that arrives
          // while it is still asking.
          done();
        },
        [this](const std::string& row) { return states.count(row) ? states[row] : Permissions::State::notAsked; },
        PermsWindow::SettingsPages{
            .programExists = [this](const std::string& p) { return controlCenter && p == "gnome-control-center"; },
            .open =
                [this](const SettingsPage& page) {
                  std::string line = page.program;
                  for (const auto& a : page.args) line += " " + a;
                  opened.push_back(line);
                }});
    w->onChange = [this] { ++changes; };
    w->onClose = [this] { ++closes; };
    return w;
  }
};

}  // namespace

TEST_F(PermsWindowTest, NothingNeededSaysSoWithoutAllowAll) {
  auto w = make();
  w->show(std::nullopt);
  EXPECT_TRUE(hasLabel(*w, "Nothing to allow for this deck."));
  EXPECT_FALSE(visibleButton(*w, "Allow All"));
  w->close();
  EXPECT_EQ(closes, 1);
}

TEST_F(PermsWindowTest, AllowAllAsksAccessibilityLastAndEndsAllGranted) {
  auto w = make();
  states["calendar"] = Permissions::State::denied;
  w->setRows({"accessibility", "location", "calendar", "reminders"});
  EXPECT_EQ(changes, 1);
  w->setRows({"accessibility", "location", "calendar", "reminders"});
  EXPECT_EQ(changes, 1);  // the same rows: nothing rebuilt
  w->show(std::nullopt);
  EXPECT_TRUE(hasLabel(*w, "Keys"));
  EXPECT_TRUE(hasLabel(*w, QString::fromStdString(PermsWindow::description("location"))));
  w->grab().save("/tmp/kestrune-permissions-window.png");
  auto* all = visibleButton(*w, "Allow All");
  ASSERT_TRUE(all);
  QTest::mouseClick(all, Qt::LeftButton);
  // Accessibility is the first row but is asked last, and the refused calendar is not asked again.
  // The other two keep the order of their rows.
  EXPECT_EQ(asked, (std::vector<std::string>{"location", "reminders", "accessibility"}));
  EXPECT_FALSE(visibleButton(*w, "Allow All"));  // only the refused calendar is left
  EXPECT_FALSE(visibleButton(*w, "Allow"));
}

TEST_F(PermsWindowTest, ARefusedRowOpensTheDesktopsPageWhereThereIsOneElseSaysWhatToDo) {
  // GNOME Settings installed: the refused Location row opens its Location page.
  auto w = make();
  states["location"] = Permissions::State::denied;
  states["calendar"] = Permissions::State::denied;
  w->setRows({"calendar", "location"});
  w->show(std::nullopt);
  auto* open = visibleButton(*w, "Open System Settings");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->accessibleName(), "Open System Settings for Location");
  EXPECT_TRUE(hasLabel(*w, QString::fromStdString(PermsWindow::description("location"))));
  // The calendar has no page anywhere: no button, and its text says what to install.
  int shown = 0;
  // Adds 1 for each visible button, so an unexpected button with any other text would also show up
  // in the count.
  for (auto* b : w->findChildren<QPushButton*>()) shown += b->isVisible();
  EXPECT_EQ(shown, 2);  // "Not Now" and Location's button
  EXPECT_TRUE(
      hasLabel(*w, QString::fromStdString(PermsWindow::description("calendar") + " " + refusedHint("calendar"))));
  QTest::mouseClick(open, Qt::LeftButton);
  EXPECT_EQ(opened, std::vector<std::string>{"gnome-control-center location"});
  // A refused row leads to the settings page and must not trigger another request.
  EXPECT_TRUE(asked.empty());
  testing::screenshot(w.get(), "permissions-refused");
  w->close();

  // Without GNOME Settings the Location row says what to do and has no button.
  controlCenter = false;
  // A new window is made after the switch is turned off, so it builds its rows with no settings
  // program to offer.
  auto bare = make();
  bare->setRows({"location"});
  bare->show(std::nullopt);
  EXPECT_FALSE(visibleButton(*bare, "Open System Settings"));
  EXPECT_TRUE(
      hasLabel(*bare, QString::fromStdString(PermsWindow::description("location") + " " + refusedHint("location"))));
}

TEST_F(PermsWindowTest, EveryRebuildShowsTheWholeTextsAndTheWindowOpensCentred) {
  auto w = make();
  w->setRows({"accessibility", "calendar", "location"});
  w->show(std::nullopt);
  const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
  // A few pixels are allowed because halving odd sizes rounds the centre.
  EXPECT_LE((w->geometry().center() - centre).manhattanLength(), 4);
  auto wholeTexts = [&] {
    for (auto* label : w->findChildren<QLabel*>()) {
      // heightForWidth() is the height the wrapped text needs at its present width; a lower label
      // would cut off its last lines.
      if (label->isVisible() && label->wordWrap()) {
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
      }
    }
  };
  wholeTexts();
  const QSize before = w->size();
  auto allowFirst = [&] {
    // Returns right after the first click: the click rebuilds the rows, so the remaining pointers
    // in this list may no longer be valid.
    for (auto* b : w->findChildren<QPushButton*>())
      if (b->isVisible() && b->text() == "Allow") return QTest::mouseClick(b, Qt::LeftButton);
  };
  allowFirst();
  // The new rows show one turn of the event loop later, and the window follows them.
  QTest::qWait(0);
  // Delivers what the turn of the loop above may have posted, so the sizes are measured after the
  // layout has settled.
  QCoreApplication::sendPostedEvents();
  // A row's own button asks for that row alone, unlike "Allow All".
  ASSERT_EQ(asked.size(), 1u);
  wholeTexts();
  EXPECT_GE(w->height(), before.height() - 40);  // one button fewer, the texts as tall as before
  testing::screenshot(w.get(), "permissions-after-allow");
}

}  // namespace kestrune::app
