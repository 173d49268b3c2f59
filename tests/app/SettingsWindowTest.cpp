#include "app/SettingsWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "AppTestSupport.h"

namespace kestrune::app {

namespace {
QPushButton* button(QWidget& w, const QString& text) {
  for (auto* b : w.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}
}  // namespace

TEST(SettingsWindow, ForgetAsksFirstAndOnlyTheFirstAnswerForgets) {
  testing::appForWidgets();
  int pairs = 0, forgets = 0;
  bool answer = false;
  std::vector<std::string> questions;
  SettingsWindow w(SettingsActions{
      .pair = [&] { ++pairs; },
      .forget = [&] { ++forgets; },
      .more = [] {},
      .confirm =
          [&](const std::string& m, const std::string& i, const std::string& f, const std::string& c) {
            questions.push_back(m + "|" + i + "|" + f + "|" + c);
            return answer;
          },
  });
  w.showWindow();
  EXPECT_EQ(w.windowTitle(), "Settings");
  w.grab().save("/tmp/kestrune-settings-window.png");
  auto* forget = button(w, "Forget Paired iPads\u2026");
  ASSERT_TRUE(forget);
  QTest::mouseClick(forget, Qt::LeftButton);
  QTest::qWait(50);
  EXPECT_EQ(forgets, 0);
  answer = true;
  QTest::mouseClick(forget, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return forgets == 1; }, 2000));
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], "Forget all paired iPads?|Each iPad must scan a new code to connect again.|Forget|Cancel");
  QTest::mouseClick(button(w, "Pair an iPad\u2026"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return pairs == 1; }, 2000));
}

}  // namespace kestrune::app
