/*
 * Sends a shortcut for real after a short countdown, so the user has time to bring another app to
 * the front. A test first asks whether keys may be posted, then counts down on the button, then
 * posts or explains in the note why it did not. Button and note are held by guarded pointers
 * throughout, because the inspector can be rebuilt between any two steps.
 */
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
#include "platform/Background.h"
#include "platform/KeyPoster.h"
#include "platform/Logging.h"

namespace kestrune::editor {

namespace {

QString sendingIn(int seconds) { return QStringLiteral("Sending in %1…").arg(seconds); }

// The service's own answer, when there is one, takes the place of Qt's application state.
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
  // Any flag of the parsed shortcut besides these four is left out of the posted event.
  const EventFlags modifiers = flagShift | flagControl | flagOption | flagCommand;
  if (!poster || !poster->postHotkey(parsed->keyCode, parsed->flags & modifiers))
    logWarning(lcEditor(), "shortcut test: could not post " + keys);
}

// The countdown, once the trust check said yes; the rest of the test as the header tells.
void countDown(const std::string& keys, QPointer<QPushButton> watchedButton, QPointer<QLabel> watchedNote,
               const InspectorServices& services) {
  if (watchedNote) setNoteText(watchedNote, QString::fromUtf8(shortcutTestClickText));
  // Shared, because the tick is copied into whatever runs it and its captures are constant. The
  // button shows 3 at once, then 2 and 1 on the first two ticks; the third brings the counter to 0
  // and ends the test.
  auto counter = std::make_shared<int>(3);
  if (watchedButton) {
    watchedButton->setEnabled(false);
    watchedButton->setText(sendingIn(*counter));
  }
  auto tick = [=]() -> bool {
    --*counter;
    // The button went away with its panel: the countdown stops and nothing is sent.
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

void answered(bool trusted, const std::string& keys, QPointer<QPushButton> watchedButton, QPointer<QLabel> watchedNote,
              const InspectorServices& services) {
  if (!trusted) {
    // testHotkey may have disabled the button while the check ran.
    if (watchedButton) watchedButton->setEnabled(true);
    if (watchedNote) setNoteText(watchedNote, QString::fromUtf8(shortcutTestNeedsAccessText));
    return;
  }
  countDown(keys, watchedButton, watchedNote, services);
}

}  // namespace

void everySecondOnMainLoop(std::function<bool()> tick) {
  // Owned by the application, so a timer still running at exit is destroyed with it.
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(1000);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, tick = std::move(tick)] {
    if (tick()) return;
    timer->stop();
    // Deleted later, since this runs inside the timer's own signal.
    timer->deleteLater();
  });
  timer->start();
}

void testHotkey(const std::string& keys, QPushButton* button, QLabel* note, const InspectorServices& services) {
  QPointer<QPushButton> watchedButton(button);
  QPointer<QLabel> watchedNote(note);
  // Without a trust service the answer comes at once, and a missing poster counts as no.
  if (!services.trust) {
    // The poster knows at once whether it can post.
    answered(services.keys && services.keys->canPost(), keys, watchedButton, watchedNote, services);
    return;
  }
  // The trust check reaches the accessibility bus, which a slow bus can hold: it is asked
  // off the main thread, the button waiting meanwhile so a second click starts nothing.
  if (button) button->setEnabled(false);
  const platform::AccessibilityTrust* trust = services.trust;
  // The background thread is given the trust pointer alone, so that object must live until the
  // check is done; the widget pointers belong to the reply.
  runInBackground<bool>([trust] { return trust->isTrusted(); },
                        [keys, watchedButton, watchedNote, services, hadButton = button != nullptr](bool trusted) {
                          // The inspector was rebuilt meanwhile: the answer has no button left to act on.
                          if (hadButton && !watchedButton) return;
                          answered(trusted, keys, watchedButton, watchedNote, services);
                        });
}

}  // namespace kestrune::editor
