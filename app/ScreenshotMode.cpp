#include "app/ScreenshotMode.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/DeckSettingsBinding.h"
#include "app/DeckSettingsPane.h"
#include "app/DesktopServices.h"
#include "app/EditorWiring.h"
#include "app/Migration.h"
#include "app/TerminalShell.h"
#include "editor/GridView.h"
#include "editor/LibraryController.h"
#include "editor/inspector/HotkeyRecorder.h"
#include "editor/sheets/PageSettingsPopover.h"
#include "model/DeckStore.h"
#include "platform/AppFolder.h"
#include "platform/linux/JsonSettingsStore.h"
#include "platform/linux/LibsecretStore.h"
#include "server/Server.h"

namespace kestrune::app {

namespace {

// Draws a widget into a PNG at one device pixel per point; a file that cannot be
// written is skipped without a word.
bool writePng(QWidget& widget, const std::string& path) {
  QPixmap picture(widget.size());
  picture.setDevicePixelRatio(1);
  widget.render(&picture);
  return picture.save(QString::fromStdString(path), "PNG");
}

// A view drawn alone on a background of its own, at the size it asks for.
// The view takes the editor's dark palette, as it does inside the window.
bool writeAlone(QWidget& view, const QPalette& dark, const QColor& background, const std::string& path) {
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.setAutoFillBackground(true);
  QPalette palette = dark;
  palette.setColor(QPalette::Window, background);
  view.setPalette(palette);
  view.show();
  view.adjustSize();
  view.resize(view.sizeHint().expandedTo(view.minimumSizeHint()));
  return writePng(view, path);
}

// The first module of the deck's first page that the test accepts.
std::optional<std::string> firstModule(const Layout& deck, const std::function<bool(const Module&)>& accept) {
  if (deck.pages.empty()) return std::nullopt;
  for (const auto& m : deck.pages.front().modules)
    if (accept(m)) return m.id;
  return std::nullopt;
}

}  // namespace

int runScreenshotMode(int argc, char** argv, int index) {
  const std::string prefix = argv[index + 1];
  // Drawn off the screen whatever display there is: no window ever appears.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("Kestrune");

  platform::JsonSettingsStore settings(platform::JsonSettingsStore::defaultFile());
  {
    platform::LibsecretStore keyring;
    migrateLegacyData(platform::legacyFolder(), platform::kestruneFolder(), keyring, settings,
                      [](const char* name) { return std::getenv(name); });
  }
  const auto folder = platform::currentAppFolder();

  // The deck loads as a normal start does; the server never listens.
  DesktopBackends desktop;
  auto shell = std::make_unique<TerminalShell>();
  TerminalShell& shellRef = *shell;
  auto neighbours = makeDesktopServices(desktop, settings, std::move(shell));
  LoadedDeck loaded(folder);
  Server server(std::move(neighbours), loaded, settings, *desktop.workspace);
  loaded.reload();

  auto window = makeDeckWindow(EditorWiring{
      .deck = loaded,
      .server = server,
      .desktop = desktop,
      .settings = settings,
      .shell = shellRef,
      .openPermissions = [] {},
      // Drawing the editor reaches no sound server.
      .offersSoundOutputs = false,
  });
  auto& win = *window;
  win.setAttribute(Qt::WA_DontShowOnScreen);
  win.show();

  auto snapshot = [&](const char* suffix) {
    QWidget* content = win.centralWidget();
    if (!content) return;
    // The content is 1240 by 880; the window's own menu bar comes on top of that.
    const int menu = win.menuBar()->isVisible() ? win.menuBar()->sizeHint().height() : 0;
    win.resize(1240, 880 + menu);
    QCoreApplication::sendPostedEvents();
    if (QLayout* frame = static_cast<QWidget&>(win).layout()) frame->activate();
    if (content->layout()) content->layout()->activate();
    content->resize(1240, 880);
    writePng(*content, prefix + suffix + ".png");
  };
  // A module not found keeps the selection of the state before.
  auto select = [&](const std::optional<std::string>& id) {
    if (id) win.selectModule(id);
  };
  const Layout deck = loaded.deck();

  snapshot("-page");
  select(firstModule(deck, [](const Module& m) { return m.type == "key"; }));
  snapshot("-key");
  select(firstModule(deck, [](const Module& m) { return m.type == "clock"; }));
  snapshot("-widget");
  select(firstModule(deck, [](const Module& m) { return m.action && m.action->type == "hotkey"; }));
  snapshot("-hotkey");
  if (auto* recorder = win.inspectorHost()->findChild<editor::HotkeyRecorder*>()) recorder->startRecording();
  snapshot("-hotkey-recording");
  select(firstModule(deck, [](const Module& m) { return m.type == "folder" || m.type == "key"; }));
  win.library()->search()->setText("cl");
  win.library()->rebuild();
  snapshot("-search");

  win.library()->search()->setText("");
  win.library()->rebuild();
  win.selectModule(std::nullopt);
  {
    std::unique_ptr<QWidget> view(editor::makePageSettingsView(
        win,
        editor::PageSettingsNeeds{.installedAppNames = [&desktop] { return desktop.workspace->installedAppNames(); }}));
    if (view) writeAlone(*view, win.palette(), QColor(37, 37, 37), prefix + "-page-settings.png");
  }
  {
    DeckSettingsPane pane(deckSettingsActions(DeckSettingsServices{
        .deck = loaded,
        .server = server,
        .settings = settings,
        .dialogs = {},
        .openPermissions = [] {},
    }));
    pane.refresh();
    writeAlone(pane, win.palette(), QColor(41, 41, 41), prefix + "-settings.png");
  }
  return 0;
}

}  // namespace kestrune::app
