#pragma once
// Texts of the window's controls that may be longer than the room they get (a page name
// of any length, an error about a long typed shortcut): cut at the tail with "…" within
// the control, the whole text in the tool tip. Tool tips and accessible descriptions
// are the text as typed, never markup.
#include <QLabel>
#include <QString>
#include <QToolButton>

class QAction;

namespace kestrune::editor {

// Sets the tool tip and the accessible description to the text as written. Only a text
// that Qt would take for markup goes into the tool tip converted, so it still shows as
// written.
void setPlainToolTip(QWidget* widget, const QString& text);
void setPlainToolTip(QAction* action, const QString& text);

// A text cut to one line of `width` pixels in `font`, "…" at the tail.
QString elidedLine(const QString& text, const QFont& font, int width);

// A label that wraps its text within its width and shows as many whole lines as its
// height holds; when text is left over, the last line shown ends in "…". Its size hint
// never asks for more than `maxWidth`, so a long text does not push other controls away.
class FittedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit FittedLabel(QWidget* parent = nullptr);
  void setMaxWidth(int width) { maxWidth_ = width; }
  // The lines as drawn at the label's current size.
  QStringList shownLines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return false; }
  int heightForWidth(int) const override { return -1; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int maxWidth_ = 480;
};

// The page pull-down's button: the current page's name in its own font followed by a
// chevron, on the window's background (no raised panel, in no state). A name wider than
// the button ends in "…".
class PageButton : public QToolButton {
  Q_OBJECT

 public:
  explicit PageButton(QWidget* parent = nullptr);
  // The name as drawn at the button's current width.
  QString shownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect textRect() const;
};

}  // namespace kestrune::editor
