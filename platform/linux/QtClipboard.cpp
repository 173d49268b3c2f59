#include "platform/linux/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kestrune::platform {

namespace {

// The desktop's clipboard; none without a display, and none on the platforms that draw
// off the screen (their clipboard lives in this process alone).
QClipboard* clipboard() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  const QString platform = QGuiApplication::platformName();
  if (platform == "offscreen" || platform == "minimal") return nullptr;
  return QGuiApplication::clipboard();
}

}  // namespace

QtClipboard::QtClipboard(QObject* parent) : QObject(parent) {
  if (auto* board = clipboard())
    connect(board, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
      if (mode != QClipboard::Clipboard) return;
      ++changes_;
      changed.notify();
    });
}

bool QtClipboard::accessDenied() const {
  return QGuiApplication::platformName().startsWith("wayland") || clipboard() == nullptr;
}

// Without a clipboard nothing ever changes, so there is nothing to poll either.
bool QtClipboard::announcesChanges() const { return clipboard() == nullptr || !accessDenied(); }

std::vector<std::string> QtClipboard::types() const {
  std::vector<std::string> out;
  if (accessDenied()) return out;
  if (const auto* data = clipboard()->mimeData(QClipboard::Clipboard))
    for (const auto& format : data->formats()) out.push_back(format.toStdString());
  return out;
}

std::optional<std::string> QtClipboard::plainText() const {
  if (accessDenied()) return std::nullopt;
  const auto* data = clipboard()->mimeData(QClipboard::Clipboard);
  if (!data || !data->hasText()) return std::nullopt;
  return data->text().toStdString();
}

void QtClipboard::writeText(const std::string& text) {
  if (auto* board = clipboard()) board->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

}  // namespace kestrune::platform
