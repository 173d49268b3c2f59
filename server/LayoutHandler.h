#pragma once
// Deck changes from the iPad: its edited layout, applying a template, saving the deck as
// a template and deleting one. Each refusal is one answer to the requester; a change on
// disk is followed by a reload, which syncs every iPad.
#include "model/Message.h"
#include "server/Connection.h"
#include "server/ServerContext.h"

namespace kestrune {

class LayoutHandler {
 public:
  explicit LayoutHandler(ServerContext& server) : s_(server) {}
  void layout(Connection& connection, const Message& message);
  void applyTemplate(Connection& connection, const Message& message);
  void saveTemplate(Connection& connection, const Message& message);
  void deleteTemplate(const Message& message);

 private:
  bool locked() const;
  ServerContext& s_;
};

}  // namespace kestrune
