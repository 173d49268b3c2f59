#pragma once
// What the request handlers reach of the server that coordinates them: the loaded deck,
// the authorized iPads, the services and what was offered. The server implements it;
// each handler gets it as a reference and never the server itself.
#include <QObject>

#include <filesystem>
#include <string>

#include "deck/LoadedDeck.h"
#include "platform/SettingsStore.h"
#include "platform/Workspace.h"
#include "server/Connection.h"
#include "server/Deps.h"
#include "server/MenuOffers.h"
#include "server/Neighbours.h"

namespace kestrune {

class ServerContext {
 public:
  virtual ~ServerContext() = default;

  // Lives as long as the server: work that comes back later checks it is still there.
  virtual QObject& guard() = 0;
  virtual Neighbours& services() = 0;
  virtual platform::SettingsStore& settings() = 0;
  virtual platform::Workspace& workspace() = 0;
  virtual MenuOffers& offers() = 0;
  virtual double now() const = 0;

  // The deck in force, and its owner: changes of the deck go through the owner, whose
  // reload syncs every iPad.
  virtual const Layout& deck() const = 0;
  virtual LoadedDeck& loadedDeck() = 0;
  virtual const std::filesystem::path& appFolder() const = 0;

  // The authorized iPads.
  virtual bool hasClients() const = 0;
  virtual void broadcast(const Message& message) = 0;
  virtual void sendTemplatesToAll() = 0;
  // The name a macro's notices use, by its key id.
  virtual void nameMacro(const std::string& keyId, const std::string& name) = 0;
};

}  // namespace kestrune
