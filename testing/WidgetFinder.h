#pragma once
// Finding a window's controls the way a user or a screen reader does: by the text they
// show or their accessible name, never by how the code built them. For the widget tests.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

namespace kestrune::testing {

// Widgets added to a shown window appear one turn of the event loop later: lets them.
inline void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

inline QString shown(const QString& title) { return QString(title).replace("&&", "&"); }

// The first visible control of that type whose text or accessible name is `name`.
template <class W = QWidget>
W* findNamed(const QWidget* root, const QString& name) {
  settle();
  for (W* w : root->findChildren<W*>()) {
    // Rows that a rebuild replaced are hidden until they are deleted.
    if (!w->isVisibleTo(root->window())) continue;
    if (w->accessibleName() == name) return w;
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && shown(b->text()) == name) return w;
    if (auto* l = qobject_cast<QLabel*>(w); l && l->text() == name) return w;
  }
  return nullptr;
}

inline QAbstractButton* button(const QWidget* root, const QString& name) {
  return findNamed<QAbstractButton>(root, name);
}

// True when a visible label of the window shows exactly this text.
inline bool showsText(const QWidget* root, const QString& text) {
  settle();
  for (auto* l : root->findChildren<QLabel*>())
    if (l->text() == text && l->isVisibleTo(root->window())) return true;
  return false;
}

// The texts of the window's visible labels, in the order they were made.
inline std::vector<std::string> labelTexts(const QWidget* root) {
  settle();
  std::vector<std::string> texts;
  for (auto* l : root->findChildren<QLabel*>())
    if (l->isVisibleTo(root->window()) && !l->text().isEmpty()) texts.push_back(l->text().toStdString());
  return texts;
}

// The item of a pull-down button's menu with that title.
inline QAction* menuItem(const QWidget* root, const QString& pullDown, const QString& title) {
  auto* b = qobject_cast<QPushButton*>(button(root, pullDown));
  if (!b || !b->menu()) return nullptr;
  for (QAction* a : b->menu()->actions())
    if (shown(a->text()) == title) return a;
  return nullptr;
}

inline std::vector<std::string> menuTitles(const QWidget* root, const QString& pullDown) {
  std::vector<std::string> titles;
  auto* b = qobject_cast<QPushButton*>(button(root, pullDown));
  if (b && b->menu())
    for (QAction* a : b->menu()->actions()) titles.push_back(shown(a->text()).toStdString());
  return titles;
}

// Chooses an item of a pop-up as the user does (the combo box's activated signal).
inline bool choose(QComboBox* popup, const QString& title) {
  if (!popup) return false;
  const int index = popup->findText(title);
  if (index < 0) return false;
  popup->setCurrentIndex(index);
  emit popup->activated(index);
  return true;
}

// Types into a field and ends the edit as Return does.
inline bool typeAndEnd(QLineEdit* field, const QString& text) {
  if (!field) return false;
  field->setText(text);
  emit field->editingFinished();
  return true;
}

// Writes a picture of the widget into the test screenshots folder; gives its path.
inline QString screenshot(QWidget* widget, const QString& name) {
  const QString folder = QDir::tempPath() + "/kestrune-screenshots";
  QDir().mkpath(folder);
  const QString path = folder + "/" + name + ".png";
  widget->grab().save(path);
  return path;
}

}  // namespace kestrune::testing
