#include "app/SettingsWindow.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace kestrune::app {

SettingsWindow::SettingsWindow(SettingsActions actions) : actions_(std::move(actions)) {
  setWindowTitle("Settings");
  setFixedWidth(480);
  stack_ = new QVBoxLayout(this);
  stack_->setContentsMargins(24, 24, 24, 24);
  stack_->setSpacing(18);
  buttonRow("Pair an iPad\u2026",
            "Shows a code. Open Kestrune on the iPad and scan it. You only do this once per iPad.",
            [this] { run(actions_.pair); });
  buttonRow("Forget Paired iPads\u2026", "Each iPad must scan a new code to connect again.", [this] {
    run([this] {
      if (actions_.confirm && actions_.confirm("Forget all paired iPads?",
                                               "Each iPad must scan a new code to connect again.", "Forget", "Cancel"))
        actions_.forget();
    });
  });
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFixedWidth(432);
  stack_->addWidget(line);
  buttonRow("More Settings\u2026", "Permissions, widget options and the deck backup. They open in Edit Deck.", [this] {
    QWidget::close();
    run(actions_.more);
  });
}

void SettingsWindow::buttonRow(const QString& title, const QString& note, std::function<void()> action) {
  auto* row = new QVBoxLayout;
  row->setSpacing(5);
  auto* button = new QPushButton(title);
  connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  row->addWidget(button, 0, Qt::AlignLeft);
  auto* label = new QLabel(note);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setMaximumWidth(432);
  QFont small = label->font();
  small.setPixelSize(11);
  label->setFont(small);
  label->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(label);
  stack_->addLayout(row);
}

void SettingsWindow::run(std::function<void()> body) {
  QMetaObject::invokeMethod(
      this,
      [body = std::move(body)] {
        if (body) body();
      },
      Qt::QueuedConnection);
}

void SettingsWindow::showWindow() {
  adjustSize();
  if (auto* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  show();
  raise();
  activateWindow();
}

}  // namespace kestrune::app
