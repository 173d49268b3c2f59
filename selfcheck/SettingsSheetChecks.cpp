// The editor's Settings sheet keeps its "Done" button in its lower right part, inside its
// edges, when it holds the real deck settings pane. The pane is built over nothing: its
// controls read a fixed state and run nothing, and no window is shown.
#include <QApplication>
#include <QLayout>
#include <QPushButton>

#include <filesystem>
#include <memory>

#include "app/DeckSettingsPane.h"
#include "editor/sheets/DeckSettingsSheet.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

namespace {

// Widgets need an application object; the self-check runs before the program makes one,
// so it makes its own for the check, drawing nowhere. Without XDG_RUNTIME_DIR Qt would
// make a runtime folder in the temporary folder and leave it there: it gets a scratch
// folder of the run instead, removed at the end.
std::unique_ptr<QApplication> widgetApplication() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const auto runtime = makeTempFolder("kestrune-selfcheck-");
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
    atEnd([runtime] {
      qunsetenv("XDG_RUNTIME_DIR");
      std::error_code ignored;
      std::filesystem::remove_all(runtime, ignored);
    });
  }
  static int argc = 3;
  static char name[] = "kestrune", flag[] = "-platform", platform[] = "offscreen";
  static char* argv[] = {name, flag, platform, nullptr};
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(187, settingsSheetLayoutChecks) {
  // A bare core application cannot host widgets: nothing to check there.
  if (QCoreApplication::instance() && !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  auto app = widgetApplication();
  {
    app::DeckSettingsActions nothing;
    nothing.state = [] { return app::DeckSettingsState{}; };
    QWidget window;
    editor::DeckSettingsSheet sheet(new app::DeckSettingsPane(std::move(nothing)), &window);
    sheet.ensurePolished();
    sheet.layout()->activate();
    const QRect c = sheet.rect();
    check(!c.isEmpty() && sheet.doneButton());
    const QRect b(sheet.doneButton()->mapTo(&sheet, QPoint(0, 0)), sheet.doneButton()->size());
    // Widget coordinates run downwards: the bottom edge is the largest y.
    check(b.x() + b.width() <= c.width() - 16);
    check(b.x() >= c.width() / 2);
    check(b.y() + b.height() <= c.height() - 12);
    check(b.y() >= 0);
  }
}

}  // namespace kestrune::selfcheck
