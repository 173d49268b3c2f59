#pragma once
// The clipboard through Qt on X11 (the xcb platform): the change count counts Qt's
// change notices for the clipboard selection, which X11 gives for every new owner
// (XFixes), and announces each one. On a Wayland session the compositor tells a program of clipboard changes
// only while one of its windows has focus, so the clipboard counts as refused there.
// Without a display (no QGuiApplication) or on a platform that draws off the screen
// there is no clipboard: it counts as refused for good and never changes.
#include <QObject>

#include "platform/Clipboard.h"

namespace kestrune::platform {

class QtClipboard : public QObject, public Clipboard {
  Q_OBJECT

 public:
  // Needs a QGuiApplication; main thread only.
  explicit QtClipboard(QObject* parent = nullptr);

  std::int64_t changeCount() const override { return changes_; }
  std::vector<std::string> types() const override;
  bool accessDenied() const override;
  bool announcesChanges() const override;
  std::optional<std::string> plainText() const override;
  void writeText(const std::string& text) override;

 private:
  std::int64_t changes_ = 0;
};

}  // namespace kestrune::platform
