#pragma once
// In-memory stand-ins for the services the server needs that have no real service yet,
// each reporting every call it receives as a name and its arguments as JSON, and the
// composition of the real services over the fake desktop. The test host and the tests
// run the real server with them.
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "platform/SettingsStore.h"
#include "server/Neighbours.h"
#include "testing/CallSink.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySecretStore.h"

namespace kestrune::standin {

using kestrune::CallSink;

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

class Macros : public MacroRunnerService {
 public:
  explicit Macros(CallSink sink) : sink_(std::move(sink)) {}
  bool run(const std::string& keyId, const std::vector<Action>& steps) override;

 private:
  CallSink sink_;
};

class Actions : public ActionService {
 public:
  explicit Actions(CallSink sink) : sink_(std::move(sink)) {}
  void runAction(const Action& action) override;
  std::optional<std::string> runSystemAction(const std::string& value) override;
  // The error text every system action gives from now on (none: they succeed).
  void setSystemError(std::optional<std::string> error);

 private:
  std::mutex mutex_;  // system actions run on a worker thread
  std::optional<std::string> systemError_;
  CallSink sink_;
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

class Shell : public ShellService {
 public:
  explicit Shell(CallSink sink) : sink_(std::move(sink)) {}
  std::unique_ptr<PairingPanelView> makePairingPanel(const PairWindow& window, std::function<void()> onClose,
                                                     std::function<void()> onRenew) override;
  std::unique_ptr<PermsPanelView> makePermsPanel(
      std::function<void(const std::string&, std::function<void()>)> ask) override;
  void showAlert(const std::string& text) override;
  bool ask(const std::string& message, const std::string& info, const std::string& firstButton,
           const std::string& secondButton) override;
  void showMessage(const std::string& message, const std::string& info, bool warning) override;
  bool answerFirst = false;  // the answer every question gets
  // Closes the latest pairing panel as the user would.
  void closePairingPanel();

 private:
  CallSink sink_;
  std::function<void()> closeLatest_;
};

// Menus of running applications, set up by hand. Reads may be slowed down per
// application, to let a later read finish first. Safe to call from any thread.
class Menus : public MenuService {
 public:
  explicit Menus(CallSink sink) : sink_(std::move(sink)) {}
  actions::MenuRead readMenus(const std::string& name) override;
  bool appHasWindows(const platform::RunningApp& app) override;

  void setMenu(const std::string& app, std::vector<MenuEntry> entries);
  void setDelay(const std::string& app, int milliseconds);
  void setWindows(const std::string& app, bool hasWindows);

 private:
  CallSink sink_;
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<MenuEntry>> menus_;
  std::map<std::string, int> delays_;
  std::set<std::string> withWindows_;  // by shown name
};

// Pointers to the stand-ins inside a Neighbours set, for driving them.
struct StandInHandles {
  Live* live = nullptr;
  Secrets* secrets = nullptr;
  Shell* shell = nullptr;
  AgentUsageService* agents = nullptr;
  Menus* menus = nullptr;
  Actions* actions = nullptr;
  class Presses* presses = nullptr;
};

// A full set: the real services over the fake desktop, stand-ins for the rest, all
// reporting to sink. The desktop and the settings outlive the set.
Neighbours makeStandIns(const CallSink& sink, platform::SettingsStore& settings, platform::FakeDesktop& desktop,
                        StandInHandles* handles = nullptr);

}  // namespace kestrune::standin
