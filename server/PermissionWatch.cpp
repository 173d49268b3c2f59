/*
 * Holds the connections that watch the permissions list and sends them a "perms" message when they
 * start watching and after each deck load. The shell is told the same rows, and lastNeeded_ keeps
 * those of the previous load so that a newly needed one can be told apart. Watchers are raw
 * pointers, so stop() has to run before a connection goes away.
 */
#include "server/PermissionWatch.h"

#include <algorithm>

namespace kestrune {

PermissionWatch::PermissionWatch(PermissionsService& permissions, ShellService& shell)
    : permissions_(permissions), shell_(shell) {}

std::vector<std::string> PermissionWatch::needed(const Layout& deck) const { return permissions_.needed(deck); }

int PermissionWatch::toAllow(const Layout& deck) const {
  int count = 0;
  for (const auto& row : needed(deck))
    if (permissions_.state(row) != Permissions::State::granted) ++count;
  return count;
}

void PermissionWatch::send(const Layout& deck, Connection* only) {
  std::vector<Connection*> targets = only ? std::vector<Connection*>{only} : watchers_;
  if (targets.empty()) return;
  Message m("perms");
  m.perms = permissions_.permRows(needed(deck));
  for (auto* c : targets) c->sendLine(m);
}

void PermissionWatch::watch(Connection& c, const Layout& deck) {
  if (std::find(watchers_.begin(), watchers_.end(), &c) == watchers_.end()) watchers_.push_back(&c);
  shell_.permissionsWatched(needed(deck));
  send(deck, &c);
}

void PermissionWatch::stop(Connection& c) {
  auto it = std::find(watchers_.begin(), watchers_.end(), &c);
  // A connection that was not watching must not set off another unwatched report.
  if (it == watchers_.end()) return;
  watchers_.erase(it);
  if (watchers_.empty()) shell_.permissionsUnwatched();
}

void PermissionWatch::deckLoaded(const Layout& deck, bool firstLoad) {
  auto rows = needed(deck);
  std::optional<std::string> neverAsked;
  if (!firstLoad)
    for (const auto& row : rows)
      if (!lastNeeded_.count(row) && permissions_.state(row) == Permissions::State::notAsked) {
        neverAsked = row;
        break;
      }
  // Replaced only after the search, which would otherwise find no new row. With a and b before and
  // a, c, d now, c and d both never asked, only c is passed on.
  lastNeeded_ = std::set<std::string>(rows.begin(), rows.end());
  shell_.permissionsNeeded(rows, neverAsked);
  send(deck);
}

}  // namespace kestrune
