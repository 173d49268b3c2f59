#pragma once
#include "platform/SecretStore.h"

namespace kestrune::platform {

// The desktop keyring through the Secret Service (libsecret). Items go to the default
// collection, with the attributes `service` and `account`; the keyring may ask the
// user to unlock it. Failures are logged in one line (never with a secret) and
// reported to the caller.
class LibsecretStore : public SecretStore {
 public:
  bool save(const std::string& service, const std::string& account, const std::string& label,
            const SecretBytes& secret) override;
  std::optional<SecretBytes> find(const std::string& service, const std::string& account) override;
  bool remove(const std::string& service, const std::string& account) override;
  std::optional<std::vector<SecretItem>> list(const std::string& service) override;
  bool removeAll(const std::string& service) override;
};

}  // namespace kestrune::platform
