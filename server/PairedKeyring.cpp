#include "server/PairedKeyring.h"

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
  ask<std::optional<Tokens>>(
      [](platform::SecretStore& store) -> std::optional<Tokens> {
        auto items = store.list(kPairedService);
        if (!items) return std::nullopt;
        Tokens tokens;
        for (const auto& item : *items) {
          // An item that cannot be read now lets nobody in under its name.
          if (auto token = store.find(kPairedService, item.account); token && token->size() == kTokenLength)
            tokens[item.account] = std::move(*token);
        }
        return tokens;
      },
      [this](std::optional<Tokens> tokens) { takeLoaded(std::move(tokens)); });
}

void PairedKeyring::takeLoaded(std::optional<Tokens> tokens) {
  loading_ = false;
  if (tokens && admits) std::erase_if(*tokens, [&](const auto& entry) { return !admits(entry.first); });
  tokens_ = std::move(tokens);
  auto known = std::move(whenKnown_);
  whenKnown_.clear();
  for (auto& done : known) done();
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
                         std::function<void(bool)> done) {
  ask<bool>([deviceId, name,
             token](platform::SecretStore& store) { return store.save(kPairedService, deviceId, name, token); },
            [this, deviceId, token, done = std::move(done)](bool stored) {
              if (stored && tokens_) (*tokens_)[deviceId] = token;
              if (done) done(stored);
            });
}

void PairedKeyring::forgetAll(std::function<void(bool)> done) {
  // From this moment no old token gets in, whatever the store answers.
  if (tokens_) tokens_->clear();
  ask<bool>([](platform::SecretStore& store) { return store.removeAll(kPairedService); },
            [done = std::move(done)](bool forgotten) {
              if (done) done(forgotten);
            });
}

}  // namespace kestrune
