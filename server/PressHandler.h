#pragma once
// Presses and sets from the iPad: a key runs its action, a widget does its own work on
// the computer, a display switch gets its notice. Most are followed by a fresh live
// snapshot a moment later.
#include "model/Deck.h"
#include "model/Message.h"
#include "server/Connection.h"
#include "server/ServerContext.h"

namespace kestrune {

class PressHandler {
 public:
  explicit PressHandler(ServerContext& server) : s_(server) {}
  // A "press" or "set" whose module was found (display switches also while locked).
  void handle(Connection& connection, const Message& message, const Module& module);

 private:
  ServerContext& s_;
};

}  // namespace kestrune
