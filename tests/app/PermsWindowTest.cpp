#include "app/PermsWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "AppTestSupport.h"

namespace kestrune::app {

namespace {

bool hasLabel(QWidget& w, const QString& text) {
  for (auto* label : w.findChildren<QLabel*>())
    if (label->text() == text && label->textFormat() == Qt::PlainText) return true;
  return false;
}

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
  std::unique_ptr<PermsWindow> make() {
    auto w = std::make_unique<PermsWindow>(
        [this](const std::string& row, std::function<void()> done) {
          asked.push_back(row);
          states[row] = Permissions::State::granted;
          done();
        },
        [this](const std::string& row) { return states.count(row) ? states[row] : Permissions::State::notAsked; });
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
  EXPECT_EQ(asked, (std::vector<std::string>{"location", "reminders", "accessibility"}));
  EXPECT_FALSE(visibleButton(*w, "Allow All"));  // only the refused calendar is left
  EXPECT_FALSE(visibleButton(*w, "Allow"));
}

}  // namespace kestrune::app
