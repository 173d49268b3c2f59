/*
 * Drives the settings window through its callbacks and checks how it is laid out. The first test
 * clicks buttons and counts what reaches the pair and forget callbacks, while a scripted confirm
 * callback supplies the answer and records the question. The second shows the window with
 * callbacks that do nothing and checks its size, position, buttons and note texts. Both need the
 * widget application set up before a window is built.
 */
#include "app/SettingsWindow.h"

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
// Matches the whole visible text and gives the first hit, or nullptr, so a changed title shows up
// as a missing button.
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
            // Joins the message, the explanation and the two answer texts so that one comparison
            // covers all four and their order.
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
  // The callback may run after the click has returned, so a pause comes before the check that
  // nothing was forgotten. Without it a late call would go unnoticed.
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

TEST(SettingsWindow, HoldsTheIPadsPaneOnly480WideAndCentred) {
  testing::appForWidgets();
  SettingsWindow w(SettingsActions{.pair = [] {}, .forget = [] {}, .more = [] {}, .confirm = {}});
  w.showWindow();
  testing::settle();
  EXPECT_EQ(w.width(), 480);
  EXPECT_LT(w.height(), 480);  // as tall as three rows need, no empty space below
  const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
  // Allows for rounding: a window 2 pixels off in both directions still passes, as 2 + 2 is 4.
  EXPECT_LE((w.geometry().center() - screenCentre).manhattanLength(), 4);
  for (const char* title : {"Pair an iPad\u2026", "Forget Paired iPads\u2026", "More Settings\u2026"})
    EXPECT_TRUE(testing::button(&w, QString::fromUtf8(title))) << title;
  EXPECT_EQ(
      testing::labelTexts(&w),
      (std::vector<std::string>{"Shows a code. Open Kestrune on the iPad and scan it. You only do this once per iPad.",
                                "Each iPad must scan a new code to connect again.",
                                "Permissions, widget options and the deck backup. They open in Edit Deck."}));
  // The deck's own settings are the editor's: none of them here.
  EXPECT_FALSE(testing::button(&w, "Undo Last Change\u2026"));
  EXPECT_FALSE(testing::button(&w, "Open Permissions\u2026"));
  // Every note is shown whole: its label is as tall as its wrapped text.
  for (auto* label : w.findChildren<QLabel*>())
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
  testing::screenshot(&w, "settings-window");
}

}  // namespace kestrune::app
