#include "app/SettingsWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/SettingsRows.h"

namespace kestrune::app {

SettingsWindow::SettingsWindow(SettingsActions actions, std::optional<DeckSettingsActions> deck)
    : actions_(std::move(actions)) {
  setWindowTitle("Settings");
  auto* iPads = new QWidget;
  iPads->setFixedWidth(kSettingsPaneWidth);
  auto* stack = new QVBoxLayout(iPads);
  stack->setContentsMargins(24, 24, 24, 24);
  stack->setSpacing(18);
  stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  addButtonRow(*stack, "Pair an iPad\u2026",
               "Shows a code. Open Kestrune on the iPad and scan it. You only do this once per iPad.",
               [this] { run(actions_.pair); });
  addButtonRow(*stack, "Forget Paired iPads\u2026", "Each iPad must scan a new code to connect again.", [this] {
    run([this] {
      if (actions_.confirm && actions_.confirm("Forget all paired iPads?",
                                               "Each iPad must scan a new code to connect again.", "Forget", "Cancel"))
        actions_.forget();
    });
  });
  addSeparator(*stack);
  addButtonRow(*stack, "More Settings\u2026",
               "Permissions, widget options and the deck backup. They open in Edit Deck.", [this] {
                 QWidget::close();
                 run(actions_.more);
               });

  auto* layout = new QVBoxLayout(this);
  if (!deck) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(iPads);
    setFixedWidth(kSettingsPaneWidth);
    return;
  }
  // Two panes side by side as tabs: a Linux settings window keeps them in one place.
  layout->setContentsMargins(8, 8, 8, 8);
  tabs_ = new QTabWidget;
  tabs_->setDocumentMode(true);
  tabs_->addTab(iPads, "iPads");
  deckPane_ = new DeckSettingsPane(std::move(*deck));
  tabs_->addTab(deckPane_, "Deck");
  layout->addWidget(tabs_);
}

void SettingsWindow::run(std::function<void()> body) {
  QMetaObject::invokeMethod(
      this,
      [body = std::move(body)] {
        if (body) body();
      },
      Qt::QueuedConnection);
}

void SettingsWindow::showDeckPane() {
  if (tabs_ && deckPane_) tabs_->setCurrentWidget(deckPane_);
}

void SettingsWindow::showWindow() {
  if (deckPane_) deckPane_->refresh();
  adjustSize();
  if (auto* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  show();
  raise();
  activateWindow();
}

}  // namespace kestrune::app
