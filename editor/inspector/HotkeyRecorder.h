#pragma once
// The box in which a keyboard shortcut is recorded by pressing it. It shows the shortcut
// as key caps; a click (or Space or Return while focused, or an accessibility press)
// starts recording. While recording it takes every key the window gets, the window's own
// shortcuts and Tab included: the held modifiers show as caps, the first supported key
// with them becomes the shortcut text ("cmd+shift+4"), kept as `value` and handed to
// `onRecord`. Escape alone cancels. Losing focus, the window losing activation, moving
// to another parent and destruction stop recording without recording anything.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "model/Hotkey.h"

namespace kestrune::editor {

class HotkeyRecorder : public QWidget {
  Q_OBJECT

 public:
  explicit HotkeyRecorder(QWidget* parent = nullptr);
  ~HotkeyRecorder() override;

  static inline const char* const notSupportedText = "That key isn't supported. Pick it from the list instead.";
  static inline const char* const recordingHint = "Press the keys you want. Esc to cancel.";

  // The shortcut shown while not recording; set by the host, and by a recording.
  void setValue(const std::string& value);
  const std::string& value() const { return value_; }
  std::function<void(const std::string& hotkey)> onRecord;
  // A hint for the host's status line; empty text clears it.
  std::function<void(const std::string& text)> onStatus;

  // Does nothing while recording or when the box sits in no window.
  void startRecording();
  void stopRecording();
  bool isRecording() const { return recording_; }

  // What the box shows: the caps (held modifiers while recording, else the value's
  // parts), or, with no caps, "Press your shortcut…" / "Click to record".
  std::vector<std::string> caps() const;
  std::string placeholder() const;
  // What assistive technology reads as the box's value.
  std::string accessibleValue() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool handleRecordingKey(QKeyEvent* event);
  void changed();

  std::string value_;
  bool recording_ = false;
  EventFlags held_ = 0;
  QMetaObject::Connection focusWatch_;
  QString spoken_;  // the accessible value last announced
};

}  // namespace kestrune::editor
