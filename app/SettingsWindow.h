#pragma once
// The Settings window: the iPads pane (pair an iPad, forget the paired ones, the deck's
// own settings) and, beside it, the Deck pane with the deck's settings. Every control
// only asks the server and shows the stored state again.
#include <QWidget>

#include <functional>
#include <optional>

#include "app/DeckSettingsPane.h"

class QTabWidget;
class QVBoxLayout;

namespace kestrune::app {

struct SettingsActions {
  std::function<void()> pair;
  // Forgets every paired iPad (and cuts off the connected ones) and shows a new code.
  std::function<void()> forget;
  std::function<void()> more;
  // Asks a question; true for the first button.
  std::function<bool(const std::string& message, const std::string& info, const std::string& first,
                     const std::string& second)>
      confirm;
};

class SettingsWindow : public QWidget {
  Q_OBJECT

 public:
  // Without deck actions the window has the iPads pane only.
  explicit SettingsWindow(SettingsActions actions, std::optional<DeckSettingsActions> deck = std::nullopt);
  // Refreshes the panes, centres the window and brings it to the front.
  void showWindow();
  // Brings the Deck pane to the front (when there is one).
  void showDeckPane();

  DeckSettingsPane* deckPane() const { return deckPane_; }

 private:
  void run(std::function<void()> body);
  SettingsActions actions_;
  QTabWidget* tabs_ = nullptr;
  DeckSettingsPane* deckPane_ = nullptr;
};

}  // namespace kestrune::app
