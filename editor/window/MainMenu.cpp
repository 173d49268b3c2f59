/*
 * Fills a window's menu bar once and routes its commands. Quit and the deck's history go to the
 * callbacks in the targets, Close to the window, and the text commands by slot name to whatever
 * widget has the focus when the item is triggered. Undo and Redo first ask the focused field
 * whether it has a step of its own and turn to the deck only if not.
 */
#include "editor/window/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kestrune::editor {

namespace {

// Object name put on the bar once it is filled; installMainMenu knows a finished bar by it.
constexpr const char* kMenuName = "kestrune-main-menu";

// Calls the focused widget's slot of that name (cut(), copy(), …) when it has one.
bool sendToFocus(const char* slot) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return false;
  const QByteArray signature = QByteArray(slot) + "()";
  // Looked up first because invokeMethod logs a warning for a name the widget does not have. The
  // lookup wants the full signature, "cut()", while the call below takes the bare "cut". Inherited
  // slots are found too.
  if (focus->metaObject()->indexOfSlot(signature.constData()) < 0) return false;
  return QMetaObject::invokeMethod(focus, slot);
}

// True when the focused text field has its own step to undo (or redo).
bool focusCanUndo(bool redo) {
  // May be null; qobject_cast then gives null as well and the answer is false, which sends the
  // step to the deck.
  QWidget* focus = QApplication::focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focus)) return redo ? line->isRedoAvailable() : line->isUndoAvailable();
  if (auto* text = qobject_cast<QTextEdit*>(focus))
    return redo ? text->document()->isRedoAvailable() : text->document()->isUndoAvailable();
  // QPlainTextEdit does not derive from QTextEdit, so it needs its own cast.
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
    return redo ? plain->document()->isRedoAvailable() : plain->document()->isUndoAvailable();
  return false;
}

QAction* addItem(QMenu* menu, const QString& title, const QKeySequence& keys, std::function<void()> run) {
  QAction* action = menu->addAction(title);
  action->setShortcut(keys);
  // Window-wide: the keys work wherever the focus is inside the editor window.
  action->setShortcutContext(Qt::WindowShortcut);
  // The menu is the connection's context and the action's parent, so the callback goes when the
  // menu goes.
  QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
  return action;
}

}  // namespace

void installMainMenu(QMainWindow& window, const MainMenuTargets& targets) {
  QMenuBar* bar = window.menuBar();
  // A second call returns before reading its targets: the callbacks of the first call stay in
  // force.
  if (bar->objectName() == kMenuName) return;
  bar->setObjectName(kMenuName);

  QMenu* app = bar->addMenu(QStringLiteral("Kestrune"));
  // The callbacks are copied into the items, so the targets struct may go after this call. Each is
  // tested before use, as calling an empty std::function throws.
  addItem(app, QStringLiteral("Quit Kestrune"), QKeySequence(Qt::CTRL | Qt::Key_Q), [quit = targets.quit] {
    if (quit) quit();
  });

  QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
  // With typing left to undo in a focused field, Ctrl+Z takes back the typing and leaves the deck
  // alone; once the field has no step left, the same keys undo the deck's last change.
  addItem(edit, QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), [undo = targets.undoDeck] {
    if (focusCanUndo(false))
      sendToFocus("undo");
    else if (undo)
      undo();
  });
  addItem(edit, QStringLiteral("Redo"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z), [redo = targets.redoDeck] {
    if (focusCanUndo(true))
      sendToFocus("redo");
    else if (redo)
      redo();
  });
  addItem(edit, QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), [] { sendToFocus("cut"); });
  addItem(edit, QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [] { sendToFocus("copy"); });
  addItem(edit, QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), [] { sendToFocus("paste"); });
  addItem(edit, QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A), [] { sendToFocus("selectAll"); });

  QMenu* windowMenu = bar->addMenu(QStringLiteral("Window"));
  // The raw pointer holds because the menu bar belongs to the window and goes with it.
  addItem(windowMenu, QStringLiteral("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), [w = &window] { w->close(); });
}

}  // namespace kestrune::editor
