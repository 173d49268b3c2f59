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
  changed.notify(state_);
}

void Live::setLocked(bool locked) {
  if (state_.locked == locked) return;
  state_.locked = locked;
  changed.notify(state_);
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

void Shell::pairingOpened(const PairWindow&) {
  pairingOpen_ = true;
  report(sink_, "PairingPanel.show");
}

void Shell::pairingSucceeded(const std::string& name) { report(sink_, "PairingPanel.showPaired", Json::array({name})); }

void Shell::pairingEnded() {
  if (!pairingOpen_) return;
  pairingOpen_ = false;
  report(sink_, "PairingPanel.close");
}

void Shell::closePairingPanel() {
  if (!pairingOpen_) return;
  pairingEnded();
  if (replies().pairingClosed) replies().pairingClosed();
}

void Shell::setPermsRows(const std::vector<std::string>& rows) {
  report(sink_, "PermsPanel.setRows", Json::array({rows}));
  if (rows == permsRows_) return;
  permsRows_ = rows;
  if (replies().permissionsChanged) replies().permissionsChanged();
}

void Shell::showPerms(const std::optional<std::string>& focus) {
  report(sink_, "PermsPanel.show", Json::array({focus ? Json(*focus) : Json()}));
  permsVisible_ = true;
}

void Shell::closePerms() {
  report(sink_, "PermsPanel.close");
  permsVisible_ = false;
}

void Shell::permissionsWatched(const std::vector<std::string>& rows) {
  setPermsRows(rows);
  showPerms(std::nullopt);
}

// Nobody opens the list by hand here: it closes with the last watcher.
void Shell::permissionsUnwatched() { closePerms(); }

void Shell::permissionsNeeded(const std::vector<std::string>& rows, const std::optional<std::string>& neverAsked) {
  if (permsVisible_) setPermsRows(rows);
  if (!neverAsked) return;
  setPermsRows(rows);
  showPerms(*neverAsked);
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
  auto secrets = std::make_unique<Secrets>(sink);
  auto shell = std::make_unique<Shell>(sink);
  if (handles) *handles = {live.get(), secrets.get(), shell.get()};
  n.live = std::move(live);
  n.secrets = std::move(secrets);
  n.advertiser = std::make_unique<Advertiser>(sink);
  n.shell = std::move(shell);
  return n;
}

}  // namespace kestrune::standin
