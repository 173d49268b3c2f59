#pragma once
// Menus of other applications through AT-SPI, spoken over D-Bus directly: the
// accessibility bus (its address from org.a11y.Bus on the session bus), the registry's
// list of applications, each application's menu bar, its items' names, children and
// key bindings, and their first action to press them. Every call waits at most a
// second for the other application.
#include <memory>
#include <optional>
#include <string>

#include "platform/MenuReader.h"

namespace kestrune::platform {

// The connection to the accessibility bus and the calls made over it; shared by the
// reader and the menu elements it hands out, which may outlive it.
struct AtspiConnection;

class AtspiMenuReader : public MenuReader {
 public:
  // busAddress: the accessibility bus; by default $AT_SPI_BUS_ADDRESS, else the address
  // that org.a11y.Bus on the session bus gives. The bus is looked up again on the next
  // call while it cannot be reached. Needs a QCoreApplication.
  explicit AtspiMenuReader(std::optional<std::string> busAddress = std::nullopt);
  ~AtspiMenuReader() override;
  AtspiMenuReader(const AtspiMenuReader&) = delete;
  AtspiMenuReader& operator=(const AtspiMenuReader&) = delete;

  bool available() const override;
  // The first menu bar of the application's windows, the active window's first.
  MenuElementPtr menuBar(const RunningApp& app) override;
  // True when one of the application's windows is visible.
  bool hasWindows(const RunningApp& app) override;

 private:
  std::shared_ptr<AtspiConnection> d;
};

}  // namespace kestrune::platform
