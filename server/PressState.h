#pragma once
// The server's side of presses, sets, layout edits and templates: the handler groups
// (friends of Server).
#include <optional>

#include "model/IPadEdits.h"
#include "model/Message.h"
#include "server/ShortcutPress.h"

namespace kestrune {

class Server;
class Connection;

struct PressHandlers {
  // A "press" or "set" whose module was found (display switches also while locked).
  static void handle(Server& s, Connection& c, const Message& m, const Module& module);
};

struct LayoutHandlers {
  static void layout(Server& s, Connection& c, const Message& m);
  static void applyTemplate(Server& s, Connection& c, const Message& m);
  static void saveTemplate(Server& s, Connection& c, const Message& m);
  static void deleteTemplate(Server& s, const Message& m);
  static bool deckCurrent(const Server& s, const Message& m);
};

}  // namespace kestrune
