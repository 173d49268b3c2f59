#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "platform/SecretStore.h"

namespace kestrune::platform {

// Secrets kept in memory, for tests and the self-check. `failWrites` and
// `failReads` make the store refuse, like a locked or missing keyring;
// `keepOnDelete` makes deletes report success while the items stay (a store that
// silently ignores a delete); `locked` lists the items but gives none of their secrets,
// without an error, as a keyring does whose unlock prompt was dismissed.
class MemorySecretStore : public SecretStore {
 public:
  bool save(const std::string& service, const std::string& account, const std::string& label,
            const SecretBytes& secret) override;
  std::optional<SecretBytes> find(const std::string& service, const std::string& account) override;
  bool remove(const std::string& service, const std::string& account) override;
  std::optional<std::vector<SecretItem>> list(const std::string& service) override;
  bool removeAll(const std::string& service) override;

  // Set from any thread: the store may be used on a worker.
  std::atomic<bool> failWrites = false;
  std::atomic<bool> failReads = false;
  std::atomic<bool> keepOnDelete = false;
  std::atomic<bool> locked = false;

 private:
  struct Stored {
    std::string label;
    SecretBytes secret;
  };
  using Key = std::pair<std::string, std::string>;  // service, account

  std::mutex mutex_;
  std::map<Key, Stored> items_;
};

}  // namespace kestrune::platform
