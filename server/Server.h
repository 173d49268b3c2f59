#pragma once
// The one network service: it accepts iPad connections, pairs and authorizes them, and
// keeps every authorized iPad in sync with the loaded deck (whose owner it follows) and
// the live state. It coordinates: the connection layer, the pairing flow, the permission
// watch and the request handlers are types of their own, and the shell decides about
// windows. Everything runs on the main thread.
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "deck/LoadedDeck.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "platform/Subscribers.h"
#include "platform/Workspace.h"
#include "server/ConnectionPool.h"
#include "server/ConsentHandler.h"
#include "server/LayoutHandler.h"
#include "server/MenuHandler.h"
#include "server/Neighbours.h"
#include "server/PairingFlow.h"
#include "server/PermissionWatch.h"
#include "server/PressHandler.h"
#include "server/ServerContext.h"
#include "server/ShortcutsList.h"

namespace kestrune {

class Server : public QObject, private ServerContext {
  Q_OBJECT

 public:
  static constexpr const char* kForgetPendingKey = PairingFlow::kForgetPendingKey;

  // The deck's folder is the application folder (templates live there too); the deck
  // must outlive the server. Every reload of the deck syncs the iPads; a deck loaded
  // before the server was made is taken as its first.
  Server(Neighbours neighbours, LoadedDeck& deck, platform::SettingsStore& settings, platform::Workspace& workspace,
         platform::Clock& clock = platform::SystemClock::shared(), QObject* parent = nullptr);
  ~Server() override;

  // Brings up the listener (the system chooses the port when port is 0), the
  // advertisement, the subscriptions to the services and the timers. Gives the error
  // text when the listener cannot be made; nothing else is started then.
  std::optional<std::string> start(const QHostAddress& address = QHostAddress::Any, std::uint16_t port = 0);
  std::uint16_t port() const { return pool_.port(); }

  // Pairing and permissions.
  void startPairing();
  int permsToAllow() const { return perms_.toAllow(loaded_.deck()); }
  // Forgets every paired iPad and cuts off the connected ones, whatever the store says.
  void forgetPairedIPads();
  // Opens the pairing window once the paired list is known, when no iPad is paired (or
  // the secret store cannot tell).
  void startPairingUnlessPaired();

  // Sends to every authorized iPad.
  void broadcast(const Message& message) override { pool_.broadcast(message); }
  // Reads the clipboard now (it is also read when it announces a change, or else every
  // second while an iPad is connected).
  void clipTick();
  // Whether the clipboard is being polled.
  bool pollsClipboard() const { return clipTimer_.isActive(); }

  // Consents and offers, from the deck settings.
  void connectClaudeCode() { consents_.connectClaudeCode(); }
  void toggleClipboardHistory() { consents_.toggleClipboardHistory(); }
  void toggleQuote() { consents_.toggleQuote(); }
  void toggleClaudeUsage() { consents_.toggleClaudeUsage(); }
  // Empties the clipboard history (its ids are not reused); the iPads get the empty list.
  void clearClipboardHistory() {
    n_.clipboard->clearHistory();
    n_.clipboard->updated.notify();
  }

  // Read access for the shell, the editor and the test host.
  const std::optional<PairWindow>& pairWindow() const { return pairing_.window(); }
  std::size_t clientCount() const { return pool_.clients().size(); }
  std::size_t pendingCount() const { return pool_.pendingCount(); }
  // What was offered to the iPads: the layout merge and the shortcuts press take it.
  const MenuOffers& menuOffers() const { return offers_; }
  LiveService& live() { return *n_.live; }
  MacroRunnerService& macros() { return *n_.macros; }
  // Other applications' menus, for the editor's choosers.
  const std::shared_ptr<MenuService>& menuService() const { return n_.menus; }

  // Sees every request that reached the place where presses, sets, edits, templates,
  // menus and application lists are handled (the test host reports them).
  platform::Subscribers<const Message&> requested;
  // The progress of a macro, as the iPads got it.
  platform::Subscribers<const std::string&, std::int64_t, std::int64_t, const std::optional<std::string>&>
      macroProgressed;

 private:
  // ServerContext
  QObject& guard() override { return *this; }
  Neighbours& services() override { return n_; }
  platform::SettingsStore& settings() override { return settings_; }
  platform::Workspace& workspace() override { return workspace_; }
  MenuOffers& offers() override { return offers_; }
  double now() const override { return clock_.now(); }
  const Layout& deck() const override { return loaded_.deck(); }
  LoadedDeck& loadedDeck() override { return loaded_; }
  const std::filesystem::path& appFolder() const override { return loaded_.folder(); }
  bool hasClients() const override { return !pool_.clients().empty(); }
  void sendTemplatesToAll() override;
  void nameMacro(const std::string& keyId, const std::string& name) override { macroNames_[keyId] = name; }

  void authorize(Connection& connection, const std::string& deviceId);
  void connectionEnded(Connection& connection);
  void handleMessage(Connection& connection, const Message& message);
  void handleRequest(Connection& connection, const Message& message, const std::optional<Module>& module);
  void syncClient(Connection& connection);
  // Takes its own copy of the list: a failed send takes its connection out of the pool's.
  void syncClients(std::vector<Connection*> connections);
  Message templatesMessage() const;
  std::optional<Message> quoteMessage() const;
  void macroProgress(const std::string& keyId, std::int64_t step, std::int64_t total,
                     const std::optional<std::string>& error);
  void artChanged(const std::string& key, const std::string& image);
  void quoteChanged();
  void frontAppChanged();
  void didWake();
  // The deck's owner took in deck.json (taken) or failed to.
  void deckReloaded(bool taken);
  Message deckMessage() const;
  Message liveMessage(const LiveState& state) const;

  Neighbours n_;
  LoadedDeck& loaded_;
  platform::SettingsStore& settings_;
  platform::Workspace& workspace_;
  // The events this server listens to, left again when it goes.
  std::vector<platform::Subscription> listening_;
  platform::Clock& clock_;

  // A deck was taken in since this server was made.
  bool loadedOnce_ = false;
  // The live state is read from the server's start on; before, nobody reads it.
  bool liveStarted_ = false;
  std::map<std::string, std::string> macroNames_;
  MenuOffers offers_;

  ConnectionPool pool_;
  PairingFlow pairing_;
  PermissionWatch perms_;
  PressHandler presses_;
  LayoutHandler layouts_;
  MenuHandler menus_;
  ShortcutsList shortcuts_;
  ConsentHandler consents_;

  QTimer quoteTimer_;
  QTimer clipTimer_;
};

}  // namespace kestrune
