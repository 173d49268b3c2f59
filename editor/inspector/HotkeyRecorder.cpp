/*
 * Turns key presses into a stored shortcut and presents it both as painted key caps and as text
 * for screen readers. Recording is a mode: while it is on, key events are intercepted before
 * ordinary widget handling, and every way out of it goes through stopRecording(). What is painted
 * and what is spoken are worked out afresh from the stored value and the recording state, so a
 * change to either must be followed by changed(), which repaints and announces. The host's
 * callbacks hear about hints and finished recordings.
 */
#include "editor/inspector/HotkeyRecorder.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "editor/ThemeColor.h"
#include "editor/inspector/RecordedKey.h"

namespace kestrune::editor {

namespace {

// Symbol for each modifier key, in the order the caps are drawn.
struct ModifierCap {
  EventFlags flag;
  const char* cap;
};
constexpr ModifierCap modifierCaps[] = {{flagControl, "⌃"}, {flagOption, "⌥"}, {flagShift, "⇧"}, {flagCommand, "⌘"}};

QFont capFont() {
  QFont font;
  font.setPixelSize(13);
  font.setBold(true);
  return font;
}

// AT-SPI values are numeric only, so the recorded shortcut is also offered as read-only
// text for screen readers to speak.
class RecorderAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit RecorderAccessible(HotkeyRecorder* box) : QAccessibleWidget(box, QAccessible::Button) {}
  // The cast to the text base must come before the conversion to void*: with two base classes its
  // address can differ from that of this object.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        return QStringLiteral("Shortcut");
      case QAccessible::Value:
        return value();
      case QAccessible::Help:
        return QStringLiteral("Press, then type the keys you want");
      default:
        return QAccessibleWidget::text(t);
    }
  }
  // QAccessibleTextInterface: the value, read-only, without selection or caret.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // The length is clamped because mid() takes -1 as "to the end": start 3 and end 2 must give an
  // empty string, not the rest of the text.
  QString text(int start, int end) const override { return value().mid(start, std::max(0, end - start)); }
  int characterCount() const override { return static_cast<int>(value().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
  QString value() const;
  void doAction(const QString& name) override {
    if (name == QAccessibleActionInterface::pressAction()) static_cast<HotkeyRecorder*>(widget())->startRecording();
  }
};

QString RecorderAccessible::value() const {
  return QString::fromStdString(static_cast<HotkeyRecorder*>(widget())->accessibleValue());
}

// Qt passes the class name with its namespace, so the string here must follow any rename. Null
// tells Qt that this factory does not handle the object.
QAccessibleInterface* recorderAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("kestrune::editor::HotkeyRecorder") && object && object->isWidgetType())
    return new RecorderAccessible(static_cast<HotkeyRecorder*>(object));
  return nullptr;
}

}  // namespace

HotkeyRecorder::HotkeyRecorder(QWidget* parent) : QWidget(parent) {
  // The static initialiser runs once, with the first recorder built, however many follow.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(recorderAccessibleFactory);
    return true;
  }();
  (void)factoryInstalled;
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Shortcut"));
  setAccessibleDescription(QStringLiteral("Press, then type the keys you want"));
  // The starting text counts as already announced, so changed() reports only departures from it.
  spoken_ = QString::fromStdString(accessibleValue());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The watch's lambda uses this object, and QObject would drop the connection only at the very end
// of destruction, after these members are gone.
HotkeyRecorder::~HotkeyRecorder() { QObject::disconnect(focusWatch_); }

// Does not call onRecord or end a recording. A value set while recording appears once recording
// stops.
void HotkeyRecorder::setValue(const std::string& value) {
  value_ = value;
  changed();
}

QSize HotkeyRecorder::sizeHint() const { return {168, 30}; }

void HotkeyRecorder::startRecording() {
  // A second start would overwrite focusWatch_ and leave the first connection with no handle to
  // disconnect it by.
  if (recording_) return;
  if (!parentWidget()) return;
  recording_ = true;
  held_ = 0;
  setFocus(Qt::OtherFocusReason);
  QWindow* ours = window()->windowHandle();
  // The signal carries null when no window of the application has focus, which also differs from
  // ours and so stops recording.
  focusWatch_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this, ours](QWindow* now) {
    if (now != ours) stopRecording();
  });
  if (onStatus) onStatus(recordingHint);
  changed();
}

// May be called at any time: with no recording in progress, the disconnect has no effect and
// nothing is repainted or announced.
void HotkeyRecorder::stopRecording() {
  QObject::disconnect(focusWatch_);
  const bool was = recording_;
  recording_ = false;
  held_ = 0;
  if (was) changed();
}

// Repaints every time but announces only when the spoken text differs. The text event needs the
// old text as well, so spoken_ is replaced last.
void HotkeyRecorder::changed() {
  update();
  const QString now = QString::fromStdString(accessibleValue());
  if (now == spoken_) return;
  QAccessibleValueChangeEvent event(this, now);
  QAccessible::updateAccessibility(&event);
  QAccessibleTextUpdateEvent text(this, 0, spoken_, now);
  QAccessible::updateAccessibility(&text);
  spoken_ = now;
}

