#pragma once
// The Settings window: the iPads pane (pair an iPad, forget the paired ones, the deck's
// own settings). Every control only asks the server and shows the stored state again.
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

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
  void showWindow();

 private:
  void buttonRow(const QString& title, const QString& note, std::function<void()> action);
  void run(std::function<void()> body);
  SettingsActions actions_;
  QVBoxLayout* stack_;
};

}  // namespace kestrune::app
