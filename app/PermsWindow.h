#pragma once
// The permissions window: the permissions the deck needs, whether each is granted, what
// it is for, and a button to ask for one or for all in a row. It never decides the rows
// and never asks by itself: the server gives the rows, `ask` does the asking.
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <map>

#include "app/PrivacySettings.h"
#include "live/Permissions.h"
#include "server/PanelShell.h"

namespace kestrune::app {

class PermsWindow : public QWidget, public PermsPanelView {
  Q_OBJECT

 public:
  using Ask = std::function<void(const std::string& row, std::function<void()> done)>;
  using StateOf = std::function<Permissions::State(const std::string& row)>;
  // The desktop's settings pages: which programs exist, and opening one.
  struct SettingsPages {
    std::function<bool(const std::string& program)> programExists;
    std::function<void(const SettingsPage& page)> open;
  };
  // Without pages given, the programs on PATH, opened as desktop helpers.
  PermsWindow(Ask ask, StateOf stateOf, SettingsPages pages = {});
  ~PermsWindow() override;

  void setRows(const std::vector<std::string>& rows) override;
  void show(const std::optional<std::string>& focus) override;
  void close() override { QWidget::close(); }
  bool isVisible() const override { return QWidget::isVisible(); }

  // The description of a row ("" for an unknown one).
  static std::string description(const std::string& row);
  // Rows not yet asked, Accessibility last (the order "Allow All" asks them).
  std::vector<std::string> askableRows() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void rebuild();
  void recheck();
  void rowTapped(std::size_t index);
  void allowAll();
  void askNext(std::shared_ptr<std::vector<std::string>> left);

  Ask ask_;
  StateOf stateOf_;
  SettingsPages pages_;
  std::vector<std::string> rows_;
  std::map<std::string, Permissions::State> states_;
  QVBoxLayout* list_;
  QPushButton* allowAll_;
  std::vector<QPushButton*> buttons_;
  QTimer timer_;
  bool chaining_ = false;
};

}  // namespace kestrune::app
