#pragma once
// The pairing flow: the pairing window and its code, the hello that pairs with a code or
// comes back with a token, and forgetting every paired iPad, including the refusal
// of tokens that a failed forget left in the secret store. The shell is told what
// happened to the window; it decides how to show it. Main thread.
#include <optional>
#include <set>
#include <string>

#include "model/Message.h"
#include "platform/Clock.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "server/Connection.h"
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

  // Answers a hello. True when the connection is to be authorized; otherwise it was
  // answered and closed, or the hello is ignored.
  bool hello(Connection& connection, const Message& message);

  // Forgets every paired iPad. False when the secret store refused: their tokens stay
  // refused until forgetting succeeds (also after a restart), and the user is told.
  bool forgetAll();
  bool hasPairedIPad() { return paired_.hasPairedIPad(); }

 private:
  bool tokenAccepted(const std::string& deviceId, const std::string& token);
  void saveForgetPending();

  PairedStore paired_;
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
