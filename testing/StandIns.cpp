#include "testing/StandIns.h"

#include "services/AgentUsageFeed.h"
#include "services/ClipboardFeed.h"
#include "services/QuoteFeed.h"
#include "services/ReminderCompleter.h"
#include "services/SystemPermissions.h"
#include "testing/PressStandIn.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kestrune::standin {

namespace {
void report(const CallSink& sink, const std::string& name, Json args = Json::array()) { reportCall(sink, name, args); }
}  // namespace

Live::Live(CallSink sink) : sink_(std::move(sink)) {
  state_.agents = std::vector<kestrune::AgentUsage>{};
  state_.locked = false;
  state_.on = std::map<std::string, bool>{};
}

void Live::start() { report(sink_, "Live.start"); }
void Live::refresh() { report(sink_, "Live.refresh"); }
void Live::setTimer(bool on) {
  report(sink_, "Live.setTimer", Json::array({on}));
  timer_ = on;
}
void Live::setAppPages(const std::map<std::string, std::string>& pages) {
  report(sink_, "Live.setAppPages", Json::array({Json(pages)}));
}
void Live::setNeeds(const Layout& deck) { report(sink_, "Live.setNeeds"); }
void Live::applyNeeds() { report(sink_, "Live.applyNeeds"); }
void Live::request(const std::string& row, std::function<void()> done) {
  report(sink_, "Live.request", Json::array({row}));
  if (done) done();
}

void Live::update(const std::function<void(LiveState&)>& change) {
  LiveState next = state_;
  change(next);
  if (next == state_) return;
  state_ = std::move(next);
  if (onChange) onChange(state_);
}

void Live::setLocked(bool locked) {
  if (state_.locked == locked) return;
  state_.locked = locked;
  if (onChange) onChange(state_);
}

bool Macros::run(const std::string& keyId, const std::vector<Action>& steps) {
  report(sink_, "MacroRunner.run", Json::array({keyId, encodeAs(steps)}));
  return true;
}

void Actions::runAction(const Action& action) { report(sink_, "runAction", Json::array({action.toJson()})); }
std::optional<std::string> Actions::runSystemAction(const std::string& value) {
  std::lock_guard lock(mutex_);
  report(sink_, "runSystemAction", Json::array({value}));
  return systemError_;
}
void Actions::setSystemError(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  systemError_ = std::move(error);
}

actions::MenuRead Menus::readMenus(const std::string& name) {
  report(sink_, "Menus.readMenus", Json::array({name}));
  int delay = 0;
  actions::MenuRead read;
  {
    std::lock_guard lock(mutex_);
    if (auto it = delays_.find(name); it != delays_.end()) delay = it->second;
    if (auto it = menus_.find(name); it != menus_.end()) read.entries = it->second;
  }
  if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  return read;
}
bool Menus::appHasWindows(const platform::RunningApp& app) {
  std::lock_guard lock(mutex_);
  return app.localizedName && withWindows_.count(*app.localizedName);
}
void Menus::setMenu(const std::string& app, std::vector<MenuEntry> entries) {
  std::lock_guard lock(mutex_);
  menus_[app] = std::move(entries);
}
void Menus::setDelay(const std::string& app, int milliseconds) {
  std::lock_guard lock(mutex_);
  delays_[app] = milliseconds;
}
void Menus::setWindows(const std::string& app, bool hasWindows) {
  std::lock_guard lock(mutex_);
  if (hasWindows)
    withWindows_.insert(app);
  else
    withWindows_.erase(app);
}

bool Secrets::save(const std::string& service, const std::string& account, const std::string& label,
                   const platform::SecretBytes& secret) {
  report(sink_, "SecretStore.save", Json::array({service, account, label}));
  return store_.save(service, account, label, secret);
}
std::optional<platform::SecretBytes> Secrets::find(const std::string& service, const std::string& account) {
  report(sink_, "SecretStore.find", Json::array({service, account}));
  return store_.find(service, account);
}
bool Secrets::remove(const std::string& service, const std::string& account) {
  report(sink_, "SecretStore.remove", Json::array({service, account}));
  return store_.remove(service, account);
}
std::optional<std::vector<platform::SecretItem>> Secrets::list(const std::string& service) {
  report(sink_, "SecretStore.list", Json::array({service}));
  return store_.list(service);
}
bool Secrets::removeAll(const std::string& service) {
  report(sink_, "SecretStore.removeAll", Json::array({service}));
  return store_.removeAll(service);
}

void Advertiser::start(const std::string& name, std::uint16_t port) {
  report(sink_, "Advertiser.start", Json::array({name, port}));
}
void Advertiser::stop() { report(sink_, "Advertiser.stop"); }

