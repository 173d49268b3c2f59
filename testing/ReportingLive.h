#pragma once
// The real live engine as the server sees it, with every call the server makes reported
// to a sink ("Live.refresh []", "Live.setTimer [true]"), and an overlay of snapshot
// fields that no fake feeds (to-dos, weather, events) which the test sets by hand.
#include "server/Neighbours.h"
#include "services/LiveEngine.h"
#include "testing/CallSink.h"

namespace kestrune::testing {

class ReportingLive : public LiveService {
 public:
  ReportingLive(std::unique_ptr<services::LiveEngine> engine, CallSink sink);

  const LiveState& state() const override { return shown_; }
  std::optional<std::pair<std::string, std::string>> art() const override { return engine_->art(); }
  void start() override;
  void refresh() override;
  void setTimer(bool on) override;
  void heard() override { engine_->heard(); }
  void setAppPages(const std::map<std::string, std::string>& pages) override;
  void setNeeds(const Layout& deck) override;
  void applyNeeds() override;
  void request(const std::string& row, std::function<void()> done) override;

  services::LiveEngine& engine() { return *engine_; }
  // Merges these snapshot fields (as JSON) over what the engine gives, from now on.
  void overlay(const Json& fields);

 private:
  // The engine's snapshot with the overlay; reported when it differs from the last one.
  void show(const LiveState& fromEngine);

  std::unique_ptr<services::LiveEngine> engine_;
  CallSink sink_;
  Json overlay_ = Json::object();
  LiveState shown_;
  std::vector<platform::Subscription> following_;
};

}  // namespace kestrune::testing
