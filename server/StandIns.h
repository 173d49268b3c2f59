#pragma once
// In-memory stand-ins for every service the server needs, each reporting every call it
// receives as a name and its arguments as JSON. The test host and the tests run the
// real server with them.
#include <functional>
#include <map>
#include <set>

#include "platform/SettingsStore.h"
#include "server/Neighbours.h"

namespace kestrune::standin {

using CallSink = std::function<void(const std::string& name, const Json& args)>;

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
  bool timerOn() const { return timer_; }

 private:
  CallSink sink_;
  LiveState state_;
  std::optional<std::pair<std::string, std::string>> art_;
  bool timer_ = false;
};

class Permissions : public PermissionsService {
 public:
  explicit Permissions(CallSink sink) : sink_(std::move(sink)) {}
  std::vector<std::string> needed(const Layout& deck) const override;
  PermState state(const std::string& row) const override;
  Json permRows(const std::vector<std::string>& rows) const override;
  std::map<std::string, PermState> states;

 private:
  CallSink sink_;
};

class Macros : public MacroRunnerService {
 public:
  explicit Macros(CallSink sink) : sink_(std::move(sink)) {}
  bool run(const std::string& keyId, const Json& steps) override;

 private:
  CallSink sink_;
};

class Actions : public ActionService {
 public:
  explicit Actions(CallSink sink) : sink_(std::move(sink)) {}
  void runAction(const Json& action) override;
  std::optional<std::string> runSystemAction(const std::string& value) override;

 private:
  CallSink sink_;
};

class Clipboard : public ClipboardService {
 public:
  Clipboard(CallSink sink, platform::SettingsStore& settings) : sink_(std::move(sink)), settings_(settings) {}
  void poll(bool recording) override;
  std::optional<bool> consent() const override;
  bool askConsent() override;

 private:
  CallSink sink_;
  platform::SettingsStore& settings_;
};

class Quotes : public QuoteService {
 public:
  explicit Quotes(CallSink sink) : sink_(std::move(sink)) {}
  void refresh(double now) override;
  std::optional<StoredQuote> storedQuote() const override { return stored; }
  std::optional<StoredQuote> stored;

 private:
  CallSink sink_;
};

class MemoryTokenStore : public PairedTokenStore {
 public:
  explicit MemoryTokenStore(CallSink sink) : sink_(std::move(sink)) {}
  bool save(const std::string& deviceId, const std::string& name, const std::string& token) override;
  std::optional<std::string> read(const std::string& deviceId) override;
  bool hasAny() override;
  bool forgetAll() override;
  // When set, the store refuses to save or to forget, as a locked secret store would.
  bool refuseSave = false;
  bool refuseForget = false;

 private:
  CallSink sink_;
  std::map<std::string, std::string> tokens_;
};

class Advertiser : public ServiceAdvertiser {
 public:
  explicit Advertiser(CallSink sink) : sink_(std::move(sink)) {}
  void advertise(std::uint16_t port) override;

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

 private:
  CallSink sink_;
};

// Pointers to the stand-ins inside a Neighbours set, for driving them.
struct StandInHandles {
  Live* live = nullptr;
  Permissions* permissions = nullptr;
  Quotes* quotes = nullptr;
  MemoryTokenStore* tokens = nullptr;
};

// A full set of stand-ins reporting to sink.
Neighbours makeStandIns(const CallSink& sink, platform::SettingsStore& settings, StandInHandles* handles = nullptr);

}  // namespace kestrune::standin
