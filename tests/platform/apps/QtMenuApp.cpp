// A small Qt application with a menu bar, for the tests that read and press another
// application's menus. Each command prints "TRIGGERED <title>" when it fires.
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("QtMenuApp");
  QMainWindow window;
  window.setWindowTitle("Qt Menu Test");
  auto add = [](QMenu* menu, const QString& title, const QKeySequence& keys) {
    auto* action = menu->addAction(title);
    action->setShortcut(keys);
    QObject::connect(action, &QAction::triggered, [action] {
      // The text still holds the '&' that marks the mnemonic, so "New &Tab" is printed as
      // "TRIGGERED New Tab".
      std::printf("TRIGGERED %s\n", action->text().remove('&').toUtf8().constData());
      // Standard output to a pipe is buffered in blocks; without the flush a waiting reader would
      // not see the line until much later.
      std::fflush(stdout);
    });
  };
  auto* file = window.menuBar()->addMenu("&File");
  add(file, "&Open…", QKeySequence("Ctrl+O"));
  add(file, "New &Tab", QKeySequence("Ctrl+Shift+T"));
  file->addSeparator();
  auto* recent = file->addMenu("Open &Recent");
  add(recent, "Last Project", QKeySequence("Ctrl+Alt+Meta+R"));
  add(file, "&Quit", QKeySequence("Ctrl+Q"));
  auto* edit = window.menuBar()->addMenu("&Edit");
  add(edit, "&Copy", QKeySequence("Ctrl+C"));
  // An empty sequence leaves this command without a shortcut.
  add(edit, "Select None", QKeySequence());
  // The second plus is the key itself, the first only joins it to Ctrl.
  add(edit, "Zoom In", QKeySequence("Ctrl++"));
  add(edit, "Delete Line", QKeySequence("Shift+Del"));
  window.menuBar()->addMenu("&Help")->addAction("About");
  window.resize(300, 200);
  window.show();
  // Printed only when the menus are complete and the window is shown.
  std::printf("READY\n");
  std::fflush(stdout);
  return app.exec();
}
