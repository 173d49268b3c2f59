#include "editor/inspector/ShortcutTest.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "editor/inspector/InspectorControls.h"
#include "model/Hotkey.h"
#include "platform/AccessibilityTrust.h"
#include "platform/KeyPoster.h"
#include "platform/Logging.h"

namespace kestrune::editor {

namespace {

QString sendingIn(int seconds) { return QStringLiteral("Sending in %1…").arg(seconds); }

bool trusted(const InspectorServices& services) {
  if (services.trust) return services.trust->isTrusted();
  return services.keys && services.keys->canPost();
}

bool thisAppInFront(const InspectorServices& services) {
  if (services.isActiveApp) return services.isActiveApp();
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void post(const std::string& keys, platform::KeyPoster* poster) {
  auto parsed = parseHotkey(keys);
  if (!parsed) {
    logWarning(lcEditor(), "shortcut test: bad hotkey " + keys);
    return;
  }
  const EventFlags modifiers = flagShift | flagControl | flagOption | flagCommand;
  if (!poster || !poster->postHotkey(parsed->keyCode, parsed->flags & modifiers))
    logWarning(lcEditor(), "shortcut test: could not post " + keys);
}

}  // namespace

void everySecondOnMainLoop(std::function<bool()> tick) {
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(1000);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, tick = std::move(tick)] {
    if (tick()) return;
    timer->stop();
    timer->deleteLater();
  });
  timer->start();
}

void testHotkey(const std::string& keys, QPushButton* button, QLabel* note, const InspectorServices& services) {
  if (!trusted(services)) {
    if (note) setNoteText(note, QString::fromUtf8(shortcutTestNeedsAccessText));
    return;
  }
  if (note) setNoteText(note, QString::fromUtf8(shortcutTestClickText));
  auto counter = std::make_shared<int>(3);
  if (button) {
    button->setEnabled(false);
    button->setText(sendingIn(*counter));
  }
  QPointer<QPushButton> watchedButton(button);
  QPointer<QLabel> watchedNote(note);
  auto tick = [=]() -> bool {
    --*counter;
    if (!watchedButton) return false;
    if (*counter >= 1) {
      watchedButton->setText(sendingIn(*counter));
      return true;
    }
    watchedButton->setText(QStringLiteral("Test"));
    watchedButton->setEnabled(true);
    if (thisAppInFront(services)) {
      if (watchedNote) setNoteText(watchedNote, QString::fromUtf8(shortcutTestStillInFrontText));
      return false;
    }
    if (watchedNote) watchedNote->clear();
    post(keys, services.keys);
    return false;
  };
  if (services.everySecond)
    services.everySecond(tick);
  else
    everySecondOnMainLoop(tick);
}

}  // namespace kestrune::editor
