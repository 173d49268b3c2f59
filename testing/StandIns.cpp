#include "testing/StandIns.h"

#include <algorithm>
#include <set>

namespace kestrune::standin {

namespace {
void report(const CallSink& sink, const std::string& name, Json args = Json::array()) {
  if (sink) sink(name, args);
}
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

std::vector<std::string> Permissions::needed(const Layout& deck) const {
  report(sink_, "Permissions.needed");
  std::set<std::string> found;
  std::vector<std::string> types;
  for (const auto& page : deck.pages)
    for (const auto& m : page.modules) types.push_back(m.type);
  if (deck.favorites)
    for (const auto& m : *deck.favorites) types.push_back(m.type);
  for (const auto& type : types) {
    if (type == "shortcuts" || type == "badge") found.insert("accessibility");
    if (type == "calendar") found.insert("calendar");
    if (type == "todo") found.insert("reminders");
    if (type == "weather") found.insert("location");
    if (type == "nowplaying") found.insert("music");
  }
  std::vector<std::string> out;
  for (const char* row : {"accessibility", "calendar", "reminders", "location", "music", "spotify"})
    if (found.count(row)) out.push_back(row);
  return out;
}

PermState Permissions::state(const std::string& row) const {
  report(sink_, "Permissions.state", Json::array({row}));
  auto it = states.find(row);
  return it == states.end() ? PermState::notAsked : it->second;
}

std::vector<PermRow> Permissions::permRows(const std::vector<std::string>& rows) const {
  std::vector<PermRow> out;
  for (const auto& row : rows) {
    std::string title = row == "accessibility" ? "Keys" : row;
    if (row != "accessibility" && !title.empty()) title[0] = static_cast<char>(std::toupper(title[0]));
    out.push_back(PermRow{row, title, state(row) == PermState::granted});
  }
  return out;
}

void Clipboard::poll(bool recording) { report(sink_, "Clipboard.poll", Json::array({recording})); }
std::optional<bool> Clipboard::consent() const { return settings_.flag("clipboardHistoryConsent"); }
bool Clipboard::askConsent() {
  report(sink_, "Clipboard.askConsent");
  settings_.set("clipboardHistoryConsent", answerTurnOn);
  return answerTurnOn;
}
void Clipboard::clearHistory() {
  report(sink_, "Clipboard.clearHistory");
  items.clear();
}

bool AgentUsageReader::parsesClaudeUsage(const std::string& bytes) const {
  report(sink_, "AgentUsage.parseClaudeUsage");
  auto j = parseJson(bytes);
  return j && j->is_object() && (j->contains("five_hour") || j->contains("seven_day"));
}
bool AgentUsageReader::isInstalled(const std::string& agent, const std::string& home) const {
  report(sink_, "AgentUsage.isInstalled", Json::array({agent}));
  return agent == "claude" && claudeInstalled;
}

std::optional<bool> AgentUsageReader::consent() const { return settings_.flag("claudeUsageConsent"); }
bool AgentUsageReader::askConsent() {
  report(sink_, "AgentUsage.askConsent");
  settings_.set("claudeUsageConsent", answerTurnOn);
  return answerTurnOn;
}
void AgentUsageReader::refresh(bool dropCached) { report(sink_, "AgentUsage.refresh", Json::array({dropCached})); }

void Quotes::refresh(double now) { report(sink_, "Quotes.refresh"); }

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

Neighbours makeStandIns(const CallSink& sink, platform::SettingsStore& settings, StandInHandles* handles) {
  Neighbours n;
  auto live = std::make_unique<Live>(sink);
  auto permissions = std::make_unique<Permissions>(sink);
  auto quotes = std::make_unique<Quotes>(sink);
  auto secrets = std::make_unique<Secrets>(sink);
  auto shell = std::make_unique<Shell>(sink);
  auto clipboard = std::make_unique<Clipboard>(sink, settings);
  auto agents = std::make_unique<AgentUsageReader>(sink, settings);
  if (handles)
    *handles = {live.get(), permissions.get(), quotes.get(), secrets.get(), shell.get(), clipboard.get(), agents.get()};
  n.live = std::move(live);
  n.permissions = std::move(permissions);
  n.clipboard = std::move(clipboard);
  n.quotes = std::move(quotes);
  n.agents = std::move(agents);
  n.secrets = std::move(secrets);
  n.advertiser = std::make_unique<Advertiser>(sink);
  n.shell = std::move(shell);
  return n;
}

}  // namespace kestrune::standin
