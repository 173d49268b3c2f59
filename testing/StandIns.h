#pragma once
// In-memory stand-ins for every service the server needs, each reporting every call it
// receives as a name and its arguments as JSON. The test host and the tests run the
// real server with them.
#include <functional>
#include <map>
#include <mutex>

#include "platform/SettingsStore.h"
#include "server/Neighbours.h"
#include "server/PanelShell.h"
#include "testing/CallSink.h"
#include "testing/MemorySecretStore.h"

namespace kestrune::standin {

// The secret store in memory; `refuse` makes it fail every write, as a locked keyring
// would. Secrets are never reported.
class Secrets : public platform::SecretStore {
 public:
  explicit Secrets(CallSink sink) : sink_(std::move(sink)) {}
  bool save(const std::string& service, const std::string& account, const std::string& label,
            const platform::SecretBytes& secret) override;
  std::optional<platform::SecretBytes> find(const std::string& service, const std::string& account) override;
  bool remove(const std::string& service, const std::string& account) override;
  std::optional<std::vector<platform::SecretItem>> list(const std::string& service) override;
  bool removeAll(const std::string& service) override;
  void setRefuse(bool refuse) { store_.failWrites = refuse; }

 private:
  CallSink sink_;
  platform::MemorySecretStore store_;
};

class Advertiser : public platform::ServiceAdvertiser {
 public:
  explicit Advertiser(CallSink sink) : sink_(std::move(sink)) {}
  void start(const std::string& name, std::uint16_t port) override;
  void stop() override;

 private:
  CallSink sink_;
};

// The program's shell with each window reported instead of shown; the decisions about
// the windows are the program's own.
class Shell : public PanelShell {
 public:
  explicit Shell(CallSink sink) : sink_(std::move(sink)) {}
  void showAlert(const std::string& text) override;
  bool ask(const std::string& message, const std::string& info, const std::string& firstButton,
           const std::string& secondButton) override;
  void showMessage(const std::string& message, const std::string& info, bool warning) override;
  bool answerFirst = false;  // the answer every question gets
  // Closes the open pairing window as the user would.
  void closePairingPanel() { closePairing(); }
  // Presses "Allow" on a row of the permissions panel; false when no panel was made.
  // Reports "PermsPanel.answered [ROW]" once the request is done.
  bool allow(const std::string& row);

 protected:
  std::unique_ptr<PairingPanelView> makePairingPanel(const PairWindow& window, std::function<void()> onClose,
                                                     std::function<void()> onRenew) override;
  std::unique_ptr<PermsPanelView> makePermsPanel(
      std::function<void(const std::string&, std::function<void()>)> ask) override;

 private:
  CallSink sink_;
  std::function<void(const std::string&, std::function<void()>)> ask_;
};

// Pointers to the stand-ins inside a Neighbours set, for driving them.
struct StandInHandles {
  Secrets* secrets = nullptr;
  Shell* shell = nullptr;
};

// A full set of stand-ins reporting to sink. The desktop services (live state, actions,
// macros, menus, presses, permissions, clipboard, quotes, agent usage, reminders) are
// the real ones over fakes: testing/FakeDesktop.h adds them.
Neighbours makeStandIns(const CallSink& sink, platform::SettingsStore& settings, StandInHandles* handles = nullptr);

}  // namespace kestrune::standin
