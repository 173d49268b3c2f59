#pragma once
// The "Choose App Shortcuts" sheet: pick a running application, its menu commands with a
// shortcut are listed as check boxes, and unticking one hides it from the shortcuts
// widget (the deck's hiddenShortcuts, keyed by the application's untranslated name).
// Menus are read off the main thread, and so is the check that they may be read; every
// read carries a number and only the reply of the latest read is shown, so a slow
// application picked earlier, or closing the sheet, drops its reply.
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/sheets/Sheet.h"
#include "editor/window/EditorContext.h"
#include "model/WireRecords.h"
#include "platform/Workspace.h"
#include "services/MenuService.h"

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace kestrune::editor {

struct AppShortcutsNeeds {
  std::shared_ptr<MenuService> menus{};
  platform::Workspace* workspace = nullptr;
  // Whether this program may read other applications' menus; asked on a pool thread
  // before each read, since it may wait on the accessibility bus.
  std::function<bool()> accessibilityTrusted{};
};

class AppShortcutsChooser : public Sheet {
  Q_OBJECT

 public:
  AppShortcutsChooser(EditorContext& context, AppShortcutsNeeds needs, QWidget* window);
  ~AppShortcutsChooser() override;

  // "Choose Shortcuts…": opens the sheet when the window exists. The opened sheet, or none.
  static AppShortcutsChooser* chooseShortcuts(EditorContext& context, QWidget* window, AppShortcutsNeeds needs);

  // Starts a menu read of the application with that shown name; its number is the new
  // sequence number.
  void loadAppMenus(const std::string& name);
  // A read's reply, shown only when no newer read started (and the sheet is open).
  void showAppShortcuts(std::int64_t read, const std::string& name, const std::vector<MenuEntry>& entries);

  std::int64_t sequence() const { return sheetSeq_; }

 private:
  void fillRunningApps();
  void clearList();

  EditorContext& context_;
  AppShortcutsNeeds needs_;
  std::int64_t sheetSeq_ = 0;
  QComboBox* apps_;
  QLabel* status_;
  QVBoxLayout* list_;
};

}  // namespace kestrune::editor
