#pragma once
// The user's secret store (the desktop keyring). One item per (service, account):
// the label is shown to the user in the keyring's own tools, the secret is raw bytes.
// Every operation reports failure instead of guessing; nothing here logs a secret.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::platform {

using SecretBytes = std::vector<std::uint8_t>;

// What `list` tells about one item: never its secret.
struct SecretItem {
  std::string account;
  std::string label;
  bool operator==(const SecretItem&) const = default;
};

// Services, accounts and labels are text: valid UTF-8 without NUL characters. A NUL
// would cut a name short in the keyring (two devices sharing one item); every store
// refuses such a name instead.
bool isStorableText(std::string_view text);

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // Adds the item, replacing any item of the same service and account (label and
  // secret together). True when it was stored.
  virtual bool save(const std::string& service, const std::string& account, const std::string& label,
                    const SecretBytes& secret) = 0;

  // The secret of the item, or nothing when there is none or the store failed.
  virtual std::optional<SecretBytes> find(const std::string& service, const std::string& account) = 0;

  // Deletes the item of that service and account. True when none is left
  // (deleting an item that was not there succeeds); false when the store failed.
  virtual bool remove(const std::string& service, const std::string& account) = 0;

  // Every item of the service, sorted by account, or nothing when the store failed.
  virtual std::optional<std::vector<SecretItem>> list(const std::string& service) = 0;

  // Deletes every item of the service, then looks again: true only when the store
  // answers that none is left.
  virtual bool removeAll(const std::string& service) = 0;

  // Ends the call under way on another thread, a keyring's password prompt included, and
  // makes every later call end at once; each answers as a failing store does. For the
  // owner of a thread that asks this store: it calls this before joining that thread, so
  // the join does not wait for the user. Any thread. A store that answers at once has
  // nothing to end.
  virtual void stop() {}
};

}  // namespace kestrune::platform
