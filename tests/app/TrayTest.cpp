#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include "AppTestSupport.h"
#include "app/Tray.h"
#include "tests/TestSupport.h"

using namespace kestrune::app;

// Without a tray host the commands are in a small window. A deck error of any length
// stays one line cut to the window's width, with the whole text in its tool tip and
// accessible name, and the buttons keep their titles.
TEST(Tray, TheWindowWithoutATrayCutsALongStatusLineToItsWidth) {
  kestrune::testing::appForWidgets();
  const std::string error = "deck.json error: " + std::string(5000, 'x') + " <b>not bold</b>";
  Tray tray(
      [&] {
        return std::vector<StatusMenuItem>{{false, "0 iPads connected", "", "", StatusCommand::none},
                                           {false, error, "", "", StatusCommand::none},
                                           {false, "Quit Kestrune", "application-exit", "Ctrl+Q", StatusCommand::quit}};
      },
      [](StatusCommand) {});
  tray.start();
  // The bus answers that there is no tray host; then the window shows.
  QElapsedTimer waited;
  waited.start();
  while (!tray.fallbackWindow() && waited.elapsed() < kestrune::testing::scaledMs(10000))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QWidget* window = tray.fallbackWindow();
  ASSERT_NE(window, nullptr);
  window->adjustSize();
  EXPECT_EQ(window->width(), Tray::kFallbackWidth);
  const QLabel* line = nullptr;
  for (auto* label : window->findChildren<QLabel*>())
    if (label->accessibleName() == QString::fromStdString(error)) line = label;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->textFormat(), Qt::PlainText);
  EXPECT_TRUE(line->text().startsWith("deck.json error: x"));
  EXPECT_TRUE(line->text().endsWith(QChar(0x2026)));
  EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), Tray::kFallbackWidth);
  EXPECT_LE(line->width(), Tray::kFallbackWidth);
  EXPECT_TRUE(line->toolTip().contains(QString(5000, 'x')));
  const auto buttons = window->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0]->text(), "Quit Kestrune");
  EXPECT_LE(buttons[0]->width(), Tray::kFallbackWidth);
}
