#pragma once
#include <memory>

#include "platform/SecretStore.h"

namespace kestrune::platform {

// The desktop keyring through the Secret Service (libsecret). Items go to the default
// collection, with the attributes `service` and `account`; the keyring may ask the
// user to unlock it. Failures are logged in one line (never with a secret) and
// reported to the caller. Every call can be cancelled (`stop`).
class LibsecretStore : public SecretStore {
 public:
  LibsecretStore();
  ~LibsecretStore() override;
  LibsecretStore(const LibsecretStore&) = delete;
  LibsecretStore& operator=(const LibsecretStore&) = delete;

  bool save(const std::string& service, const std::string& account, const std::string& label,
            const SecretBytes& secret) override;
  std::optional<SecretBytes> find(const std::string& service, const std::string& account) override;
  bool remove(const std::string& service, const std::string& account) override;
  std::optional<std::vector<SecretItem>> list(const std::string& service) override;
  bool removeAll(const std::string& service) override;
  void stop() override;

 private:
  // The cancellable every call is made with: once cancelled, it stays so.
  struct Cancel;
  std::unique_ptr<Cancel> cancel_;
};

}  // namespace kestrune::platform
