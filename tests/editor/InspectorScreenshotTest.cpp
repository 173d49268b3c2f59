// Pictures of the inspector as the window's panel shows it: a shortcut key (idle and
// recording), a widget and a macro key. They are written to $KESTRUNE_SHOTS when set
// (for looking at them), otherwise to a temporary folder; the test checks what a
// picture must hold wherever it is looked at.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "model/StarterDeck.h"
#include "tests/editor/EditFixtures.h"
#include "tests/editor/InspectorHarness.h"

using namespace kestrune;
using namespace kestrune::editor::testing;
using kestrune::testing::InspectorHarness;
using kestrune::testing::moduleAt;

namespace {

QString shotFolder(QTemporaryDir& temp) {
  const QByteArray chosen = qgetenv("KESTRUNE_SHOTS");
  if (!chosen.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(chosen));
    return QString::fromLocal8Bit(chosen);
  }
  return temp.path();
}

// The panel's picture; the recorder's box is filled with the empty-cell colour.
QImage shoot(InspectorHarness& h, const QString& file) {
  h.settle();
  QImage image = h.window.grab().toImage();
  EXPECT_TRUE(image.save(file)) << file.toStdString();
  return image;
}

}  // namespace

TEST(InspectorScreenshot, KeyWidgetAndMacroKey) {
  QTemporaryDir temp;
  const QString folder = shotFolder(temp);

  InspectorHarness key(starterDeck(), "capture");
  QImage picture = shoot(key, folder + "/inspector-key.png");
  auto* recorder = key.recorder();
  const QPoint inBox = recorder->mapTo(&key.window, QPoint(recorder->width() - 20, recorder->height() / 2));
  EXPECT_TRUE(kestrune::testing::near(picture.pixel(inBox), editor::Theme::emptyCell))
      << kestrune::testing::describe(picture.pixel(inBox));
  EXPECT_TRUE(kestrune::testing::near(picture.pixel(5, 5), editor::Theme::inspector));

  QTest::mouseClick(recorder, Qt::LeftButton);
  QTest::keyPress(recorder, Qt::Key_Meta, Qt::NoModifier);
  QTest::keyPress(recorder, Qt::Key_Shift, Qt::MetaModifier);
  shoot(key, folder + "/inspector-key-recording.png");
  recorder->stopRecording();

  Module clock = moduleAt("c", "clock", 0, 0, 2, 1);
  clock.zone = "Asia/Tokyo";
  InspectorHarness widget(deckOf({page("Main", {clock})}), "c");
  shoot(widget, folder + "/inspector-widget.png");

  Module macro = placedModule("m", "key", 0, 0);
  macro.title = "Morning";
  macro.action =
      Action{"macro", "", std::nullopt,
             std::vector<Action>{Action{"app", "Notes", std::nullopt, std::nullopt, 1.0},
                                 Action{"url", "https://example.com", std::nullopt, std::nullopt, std::nullopt}},
             std::nullopt};
  InspectorHarness macroKey(deckOf({page("Main", {macro})}), "m");
  macroKey.inspector->setMacroStatusText("Step 1 of 2: Open Notes");
  shoot(macroKey, folder + "/inspector-macro.png");
}
