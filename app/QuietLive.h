#pragma once
// The live-state collector until the real engine is composed: it reads nothing and
// reports a snapshot that holds only what is known (the screen is not locked, no agent
// usage, no lit keys), so the iPad shows its widgets' empty states. Permission requests
// end at once without asking.
#include "server/Neighbours.h"

namespace kestrune::app {

class QuietLive : public LiveService {
 public:
  QuietLive();
  const LiveState& state() const override { return state_; }
  std::optional<std::pair<std::string, std::string>> art() const override { return std::nullopt; }
  void start() override {}
  void refresh() override {}
  void setTimer(bool) override {}
  void setAppPages(const std::map<std::string, std::string>&) override {}
  void setNeeds(const Layout&) override {}
  void applyNeeds() override {}
  void request(const std::string&, std::function<void()> done) override {
    if (done) done();
  }

 private:
  LiveState state_;
};

}  // namespace kestrune::app
