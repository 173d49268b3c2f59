#pragma once
// The paired iPads as the server checks them: the secret store is asked on a worker
// thread of its own (a keyring may block for as long as the user takes to answer its
// prompt, and each question is a D-Bus round trip), and every answer comes back on the
// main thread. The tokens are loaded once and kept in memory, so a returning iPad's
// token is compared in constant time without asking the store; saving and forgetting
// change the memory as they change the store. An item that is listed but whose token
// cannot be read (a locked keyring) is read again when its iPad comes back, so unlocking
// the keyring lets it in without a restart. Main thread, except the worker's own jobs.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "actions/SerialQueue.h"
#include "platform/SecretStore.h"
#include "server/PairedStore.h"

namespace kestrune {

class PairedKeyring {
 public:
  // The store outlives the keyring; when the keyring goes it stops the store (a prompt
  // under way ends as a failed call), waits for the store call that runs, and drops the
  // ones not started. What was not stored then is paired again next time.
  explicit PairedKeyring(platform::SecretStore& secrets);
  ~PairedKeyring();
  PairedKeyring(const PairedKeyring&) = delete;
  PairedKeyring& operator=(const PairedKeyring&) = delete;

  // Which stored device may be let in when the list is loaded (a failed "forget all"
  // keeps older items out); all of them when none is set.
  std::function<bool(const std::string& deviceId)> admits;

  // Loads the paired list unless it is loaded or being loaded; `known` is called on the
  // main thread once it is loaded or the store failed (then it is asked again next time).
  void load(std::function<void()> known = nullptr);
  bool loaded() const { return tokens_.has_value(); }
  // Whether the device's item was listed but its token could not be read (the keyring
  // is locked): its hello is not refused before `reread` asked again.
  bool unread(const std::string& deviceId) const { return unread_.count(deviceId) > 0; }
  // Reads the token of an unread item again (the whole list when it is not loaded);
  // `done` is called on the main thread once the store answered, or at once when the
  // item is not unread.
  void reread(const std::string& deviceId, std::function<void()> done);

  // True when at least one iPad is paired, also when its token cannot be read now; false
  // too before the list is loaded.
  bool hasPairedIPad() const { return tokens_ && (!tokens_->empty() || !unread_.empty()); }
  // Whether `presented` (the iPad's Base64 text) is the device's token, compared in
  // constant time; false when the list is not loaded or the token not read.
  bool tokenMatches(const std::string& deviceId, std::string_view presented) const;

  // What became of a save. `forgotten`: every paired iPad was forgotten after the save
  // was asked for, so the pairing does not count, whatever the store answered.
  enum class Saved { stored, failed, forgotten };
  // Stores the device's item; the token counts in memory once the store took it.
  void save(const std::string& deviceId, const std::string& name, const Token& token, std::function<void(Saved)> done);
  // Deletes every paired iPad from the store; none counts in memory from now on, nor
  // any token that a store call asked for before comes back with.
  // `done` hears whether the store answered that none is left.
  void forgetAll(std::function<void(bool forgotten)> done);

 private:
  using Tokens = std::map<std::string, Token>;
  struct Listed {
    Tokens tokens;
    std::set<std::string> unread;
  };
  void takeLoaded(std::optional<Listed> listed, unsigned forgets);
  void tellIfLocked();
  // Runs the store call on the worker and its answer on the main thread, unless the
  // keyring is gone by then.
  template <typename Result>
  void ask(std::function<Result(platform::SecretStore&)> call, std::function<void(Result)> answer);

  platform::SecretStore& secrets_;
  std::optional<Tokens> tokens_;
  // Listed items whose token could not be read; only while the list is loaded.
  std::set<std::string> unread_;
  bool loading_ = false;
  std::vector<std::function<void()>> whenKnown_;
  std::map<std::string, std::vector<std::function<void()>>> rereading_;
  // How many times every iPad was forgotten: an answer to a call asked before the latest
  // time belongs to forgotten iPads (the worker ran that call before the deletion).
  unsigned forgets_ = 0;
  bool toldLocked_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Last: it goes first, so no store call runs once the rest is gone.
  actions::SerialQueue queue_{"kestrune.secrets"};
};

}  // namespace kestrune
