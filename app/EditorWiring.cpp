/*
 * Assembles the editor window and connects its parts through closures and hooks. The window is
 * made first, since the test run, the inspector and the popover are built over it; the hooks are
 * filled in next, and only then is the inspector built for the first time. The closures capture
 * the deck, shell and backends themselves and not the EditorWiring struct, so the struct need only
 * last for the call, while the objects it refers to must outlive the window.
 */
#include "app/EditorWiring.h"

#include <QPointer>

#include "app/DeckSettingsBinding.h"
#include "app/DeckSettingsPane.h"
#include "editor/AppIcon.h"
#include "editor/inspector/HotkeyRecorder.h"
#include "editor/inspector/ModuleInspector.h"
#include "editor/sheets/AppShortcutsChooser.h"
#include "editor/sheets/DeckSettingsSheet.h"
#include "editor/sheets/MacroStepsSheet.h"
#include "editor/sheets/MacroTestRun.h"
#include "editor/sheets/PageSettingsPopover.h"
#include "platform/linux/DesktopEntryIndex.h"
#include "server/PanelShell.h"
#include "server/Server.h"

namespace kestrune::app {

namespace {

// Keeps only the uid and name of each device, in the order the backend reports them; no devices
// gives an empty list.
std::vector<editor::LibraryOutput> libraryOutputs(platform::AudioDevices& audio) {
  std::vector<editor::LibraryOutput> outputs;
  for (const auto& o : audio.outputDevices()) outputs.push_back({o.uid, o.name});
  return outputs;
}

}  // namespace

std::unique_ptr<editor::DeckWindowController> makeDeckWindow(const EditorWiring& w) {
  // Application icons come from the desktop's index of its entries.
  editor::setAppIconNames(platform::desktopEntryIcons);
  auto& desktop = w.desktop;
  auto installed = [&desktop] { return desktop.workspace->installedAppNames(); };
  // When sound outputs are not offered, the source is an empty function and not one returning an
  // empty list, so there is no closure here that could reach the audio backend.
  auto window = std::make_unique<editor::DeckWindowController>(
      w.deck, w.server.macroProgressed,
      editor::DeckWindowController::Sources{
          .installedApps = installed,
          .soundOutputs = w.offersSoundOutputs ? std::function<std::vector<editor::LibraryOutput>()>(
                                                     [&desktop] { return libraryOutputs(*desktop.audio); })
                                               : nullptr,
      });
  // The closures and helper objects below use this plain pointer, while ownership leaves with the
  // returned unique_ptr.
  editor::DeckWindowController* win = window.get();

  auto* testRun = new editor::MacroTestRun(
      w.server.macros(),
      [&shell = w.shell](const std::string& message, const std::string& first, const std::string& second) {
        return shell.ask(message, "", first, second);
      },
      win);

  editor::MacroStepsNeeds stepsNeeds{
      .installedAppNames = installed,
      .makeRecorder = [](const std::string& keys, std::function<void(const std::string&)> onRecord) -> QWidget* {
        // The recorder is created without a parent, so whoever calls makeRecorder has to take it
        // over. The stored keys are set before onRecord is attached, so filling them in does not
        // count as a new recording.
        auto* recorder = new editor::HotkeyRecorder();
        recorder->setValue(keys);
        recorder->onRecord = [onRecord](const std::string& hotkey) { onRecord(hotkey); };
        return recorder;
      },
  };
  editor::AppShortcutsNeeds shortcutsNeeds{
      .menus = w.server.menuService(),
      .workspace = desktop.workspace.get(),
      // Asked on a pool thread; the backends outlive the pool's jobs.
      .accessibilityTrusted = [trust = desktop.trust.get()] { return trust->isTrusted(); },
  };

  // The test run writes to the macro key's status line of the inspector shown then.
  auto shown = std::make_shared<QPointer<editor::ModuleInspector>>();
  // The testRun closure is made as an argument of this constructor, when there is no inspector yet
  // to capture. It captures the shared slot instead, which is empty until it is filled right after
  // construction.
  auto* inspector = new editor::ModuleInspector(
      win->inspectorHost(), *win,
      editor::InspectorServices{
          .installedAppNames = installed,
          .outputDevices = w.offersSoundOutputs ? std::function<std::vector<platform::AudioOutput>()>(
                                                      [&desktop] { return desktop.audio->outputDevices(); })
                                                : nullptr,
          .systemChoices = {},
          .keys = desktop.keys.get(),
          .trust = desktop.trust.get(),
          .isActiveApp = {},
          .everySecond = {},
          .menus = w.server.menuService().get(),
          .editSteps = [win,
                        stepsNeeds](const std::string&) { editor::MacroStepsSheet::editSteps(*win, win, stepsNeeds); },
          .testRun =
              [testRun, shown](const std::string& id, const Action& action) {
                // The slot is read at the time of the run and not when the closure is made. It is
                // a QPointer, so a deleted inspector reads as null and the run gets no label.
                testRun->testRun(id, action, *shown ? (*shown)->macroStatusLabel() : nullptr);
              },
          .chooseShortcuts =
              [win, shortcutsNeeds] { editor::AppShortcutsChooser::chooseShortcuts(*win, win, shortcutsNeeds); },
          .promptForText = {},
      },
      win);
  *shown = inspector;
  // Progress can be reported at any time, so its handler checks this guarded pointer before it
  // touches the inspector.
  QPointer<editor::ModuleInspector> inspectorRef(inspector);

  auto* popover = new editor::PageSettingsPopover(*win, editor::PageSettingsNeeds{.installedAppNames = installed}, win);

  // Made once per window; the settings hook keeps a copy and gives a further copy to each pane it
  // creates, so the actions do not depend on any one pane.
  auto paneActions = deckSettingsActions(DeckSettingsServices{
      .deck = w.deck,
      .server = w.server,
      .settings = w.settings,
      .dialogs = {.ask = [&shell = w.shell](const std::string& m, const std::string& i, const std::string& f,
                                            const std::string& c) { return shell.ask(m, i, f, c); },
                  .alert = [&shell = w.shell](const std::string& text) { shell.showAlert(text); },
                  .reveal = [](const std::filesystem::path& file) { revealInFileManager(file); }},
      .openPermissions = w.openPermissions,
  });

  // The record id has to be set first, because rebuild() takes no argument and works from what the
  // inspector holds. The host widget passed in is ignored: the inspector was given its host when
  // it was constructed.
  win->hooks.rebuildInspector = [inspector](QWidget*, const std::optional<std::string>& record) {
    inspector->setRecordId(record);
    inspector->rebuild();
  };
  win->hooks.showSettings = [win, paneActions] {
    editor::DeckSettingsSheet::showSettings(win,
                                            [paneActions]() -> QWidget* { return new DeckSettingsPane(paneActions); });
  };
  win->hooks.togglePageSettings = [popover](QWidget* anchor) { popover->toggle(anchor); };
  win->hooks.refreshPageSettings = [popover] { popover->refresh(); };
  win->hooks.editSteps = [win, stepsNeeds](const std::string&) {
    editor::MacroStepsSheet::editSteps(*win, win, stepsNeeds);
  };

  // Macro progress reaches the inspector's status line after the window took it.
  auto following = std::make_shared<platform::Subscription>(w.server.macroProgressed.subscribe(
      [win, inspectorRef](const std::string&, std::int64_t, std::int64_t, const std::optional<std::string>&) {
        if (inspectorRef) inspectorRef->setMacroStatusText(win->macroStatusText());
      }));
  // After this function returns, the copy in this connection is what keeps the subscription alive;
  // without it progress would stop reaching the inspector at once. The reset ends it together with
  // the window, because the progress handler uses win as a bare pointer.
  QObject::connect(win, &QObject::destroyed, [following] { following->reset(); });

  // The first build: the window refreshed before its inspector existed.
  win->rebuildInspector();
  return window;
}

}  // namespace kestrune::app