// Held modifiers come out in table order, not press order: Shift and then Control gives "⌃", "⇧".
// A value that cannot be split into parts gives no caps, which brings up the placeholder.
std::vector<std::string> HotkeyRecorder::caps() const {
  if (recording_) {
    std::vector<std::string> out;
    for (const auto& m : modifierCaps)
      if (held_ & m.flag) out.push_back(m.cap);
    return out;
  }
  return hotkeyDisplayParts(value_).value_or(std::vector<std::string>{});
}

std::string HotkeyRecorder::placeholder() const {
  if (!caps().empty()) return {};
  return recording_ ? "Press your shortcut…" : "Click to record";
}

// Leaves out the held modifiers, so pressing them while recording causes no announcements.
std::string HotkeyRecorder::accessibleValue() const {
  if (recording_) return "Recording. Press your shortcut.";
  return hotkeyDisplayText(value_).value_or("Not set");
}

bool HotkeyRecorder::event(QEvent* event) {
  if (recording_) {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // Otherwise the combination could also act as a shortcut.
        event->accept();
        return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        // Handled here, or focus navigation would take Tab and it could not be recorded.
        return handleRecordingKey(static_cast<QKeyEvent*>(event));
      // The focus watch remembers the window from the start of recording, so it would be out of
      // date under a new parent. The event still goes on to QWidget.
      case QEvent::ParentChange:
      case QEvent::Hide:
        stopRecording();
        break;
      default:
        break;
    }
  }
  return QWidget::event(event);
}

bool HotkeyRecorder::handleRecordingKey(QKeyEvent* event) {
  const int key = event->key();
  // The reported modifiers may not yet reflect the key that is changing, so its own flag is added
  // on press and removed on release.
  if (EventFlags flag = flagOfModifierKey(key)) {
    EventFlags now = flagsForQtModifiers(event->modifiers());
    if (event->type() == QEvent::KeyPress)
      now |= flag;
    else
      now &= ~flag;
    held_ = now;
    update();
    return true;
  }
  // Only presses record. The release of the Space that started recording arrives here too and must
  // not count.
  if (event->type() == QEvent::KeyRelease) return true;
  held_ = flagsForQtModifiers(event->modifiers());
  // Checked before conversion so that a plain Escape cancels; with a modifier held it is tried as
  // a shortcut.
  if (key == Qt::Key_Escape && held_ == 0) {
    stopRecording();
    if (onStatus) onStatus({});
    return true;
  }
  auto text = hotkeyFromQtKey(key, event->modifiers());
  // Recording continues after an unsupported key, so the user can try another.
  if (!text) {
    if (onStatus) onStatus(notSupportedText);
    update();
    return true;
  }
  // Recording must be off before changed(), or the spoken value would still be the recording
  // prompt. The callback comes last, when value() and isRecording() are already final.
  stopRecording();
  value_ = *text;
  changed();
  if (onRecord) onRecord(*text);
  return true;
}

void HotkeyRecorder::mousePressEvent(QMouseEvent* event) {
  event->accept();
  startRecording();
}

void HotkeyRecorder::keyPressEvent(QKeyEvent* event) {
  if (!recording_ && event->modifiers() == Qt::NoModifier &&
      (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    startRecording();
    return;
  }
  QWidget::keyPressEvent(event);
}

void HotkeyRecorder::focusOutEvent(QFocusEvent* event) {
  stopRecording();
  QWidget::focusOutEvent(event);
}

void HotkeyRecorder::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The outline is centred on its path, so a one-pixel inset keeps the two-pixel recording stroke
  // inside the widget.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath outline;
  outline.addRoundedRect(box, 7, 7);
  painter.fillPath(outline, themeColor(Theme::emptyCell));
  painter.setPen(QPen(themeColor(recording_ ? Theme::accent : Theme::hairline), recording_ ? 2.0 : 1.0));
  painter.drawPath(outline);
  if (hasFocus() && !recording_) {
    // Half a pixel in, with the same radius, so the focus outline sits on the edge.
    painter.setPen(QPen(systemAccentColor(), 1.0));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
  }

  const auto shown = caps();
  if (!shown.empty()) {
    const QFont font = capFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    qreal x = 8;
    const qreal top = (height() - 22) / 2.0;
    for (const auto& cap : shown) {
      const QString text = QString::fromStdString(cap);
      // Short symbols share a minimum width: text 10 wide gives a cap of 24 + 14 = 38, and the
      // next cap starts at 8 + 38 + 4 = 50.
      const qreal w = std::max<qreal>(24, metrics.horizontalAdvance(text)) + 14;
      QPainterPath key;
      key.addRoundedRect(QRectF(x, top, w, 22), 5, 5);
      painter.fillPath(key, themeColor(Theme::appKeyTop));
      painter.setPen(themeColor(Theme::text));
      painter.drawText(QRectF(x, top + 3, w, 16), Qt::AlignCenter, text);
      x += w + 4;
    }
    return;
  }
  QFont font;
  font.setPixelSize(13);
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  painter.setPen(themeColor(recording_ ? Theme::accent : Theme::muted));
  painter.drawText(QRectF(12, 0, width() - 12, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdString(placeholder()));
}

}  // namespace kestrune::editor
