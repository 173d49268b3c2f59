#pragma once
// The pairing flow: the pairing window and its code, the hello that pairs with a code or
// comes back with a token, and forgetting every paired iPad, including the refusal
// of tokens that a failed forget left in the secret store. The shell is told what
// happened to the window; it decides how to show it. Main thread: the secret store is
// reached through the paired keyring, whose answers come back here, so no hello and no
// keyring prompt holds up the main thread.
#include <QPointer>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/Message.h"
#include "platform/Clock.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "server/Connection.h"
#include "server/PairedKeyring.h"
#include "server/PairedStore.h"
#include "server/PairingCodes.h"
#include "server/ShellService.h"

namespace kestrune {

class PairingFlow {
 public:
  // Settings key of a "forget all paired iPads" that the secret store refused.
  static constexpr const char* kForgetPendingKey = "pairedForgetPending";

  PairingFlow(platform::SecretStore& secrets, platform::SettingsStore& settings, ShellService& shell,
              platform::Clock& clock);

  // Opens a fresh pairing window, replacing any open one. False when no code could be
  // made (the secure random source failed); no window is open then.
  bool open();
  // The user closed the window.
  void closed();
  const std::optional<PairWindow>& window() const { return window_; }

  // Answers a hello. True when the connection is to be authorized now; otherwise it was
  // answered and closed, the hello is ignored, or the answer waits for the secret store
  // (a pairing being saved, the paired list being loaded) and `authorized` is called
  // with the connection when it is let in.
  bool hello(Connection& connection, const Message& message);
  std::function<void(Connection&, const std::string& deviceId)> authorized;

  // Forgets every paired iPad: none of their tokens gets in from now on. When the secret
  // store refuses, their tokens stay refused until forgetting succeeds (also after a
  // restart), and the user is told.
  void forgetAll();
  // Calls `known` with whether an iPad is paired once the paired list is loaded (false
  // when the store cannot answer).
  void whenPairedKnown(std::function<void(bool paired)> known);

 private:
  bool tokenAccepted(const std::string& deviceId, const std::string& token);
  void pairingSaved(QPointer<Connection> connection, const std::string& deviceId, const std::string& name,
                    const Token& token, PairedKeyring::Saved saved);
  void waitForStore(Connection& connection, const std::string& deviceId, const std::string& token);
  void answerWaiting(QPointer<Connection> connection, const std::string& deviceId, const std::string& token);
  void retryForget();
  void saveForgetPending();

  // Connections whose hello with a token waits for the secret store: the paired list is
  // not loaded yet, or their iPad's token could not be read so far.
  std::vector<QPointer<Connection>> waiting_;
  bool saving_ = false;             // a pairing is being stored: other codes wait their turn
  QPointer<Connection> savingFor_;  // the connection whose pairing is being stored
  bool retryingForget_ = false;     // a repeated "forget all" is with the store
  PairedKeyring paired_;
  platform::SettingsStore& settings_;
  ShellService& shell_;
  platform::Clock& clock_;
  std::optional<PairWindow> window_;
  bool shown_ = false;  // the shell shows a window it was told of and the user did not close
  // After "forget all" failed in the secret store, tokens saved before it stay refused,
  // also after a restart (kept in the settings until forgetting succeeds).
  bool forgetPending_ = false;
  std::set<std::string> pairedSinceForget_;
};

}  // namespace kestrune