namespace {

class PairingPanel : public PairingPanelView {
 public:
  PairingPanel(CallSink sink, std::function<void()> onClose) : sink_(std::move(sink)), onClose_(std::move(onClose)) {}
  ~PairingPanel() override { *alive_ = false; }
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  void show() override { report(sink_, "PairingPanel.show"); }
  void showPaired(const std::string& name) override { report(sink_, "PairingPanel.showPaired", Json::array({name})); }
  void close() override {
    report(sink_, "PairingPanel.close");
    if (auto cb = std::move(onClose_)) {
      onClose_ = nullptr;
      cb();
    }
  }

 private:
  CallSink sink_;
  std::function<void()> onClose_;
};

class PermsPanel : public PermsPanelView {
 public:
  explicit PermsPanel(CallSink sink) : sink_(std::move(sink)) {}
  void setRows(const std::vector<std::string>& rows) override {
    report(sink_, "PermsPanel.setRows", Json::array({rows}));
    if (rows == rows_) return;
    rows_ = rows;
    if (onChange) onChange();
  }
  void show(const std::optional<std::string>& focus) override {
    report(sink_, "PermsPanel.show", Json::array({focus ? Json(*focus) : Json()}));
    visible_ = true;
  }
  void close() override {
    report(sink_, "PermsPanel.close");
    if (!visible_) return;
    visible_ = false;
    if (onClose) onClose();
  }
  bool isVisible() const override { return visible_; }

 private:
  CallSink sink_;
  std::vector<std::string> rows_;
  bool visible_ = false;
};

}  // namespace

std::unique_ptr<PairingPanelView> Shell::makePairingPanel(const PairWindow& window, std::function<void()> onClose,
                                                          std::function<void()> onRenew) {
  auto panel = std::make_unique<PairingPanel>(sink_, std::move(onClose));
  std::weak_ptr<bool> alive = panel->alive_;
  PairingPanel* raw = panel.get();
  closeLatest_ = [alive, raw] {
    if (auto a = alive.lock(); a && *a) raw->close();
  };
  return panel;
}

void Shell::closePairingPanel() {
  if (closeLatest_) closeLatest_();
}

std::unique_ptr<PermsPanelView> Shell::makePermsPanel(
    std::function<void(const std::string&, std::function<void()>)> ask) {
  return std::make_unique<PermsPanel>(sink_);
}

void Shell::showAlert(const std::string& text) { report(sink_, "Shell.showAlert", Json::array({text})); }
bool Shell::ask(const std::string& message, const std::string& info, const std::string& firstButton,
                const std::string& secondButton) {
  report(sink_, "Shell.ask", Json::array({message, answerFirst ? firstButton : secondButton}));
  return answerFirst;
}
void Shell::showMessage(const std::string& message, const std::string& info, bool warning) {
  report(sink_, "Shell.showMessage", Json::array({message, info, warning}));
}

Neighbours makeStandIns(const CallSink& sink, platform::SettingsStore& settings, platform::FakeDesktop& desktop,
                        StandInHandles* handles) {
  Neighbours n;
  auto live = std::make_unique<Live>(sink);
  auto secrets = std::make_unique<Secrets>(sink);
  auto shell = std::make_unique<Shell>(sink);
  auto menus = std::make_shared<Menus>(sink);
  auto actions = std::make_unique<Actions>(sink);
  auto presses = std::make_unique<Presses>(sink);
  auto agents = std::make_unique<AgentUsageFeed>(desktop.agentPaths, settings, desktop.clock, desktop.http, *shell);
  if (handles)
    *handles = {live.get(), secrets.get(), shell.get(), agents.get(), menus.get(), actions.get(), presses.get()};
  n.permissions = std::make_unique<SystemPermissions>(
      settings, desktop.trust, desktop.calendar, desktop.location,
      [&desktop](const std::string& player) { return desktop.installedPlayers.count(player) > 0; });
  n.clipboard = std::make_unique<ClipboardFeed>(desktop.clipboard, desktop.clock, settings, *shell);
  n.quotes = std::make_unique<QuoteFeed>(desktop.http, settings, platform::SystemClock::shared());
  n.reminders = std::make_unique<ReminderCompleter>(desktop.calendar);
  n.agents = std::move(agents);
  n.live = std::move(live);
  n.macros = std::make_unique<Macros>(sink);
  n.actions = std::move(actions);
  n.presses = std::move(presses);
  n.secrets = std::move(secrets);
  n.advertiser = std::make_unique<Advertiser>(sink);
  n.shell = std::move(shell);
  n.menus = std::move(menus);
  return n;
}

}  // namespace kestrune::standin
