/*
 * Builds the recording services and hands them out as a Neighbours set. Secrets reports and then
 * forwards to a memory store, Advertiser only reports, and Shell answers questions from
 * answerFirst and keeps the permission callback so that allow() can press a row. The panels the
 * shell makes get their own copy of its sink.
 */
#include "testing/StandIns.h"

#include <algorithm>
#include <set>

namespace kestrune::standin {

namespace {
// An empty sink is allowed: the call is then simply not recorded.
void report(const CallSink& sink, const std::string& name, Json args = Json::array()) {
  if (sink) sink(name, args);
}
}  // namespace

bool Secrets::save(const std::string& service, const std::string& account, const std::string& label,
                   const platform::SecretBytes& secret) {
  // Reported before the store decides, so a refused save is recorded too. The label is in the
  // report, the secret is left out.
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
  // The store checks what is left with its own list(), so no SecretStore.list report appears.
  return store_.removeAll(service);
}

void Advertiser::start(const std::string& name, std::uint16_t port) {
  report(sink_, "Advertiser.start", Json::array({name, port}));
}
void Advertiser::stop() { report(sink_, "Advertiser.stop"); }

namespace {

class ReportedPairingPanel : public PairingPanelView {
 public:
  ReportedPairingPanel(CallSink sink, std::function<void()> onClose)
      : sink_(std::move(sink)), onClose_(std::move(onClose)) {}
  void show() override { report(sink_, "PairingPanel.show"); }
  void showPaired(const std::string& name) override { report(sink_, "PairingPanel.showPaired", Json::array({name})); }
  void close() override {
    report(sink_, "PairingPanel.close");
    // After the report, so anything the callback reports comes later in the record.
    if (onClose_) onClose_();
  }

 private:
  CallSink sink_;
  std::function<void()> onClose_;
};

class ReportedPermsPanel : public PermsPanelView {
 public:
  explicit ReportedPermsPanel(CallSink sink) : sink_(std::move(sink)) {}
  void setRows(const std::vector<std::string>& rows) override {
    // The whole list is one argument: rows a and b report [["a","b"]].
    report(sink_, "PermsPanel.setRows", Json::array({rows}));
  }
  void show(const std::optional<std::string>& focus) override {
    // Without a focus the argument is JSON null, so the report still has one argument: [null].
    report(sink_, "PermsPanel.show", Json::array({focus ? Json(*focus) : Json()}));
    visible_ = true;
  }
  void close() override {
    report(sink_, "PermsPanel.close");
    visible_ = false;
  }
  bool isVisible() const override { return visible_; }

 private:
  CallSink sink_;
  bool visible_ = false;
};

}  // namespace

std::unique_ptr<PairingPanelView> Shell::makePairingPanel(const PairWindow&, std::function<void()> onClose,
                                                          std::function<void()>) {
  return std::make_unique<ReportedPairingPanel>(sink_, std::move(onClose));
}

std::unique_ptr<PermsPanelView> Shell::makePermsPanel(
    std::function<void(const std::string&, std::function<void()>)> ask) {
  // Kept in the shell, not the panel, so allow() still works after the panel is closed; making a
  // new panel replaces it.
  ask_ = std::move(ask);
  return std::make_unique<ReportedPermsPanel>(sink_);
}

bool Shell::allow(const std::string& row) {
  if (!ask_) return false;
  // The callback copies the sink and the row, so it stays valid if the request finishes after
  // allow() has returned.
  ask_(row, [sink = sink_, row] { report(sink, "PermsPanel.answered", Json::array({row})); });
  return true;
}

void Shell::showAlert(const std::string& text) { report(sink_, "Shell.showAlert", Json::array({text})); }
bool Shell::ask(const std::string& message, const std::string& info, const std::string& firstButton,
                const std::string& secondButton) {
  // Reports the label of the chosen button: with answerFirst false, buttons Yes and No report
  // [message, "No"].
  report(sink_, "Shell.ask", Json::array({message, answerFirst ? firstButton : secondButton}));
  return answerFirst;
}
void Shell::showMessage(const std::string& message, const std::string& info, bool warning) {
  report(sink_, "Shell.showMessage", Json::array({message, info, warning}));
}

Neighbours makeStandIns(const CallSink& sink, platform::SettingsStore& settings, StandInHandles* handles) {
  Neighbours n;
  auto secrets = std::make_unique<Secrets>(sink);
  auto shell = std::make_unique<Shell>(sink);
  // Taken before the moves below, which empty the local pointers. The objects themselves stay in
  // place, so the handles hold for as long as the Neighbours set owns them.
  if (handles) *handles = {secrets.get(), shell.get()};
  n.secrets = std::move(secrets);
  n.advertiser = std::make_unique<Advertiser>(sink);
  n.shell = std::move(shell);
  return n;
}

}  // namespace kestrune::standin
