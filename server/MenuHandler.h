#pragma once
// The "apps" and "menu" requests: installed and running applications and another
// application's menu commands, each remembered as offered once sent.
#include <optional>
#include <string>

#include "server/Connection.h"
#include "server/ServerContext.h"

namespace kestrune {

class MenuHandler {
 public:
  explicit MenuHandler(ServerContext& server) : s_(server) {}
  void apps(Connection& connection);
  void menu(Connection& connection, const std::optional<std::string>& name);

 private:
  ServerContext& s_;
};

// True while the program may read other applications.
bool accessibilityTrusted(const PermissionsService& permissions);

}  // namespace kestrune
