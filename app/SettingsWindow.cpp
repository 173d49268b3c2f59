/*
 * Builds a fixed-width column of buttons and forwards their clicks to the callbacks in actions_.
 * Each callback goes through run, which queues it on the event loop, so it starts after the click
 * handler has returned. showWindow can be called repeatedly on the same window and sizes and
 * centres it each time.
 */
#include "app/SettingsWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "app/SettingsRows.h"

namespace kestrune::app {

SettingsWindow::SettingsWindow(SettingsActions actions) : actions_(std::move(actions)) {
  setWindowTitle("Settings");
  setFixedWidth(kSettingsPaneWidth);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(24, 24, 24, 24);
  stack->setSpacing(18);
  stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  addButtonRow(*stack, "Pair an iPad\u2026",
               "Shows a code. Open Kestrune on the iPad and scan it. You only do this once per iPad.",
               [this] { run(actions_.pair); });
  addButtonRow(*stack, "Forget Paired iPads\u2026", "Each iPad must scan a new code to connect again.", [this] {
    // Without a confirm callback nothing is forgotten; where confirm is set, forget must be set
    // too.
    run([this] {
      if (actions_.confirm && actions_.confirm("Forget all paired iPads?",
                                               "Each iPad must scan a new code to connect again.", "Forget", "Cancel"))
        actions_.forget();
    });
  });
  addSeparator(*stack);
  addButtonRow(*stack, "More Settings\u2026",
               "Permissions, widget options and the deck backup. They open in Edit Deck.", [this] {
                 // Closing only hides the window, as it is not set to delete itself, so run can
                 // still use it.
                 QWidget::close();
                 run(actions_.more);
               });
  // As tall as the rows need, never squeezed or stretched.
  stack->setSizeConstraint(QLayout::SetFixedSize);
}

void SettingsWindow::run(std::function<void()> body) {
  // Having this window as the context drops the queued call if the window is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [body = std::move(body)] {
        if (body) body();
      },
      Qt::QueuedConnection);
}

void SettingsWindow::showWindow() {
  // Laid out before it is placed: its size is known only then.
  if (layout()) layout()->activate();
  adjustSize();
  // On a 1920 wide area the centres are 959 and 239, so a 480 wide window starts at 720.
  if (auto* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  show();
  raise();
  activateWindow();
}

}  // namespace kestrune::app
