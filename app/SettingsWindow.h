#pragma once
// The Settings window: the iPads pane (pair an iPad, forget the paired ones, the way to
// the deck's own settings, which live in the editor's Settings sheet). 480 wide, as tall
// as its rows need, centred when shown. Every control only asks the server.
#include <QWidget>

#include <functional>
#include <string>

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
  explicit SettingsWindow(SettingsActions actions);
  // Lays the window out, centres it on the screen and brings it to the front.
  void showWindow();

 private:
  void run(std::function<void()> body);
  SettingsActions actions_;
};

}  // namespace kestrune::app
