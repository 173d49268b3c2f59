#include "server/PairedKeyring.h"

#include "platform/Logging.h"
#include "platform/MainThread.h"
#include "server/PairingCodes.h"

namespace kestrune {

PairedKeyring::PairedKeyring(platform::SecretStore& secrets) : secrets_(secrets) {}

PairedKeyring::~PairedKeyring() {
  *alive_ = false;
  // Quitting does not wait for the user to answer the keyring's prompt.
  secrets_.stop();
}

template <typename Result>
void PairedKeyring::ask(std::function<Result(platform::SecretStore&)> call, std::function<void(Result)> answer) {
  std::weak_ptr<bool> alive = alive_;
  queue_.async([&store = secrets_, call = std::move(call), answer = std::move(answer), alive]() mutable {
    auto result = std::make_shared<Result>(call(store));
    platform::postToMain([answer = std::move(answer), result, alive] {
      if (auto a = alive.lock(); a && *a) answer(std::move(*result));
    });
  });
}

void PairedKeyring::load(std::function<void()> known) {
  if (tokens_) {
    if (known) known();
    return;
  }
  if (known) whenKnown_.push_back(std::move(known));
  if (loading_) return;
  loading_ = true;
  ask<std::optional<Listed>>(
      [](platform::SecretStore& store) -> std::optional<Listed> {
        auto items = store.list(kPairedService);
        if (!items) return std::nullopt;
        Listed listed;
        for (const auto& item : *items) {
          auto token = store.find(kPairedService, item.account);
          // A keyring that stays locked (its prompt dismissed, or none can be shown) lists
          // its items but gives no secret: the iPad is still paired, its token is read
          // again when it comes back.
          if (!token)
            listed.unread.insert(item.account);
          else if (token->size() == kTokenLength)
            listed.tokens[item.account] = std::move(*token);
          // A damaged item lets nobody in under its name.
        }
        return listed;
      },
      [this, forgets = forgets_](std::optional<Listed> listed) { takeLoaded(std::move(listed), forgets); });
}

void PairedKeyring::takeLoaded(std::optional<Listed> listed, unsigned forgets) {
  loading_ = false;
  // Read before a "forget all" that has been asked for since: none of it counts.
  if (listed && forgets != forgets_) listed = Listed{};
  if (listed && admits) {
    std::erase_if(listed->tokens, [&](const auto& entry) { return !admits(entry.first); });
    std::erase_if(listed->unread, [&](const auto& deviceId) { return !admits(deviceId); });
  }
  if (listed) {
    tokens_ = std::move(listed->tokens);
    unread_ = std::move(listed->unread);
    tellIfLocked();
  } else {
    tokens_.reset();
    unread_.clear();
  }
  auto known = std::move(whenKnown_);
  whenKnown_.clear();
  for (auto& done : known) done();
}

void PairedKeyring::reread(const std::string& deviceId, std::function<void()> done) {
  if (!tokens_) {
    load(std::move(done));
    return;
  }
  if (!unread_.count(deviceId)) {
    if (done) done();
    return;
  }
  auto& waiting = rereading_[deviceId];
  waiting.push_back(std::move(done));
  if (waiting.size() > 1) return;
  ask<std::optional<Token>>([deviceId](platform::SecretStore& store) { return store.find(kPairedService, deviceId); },
                            [this, deviceId, forgets = forgets_](std::optional<Token> token) {
                              if (token && forgets == forgets_ && tokens_ && unread_.erase(deviceId)) {
                                if (token->size() == kTokenLength) (*tokens_)[deviceId] = std::move(*token);
                              }
                              auto waiting = std::move(rereading_[deviceId]);
                              rereading_.erase(deviceId);
                              for (auto& answered : waiting)
                                if (answered) answered();
                            });
}

void PairedKeyring::tellIfLocked() {
  if (unread_.empty() || toldLocked_) return;
  toldLocked_ = true;
  logWarning(lcPairing(), "the keyring is locked: the paired iPads cannot connect until it is unlocked");
}

bool PairedKeyring::tokenMatches(const std::string& deviceId, std::string_view presented) const {
  if (!tokens_) return false;
  auto decoded = decodeToken(presented);
  if (!decoded) return false;
  auto it = tokens_->find(deviceId);
  if (it == tokens_->end()) return false;
  return constantTimeEqual(*decoded, it->second);
}

void PairedKeyring::save(const std::string& deviceId, const std::string& name, const Token& token,
                         std::function<void(Saved)> done) {
  ask<bool>([deviceId, name,
             token](platform::SecretStore& store) { return store.save(kPairedService, deviceId, name, token); },
            [this, deviceId, token, forgets = forgets_, done = std::move(done)](bool stored) {
              // The deletion ran after this save on the worker: the item is gone (or kept
              // out while the store refuses to delete it), and so is the pairing.
              Saved saved = forgets != forgets_ ? Saved::forgotten : stored ? Saved::stored : Saved::failed;
              if (saved == Saved::stored && tokens_) {
                (*tokens_)[deviceId] = token;
                unread_.erase(deviceId);
              }
              if (done) done(saved);
            });
}

void PairedKeyring::forgetAll(std::function<void(bool)> done) {
  // From this moment no old token gets in, whatever the store answers, nor one that a
  // call asked for before now still brings back.
  ++forgets_;
  if (tokens_) tokens_->clear();
  unread_.clear();
  ask<bool>([](platform::SecretStore& store) { return store.removeAll(kPairedService); },
            [done = std::move(done)](bool forgotten) {
              if (done) done(forgotten);
            });
}

}  // namespace kestrune
