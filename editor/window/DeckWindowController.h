#pragma once
// The deck editor window that "Edit Deck…" opens: a header with the page pull-down, the
// page settings button, the red error line and the Settings button; the canvas of the
// current page; the row of page chips; the inspector's panel; and the library column.
//
// The window keeps a copy of the loaded deck and never changes it itself: every edit
// runs on the copy, is saved through the commit (check against the file on disk, save
// with deck.json.prev and reload, which syncs the iPads) and the window takes the
// reloaded deck back. It follows every reload of the deck, also while it is hidden.
// Undo and redo are whole decks in the window's own history. Closing the window hides
// it; the program keeps running. Main thread only.
#include <QMainWindow>
#include <QPointer>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "deck/LoadedDeck.h"
#include "editor/core/LibraryCatalog.h"
#include "editor/core/ModuleEdits.h"
#include "editor/window/DeckHistory.h"
#include "editor/window/EditorContext.h"
#include "platform/Subscribers.h"

class QLabel;
class QMenu;
class QToolButton;
class QHBoxLayout;

namespace kestrune::editor {

class GridView;
class LibraryController;

class DeckWindowController : public QMainWindow, public EditorContext {
  Q_OBJECT

 public:
  // Where the library's lists come from; each is asked again every time the window is
  // shown, so applications installed meanwhile appear.
  struct Sources {
    std::function<std::vector<std::string>()> installedApps;
    // Called off the main thread.
    std::function<std::vector<LibraryOutput>()> soundOutputs;
  };

  // What the window's other parts (the inspector, the sheets, the page settings) do,
  // wired by the program. Each may be empty: the window then does its own part only.
  struct Hooks {
    // Fills inspectorHost() for the selection after the window emptied it. `record` is
    // the module whose shortcut recorder starts at once (a "Keyboard Shortcut" key just
    // added from the library); the window forgets it after this call.
    std::function<void(QWidget* host, const std::optional<std::string>& record)> rebuildInspector;
    // The "Settings" button: the deck Settings sheet.
    std::function<void()> showSettings;
    // The "Page settings" button, with the button to anchor the popover at.
    std::function<void(QWidget* anchor)> togglePageSettings;
    // After every refresh: the page settings popover rebuilds itself when it is shown.
    std::function<void()> refreshPageSettings;
    // A new macro key from the library: its steps sheet, for the key with that id.
    std::function<void(const std::string& id)> editSteps;
  };

  // The commit's outcome, for commands that decide what to show next.
  enum class Committed { no, yes };

  // A macro's progress as the iPads got it: its key id, the step, the steps in all and
  // the error that stopped it.
  using MacroProgress =
      platform::Subscribers<const std::string&, std::int64_t, std::int64_t, const std::optional<std::string>&>;

  // Both must outlive the window.
  DeckWindowController(LoadedDeck& deck, MacroProgress& progress, Sources sources, QWidget* parent = nullptr);
  ~DeckWindowController() override;
  DeckWindowController(const DeckWindowController&) = delete;
  DeckWindowController& operator=(const DeckWindowController&) = delete;

  Hooks hooks;

  // EditorContext
  const Layout& layout() const override { return layout_; }
  std::size_t pageIndex() const override { return pageIndex_; }
  const std::optional<std::string>& selectedId() const override { return selectedId_; }
  void commit(const DeckEdit& edit, const SelectionRule& rule = {}) override { commitEdit(edit, rule); }
  void showError(const std::string& text) override;
  QWidget* dialogParent() override { return this; }

