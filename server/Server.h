#pragma once
// The one network service and owner of the loaded deck: it accepts iPad connections,
// pairs and authorizes them, keeps every authorized iPad in sync with the deck and the
// live state, and reloads the deck when asked. Everything runs on the main thread.
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "platform/Workspace.h"
#include "server/Connection.h"
#include "server/MenuOffers.h"
#include "server/Neighbours.h"
#include "server/PressState.h"

namespace kestrune {

class Server : public QObject {
  Q_OBJECT

 public:
  // Connections that have not yet authorized, kept open at once; a further one is
  // closed as soon as it is accepted. Authorized iPads are never limited.
  static constexpr std::size_t kMaxPendingConnections = 16;
  static constexpr int kHelloDeadlineMs = 10000;
  static constexpr int kLivenessIntervalMs = 3000;
  // Settings key of a "forget all paired iPads" that the secret store refused.
  static constexpr const char* kForgetPendingKey = "pairedForgetPending";

  Server(Neighbours neighbours, std::filesystem::path appFolder, platform::SettingsStore& settings,
         platform::Workspace& workspace, platform::Clock& clock = platform::SystemClock::shared(),
         QObject* parent = nullptr);
  ~Server() override;

  // Brings up the listener (the system chooses the port when port is 0), the
  // advertisement, the callbacks of the services and the timers. Gives the error text
  // when the listener cannot be made; nothing else is started then.
  std::optional<std::string> start(const QHostAddress& address = QHostAddress::Any, std::uint16_t port = 0);
  std::uint16_t port() const;

  // Makes the loaded deck match deck.json and syncs every client.
  void reload();

  // Pairing and permissions.
  void startPairing();
  void pairingPanelClosed();
  PermsPanelView& permsPanel();
  int permsToAllow();
  void sendPerms(Connection* only = nullptr);
  void watchPerms(Connection& connection);
  void stopPermsWatch(Connection& connection);
  // Forgets every paired iPad and cuts off the connected ones, whatever the store says.
  void forgetPairedIPads();
  bool hasPairedIPad();

  // Broadcasts.
  void broadcast(const Message& message);
  void syncClient(Connection& connection);
  void liveChanged(const LiveState& state);
  void macroProgress(const std::string& keyId, std::int64_t step, std::int64_t total,
                     const std::optional<std::string>& error);
  void artChanged(const std::string& key, const std::string& image);
  void quoteChanged();
  void quoteTick();
  void clipTick();
  void didWake();

  // Menus, shortcuts and installed applications.
  void frontAppChanged();
  void sendShortcuts();
  void checkFinderDesktop();
  // What was offered to the iPads: the layout merge and the shortcuts press take it.
  const MenuOffers& menuOffers() const { return offers_; }
  platform::Workspace& workspace() { return workspace_; }

  // Consents and offers, from the deck settings.
  void connectClaudeCode();
  void toggleClipboardHistory();
  void toggleQuote();
  void toggleClaudeUsage();
  void sendClipboard();

  // Read access for the shell and the editor.
  const Layout& deck() const { return deck_; }
  std::int64_t rev() const { return rev_; }
  const std::optional<std::string>& deckError() const { return deckError_; }
  const std::optional<std::string>& loadedData() const { return loadedData_; }
  const std::optional<PairWindow>& pairWindow() const { return pairWindow_; }
  std::size_t clientCount() const { return clients_.size(); }
  LiveService& live() { return *n_.live; }
  MacroRunnerService& macros() { return *n_.macros; }

  std::function<void()> onDeckChange;
  // Sees every request that reached the place where presses, sets, edits, templates,
  // menus and application lists are handled (the test host reports them).
  std::function<void(const Message&)> onRequest;
  std::function<void(const std::string&, std::int64_t, std::int64_t, const std::optional<std::string>&)> onMacro;
  std::map<std::string, std::string> macroNames;
  bool permsByUser = false;

 private:
  friend struct PressHandlers;
  friend struct LayoutHandlers;
  void accept();
  void authorize(Connection& connection);
  void helloDeadline(Connection& connection);
  void livenessTick(Connection& connection);
  void connectionEnded(Connection& connection);
  void handleMessage(Connection& connection, const Message& message);
  void hello(Connection& connection, const Message& message);
  void refuse(Connection& connection);
  void handleRequest(Connection& connection, const Message& message, const std::optional<Module>& module);
  void sendQuote(Connection& connection);
  void sendTemplates(Connection& connection);
  void handleApps(Connection& connection);
  void handleMenu(Connection& connection, const std::optional<std::string>& name);
  bool accessibilityTrusted() const;
  void connectorInstalled(bool done, const std::string& commands, const std::string& errorOutput);
  void offerConnectorIfNeeded();
  Message deckMessage() const;
  Message liveMessage(const LiveState& state) const;
  std::vector<std::string> neededRows() const;
  bool tokenAccepted(const std::string& deviceId, const std::string& token);
  double now() const { return clock_.now(); }
  double monotonic() const { return clock_.monotonic(); }

  Neighbours n_;
  std::filesystem::path appFolder_;
  platform::SettingsStore& settings_;
  platform::Workspace& workspace_;
  // The workspace's events this server listens to, left again when it goes.
  std::vector<std::pair<platform::Subscribers<>*, platform::Subscribers<>::Id>> workspaceListeners_;
  platform::Clock& clock_;
  PairedStore paired_;
  DeckStore store_;

  QTcpServer listener_;
  bool listening_ = false;
  std::vector<Connection*> clients_;
  std::set<Connection*> pending_;

  Layout deck_;
  std::optional<std::string> deckError_;
  std::int64_t rev_ = 0;
  std::optional<std::string> loadedData_;
  bool loadedOnce_ = false;
  std::set<std::string> lastNeeded_;

  std::optional<PairWindow> pairWindow_;
  std::unique_ptr<PairingPanelView> pairPanel_;
  std::unique_ptr<PermsPanelView> permsPanel_;
  std::vector<Connection*> permsWatchers_;

  // After "forget all" failed in the secret store, tokens saved before it stay refused,
  // also after a restart (kept in the settings until forgetting succeeds).
  bool forgetPending_ = false;
  std::set<std::string> pairedSinceForget_;
  void saveForgetPending();

  MenuOffers offers_;

  QTimer quoteTimer_;
  QTimer clipTimer_;
};

}  // namespace kestrune
