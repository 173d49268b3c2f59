#pragma once
// The iPads that watch the list of permissions the deck needs, and what the shell is
// told about it: when the first watcher comes and the last one goes, and which rows the
// deck needs after each reload. Main thread.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/Deck.h"
#include "server/Connection.h"
#include "server/Neighbours.h"

namespace kestrune {

class PermissionWatch {
 public:
  PermissionWatch(PermissionsService& permissions, ShellService& shell);

  // The rows the deck needs, in order.
  std::vector<std::string> needed(const Layout& deck) const;
  // How many of them are not granted.
  int toAllow(const Layout& deck) const;

  // Sends the list to one connection, or to every watcher.
  void send(const Layout& deck, Connection* only = nullptr);
  void watch(Connection& connection, const Layout& deck);
  void stop(Connection& connection);
  // After a reload: tells the shell the rows, and a newly needed row never asked when
  // this was not the first reload; then sends the watchers the list.
  void deckLoaded(const Layout& deck, bool firstLoad);

 private:
  PermissionsService& permissions_;
  ShellService& shell_;
  std::vector<Connection*> watchers_;
  std::set<std::string> lastNeeded_;
};

}  // namespace kestrune