  // Installs the menus, refreshes the library's lists, centres the window and brings it
  // to the front.
  void showWindow();
  // Takes the loaded deck as the working copy, keeps the page index within the pages
  // and the selection while its module still exists, and refreshes.
  void reload();
  // Redraws the canvas and rebuilds the pull-down, the chips and the inspector.
  void refresh();
  // The page at pageIndex(), or nothing when the index lies outside the deck.
  const Page* currentPage() const;
  // Makes another page current (clearing the selection); the same page or an index
  // outside the deck does nothing.
  void showPage(std::size_t index);
  // The canvas's selection.
  void selectModule(const std::optional<std::string>& id);
  // Empties the inspector's host and shows the empty note when nothing is selected,
  // then lets the inspector fill the host.
  void rebuildInspector();

  // The commit: runs the edit on the working copy and saves it; the conflict alert or
  // the error line on failure. Yes when the edit was saved (also by "Keep My Edit").
  Committed commitEdit(const DeckEdit& edit, const SelectionRule& rule = {});
  // Saves a deck: unless forced, the file on disk must be the one the deck in force came
  // from (else DeckConflict); then validation, the save with deck.json.prev, the reload
  // and an undo step. Throws on failure.
  void save(const Layout& deck, bool force);
  void undo();
  void redo();
  DeckHistory& history() { return history_; }

  // The page commands of the pull-down and the "+" chip.
  void addPageTapped();
  void renamePageTapped();
  void deletePageTapped();
  void movePageEarlier();
  void movePageLater();

  // An item of the library added from the palette (no cell) or dropped on the canvas.
  void addFromLibrary(const LibraryInfo& info, const std::optional<Cell>& cell);
  // The module whose recorder should start when the inspector next shows it.
  const std::optional<std::string>& recordId() const { return recordId_; }

  // Macro progress as the iPads got it: the status text, shown by the label the inspector
  // or the steps sheet registered while that label exists.
  void macroProgress(std::int64_t step, std::int64_t total, const std::optional<std::string>& error);
  const std::string& macroStatusText() const { return macroStatusText_; }
  void setMacroStatusLabel(QLabel* label);

  // The window's parts, for the inspector, the sheets and the screenshots.
  QWidget* content() const { return content_; }
  GridView* grid() const { return grid_; }
  LibraryController* library() const { return library_; }
  QWidget* inspectorHost() const { return inspectorHost_; }
  QLabel* inspectorEmpty() const { return inspectorEmpty_; }
  QLabel* errorLabel() const { return errorLabel_; }
  QToolButton* pageButton() const { return pageButton_; }
  QToolButton* settingsButton() const { return settingsButton_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildContent();
  QWidget* buildHeader();
  QWidget* buildInspectorPanel();
  void rebuildPageMenu();
  void rebuildChips();
  void rebuildCatalogue();
  void readSoundOutputs();
  void hideError();
  void relayoutHeader();
  Committed resolveConflict(const DeckEdit& edit);
  void restoreStep(const Layout& deck);
  void movePage(int by);

  LoadedDeck& deck_;
  // The sound outputs last read, and whether a read is under way.
  std::vector<LibraryOutput> outputs_;
  bool readingOutputs_ = false;
  MacroProgress& macroProgress_;
  Sources sources_;
  // The deck's and the macro runner's events this window follows, left again when it goes.
  platform::Subscription deckListener_;
  platform::Subscription macroListener_;

  Layout layout_;
  std::size_t pageIndex_ = 0;
  std::optional<std::string> selectedId_;
  std::optional<std::string> recordId_;
  DeckHistory history_;
  std::string macroStatusText_;
  QPointer<QLabel> macroStatus_;

  QWidget* content_ = nullptr;
  GridView* grid_ = nullptr;
  LibraryController* library_ = nullptr;
  QToolButton* pageButton_ = nullptr;
  QMenu* pageMenu_ = nullptr;
  QToolButton* settingsButton_ = nullptr;
  QToolButton* deckSettingsButton_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QWidget* chips_ = nullptr;
  QHBoxLayout* chipsLayout_ = nullptr;
  QWidget* inspectorHost_ = nullptr;
  QLabel* inspectorEmpty_ = nullptr;
};

}  // namespace kestrune::editor
