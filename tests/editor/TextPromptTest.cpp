// The modal one-line prompt, answered the way a user would: type, then "OK" or "Cancel".
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "editor/window/TextPrompt.h"
#include "tests/editor/WidgetTestSupport.h"

using namespace kestrune;

namespace {

// Waits in the dialog's own loop until it shows, then answers it.
void answerWhenShown(const QString& fieldName, std::optional<QString> typed, const QString& button, QString* seenText,
                     QString* seenPlaceholder) {
  // The timer has no parent and deletes itself after answering. It must be started before the
  // prompt opens, since that call blocks until the dialog is closed.
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [=] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    // Stopped before the click, so that the dialog is answered only once.
    poll->stop();
    poll->deleteLater();
    for (auto* field : dialog->findChildren<QLineEdit*>())
      if (field->accessibleName() == fieldName) {
        *seenText = field->text();
        *seenPlaceholder = field->placeholderText();
        // No value keeps the proposed text, while an empty string clears the field.
        if (typed) field->setText(*typed);
      }
    for (auto* b : dialog->findChildren<QPushButton*>())
      if (b->text() == button) b->click();
  });
  poll->start();
}

}  // namespace

TEST(TextPrompt, OkGivesTheTextAsTypedAndCancelGivesNothing) {
  kestrune::testing::widgetApp();
  struct Case {
    std::optional<QString> typed;
    QString button;
    std::optional<std::string> result;
  };
  // The text comes back untrimmed, and an empty field with OK gives an empty string, which differs
  // from the missing value of Cancel. With nothing typed, OK returns the proposed 25; Cancel
  // discards the typed 40.
  const Case cases[] = {
      {QStringLiteral(" +30 "), QStringLiteral("OK"), " +30 "},
      {QStringLiteral(""), QStringLiteral("OK"), ""},
      {std::nullopt, QStringLiteral("OK"), "25"},
      {QStringLiteral("40"), QStringLiteral("Cancel"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button.toStdString());
    QString text, placeholder;
    answerWhenShown(QStringLiteral("Focus length"), c.typed, c.button, &text, &placeholder);
    auto result = editor::promptForText(nullptr, "Focus length", "Minutes, 1 to 180", "25");
    EXPECT_EQ(text, "25");
    EXPECT_EQ(placeholder, "Minutes, 1 to 180");
    EXPECT_EQ(result, c.result);
  }
}
