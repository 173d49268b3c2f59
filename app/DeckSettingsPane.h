#pragma once
// The deck settings pane: the permissions panel, the AI usage widget's data (the Claude
// Code connector, or the login), the clipboard history, the online quote, and undoing or
// resetting the deck. Every control only runs its operation and then shows the stored
// settings again, so a question answered "Not Now" leaves its box off.
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace kestrune::app {

// What the pane shows, read from the stored settings and files each time.
struct DeckSettingsState {
  bool quote = true;    // "fetchQuote"; on when never set
  bool clip = false;    // clipboard history consent given
  bool claude = false;  // Claude usage consent given
  bool undo = false;    // deck.json.prev exists
};

struct DeckSettingsActions {
  std::function<DeckSettingsState()> state;
  std::function<void()> openPermissions;
  std::function<void()> connectClaude;
  std::function<void()> toggleClaude;
  std::function<void()> toggleClip;
  std::function<void()> clearClipboard;
  std::function<void()> toggleQuote;
  std::function<void()> undoLayout;
  std::function<void()> reset;
  // The quote service's host, named in the motto note.
  std::string quoteHost;
};

class DeckSettingsPane : public QWidget {
  Q_OBJECT

 public:
  explicit DeckSettingsPane(DeckSettingsActions actions, QWidget* parent = nullptr);

  // Sets the controls from the stored settings.
  void refresh();

  QCheckBox* quoteBox() const { return quote_; }
  QCheckBox* clipBox() const { return clip_; }
  QCheckBox* claudeBox() const { return claude_; }
  QPushButton* clearClipButton() const { return clearClip_; }
  QPushButton* undoButton() const { return undo_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Runs the work one turn of the event loop later (its dialogs are modal), then
  // refreshes.
  void run(const std::function<void()>& work);

  DeckSettingsActions actions_;
  QVBoxLayout* stack_;
  QCheckBox* quote_ = nullptr;
  QCheckBox* clip_ = nullptr;
  QCheckBox* claude_ = nullptr;
  QPushButton* clearClip_ = nullptr;
  QPushButton* undo_ = nullptr;
};

}  // namespace kestrune::app
