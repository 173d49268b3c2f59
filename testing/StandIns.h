#pragma once
// In-memory stand-ins for every service the server needs, each reporting every call it
// receives as a name and its arguments as JSON. The test host and the tests run the
// real server with them.
#include <functional>
#include <map>
#include <mutex>

#include "platform/SettingsStore.h"
#include "server/Neighbours.h"
#include "testing/CallSink.h"
#include "testing/MemorySecretStore.h"

namespace kestrune::standin {

class Live : public LiveService {
 public:
  explicit Live(CallSink sink);
  const LiveState& state() const override { return state_; }
  std::optional<std::pair<std::string, std::string>> art() const override { return art_; }
  void start() override;
  void refresh() override;
  void setTimer(bool on) override;
  void setAppPages(const std::map<std::string, std::string>& pages) override;
  void setNeeds(const Layout& deck) override;
  void applyNeeds() override;
  void request(const std::string& row, std::function<void()> done) override;

  // Changes the lock state as the system's lock notifications would.
  void setLocked(bool locked);
  // Changes the snapshot as a refresh would, reporting it when it changed.
  void update(const std::function<void(LiveState&)>& change);
  bool timerOn() const { return timer_; }

 private:
  CallSink sink_;
  LiveState state_;
  std::optional<std::pair<std::string, std::string>> art_;
  bool timer_ = false;
};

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

// The shell's decisions as the program makes them, with each window reported instead
// of shown: a pairing window opens and closes with the server's reports, the
// permissions list shows while an iPad watches it and opens on a row never asked.
class Shell : public ShellService {
 public:
  explicit Shell(CallSink sink) : sink_(std::move(sink)) {}
  void pairingOpened(const PairWindow& window) override;
  void pairingSucceeded(const std::string& name) override;
  void pairingEnded() override;
  void permissionsWatched(const std::vector<std::string>& rows) override;
  void permissionsUnwatched() override;
  void permissionsNeeded(const std::vector<std::string>& rows, const std::optional<std::string>& neverAsked) override;
  void showAlert(const std::string& text) override;
  bool ask(const std::string& message, const std::string& info, const std::string& firstButton,
           const std::string& secondButton) override;
  void showMessage(const std::string& message, const std::string& info, bool warning) override;
  bool answerFirst = false;  // the answer every question gets
  // Closes the open pairing window as the user would.
  void closePairingPanel();

 private:
  void setPermsRows(const std::vector<std::string>& rows);
  void showPerms(const std::optional<std::string>& focus);
  void closePerms();

  CallSink sink_;
  bool pairingOpen_ = false;
  std::vector<std::string> permsRows_;
  bool permsVisible_ = false;
};

// Pointers to the stand-ins inside a Neighbours set, for driving them.
struct StandInHandles {
  Live* live = nullptr;
  Secrets* secrets = nullptr;
  Shell* shell = nullptr;
};

// A full set of stand-ins reporting to sink. The desktop services (actions, macros,
// menus, presses, permissions, clipboard, quotes, agent usage, reminders) are the real
// ones over fakes: testing/FakeDesktop.h adds them.
Neighbours makeStandIns(const CallSink& sink, platform::SettingsStore& settings, StandInHandles* handles = nullptr);

}  // namespace kestrune::standin
