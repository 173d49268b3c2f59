/*
 * Reports calls to the sink, then hands them to the wrapped engine. State flows the other way: an
 * engine change or a new overlay goes through show(), which lays the overlay over the engine's
 * snapshot and keeps the result as shown_. Art and tick events are passed on untouched.
 */
#include "testing/ReportingLive.h"

namespace kestrune::testing {

ReportingLive::ReportingLive(std::unique_ptr<services::LiveEngine> engine, CallSink sink)
    : engine_(std::move(engine)), sink_(std::move(sink)) {
  // Taken before subscribing, so the first change is compared with the engine's real starting
  // state, not with a default one.
  shown_ = engine_->state();
  // The server refreshes before it starts the engine: follow it from the beginning.
  following_.push_back(engine_->changed.subscribe([this](const LiveState& s) { show(s); }));
  following_.push_back(engine_->artChanged.subscribe(
      [this](const std::string& key, const std::string& b64) { artChanged.notify(key, b64); }));
  following_.push_back(engine_->ticked.subscribe([this] { ticked.notify(); }));
}

void ReportingLive::start() {
  reportCall(sink_, "Live.start");
  engine_->start();
}

void ReportingLive::refresh() {
  reportCall(sink_, "Live.refresh");
  engine_->refresh();
}

void ReportingLive::setTimer(bool on) {
  reportCall(sink_, "Live.setTimer", Json::array({on}));
  engine_->setTimer(on);
}

void ReportingLive::setAppPages(const std::map<std::string, std::string>& pages) {
  reportCall(sink_, "Live.setAppPages", Json::array({Json(pages)}));
  engine_->setAppPages(pages);
}

void ReportingLive::setNeeds(const Layout& deck) {
  reportCall(sink_, "Live.setNeeds");
  engine_->setNeeds(deck);
}

void ReportingLive::applyNeeds() {
  reportCall(sink_, "Live.applyNeeds");
  engine_->applyNeeds();
}

void ReportingLive::request(const std::string& row, std::function<void()> done) {
  reportCall(sink_, "Live.request", Json::array({row}));
  engine_->request(row, std::move(done));
}

void ReportingLive::overlay(const Json& fields) {
  // Fields add up over calls, and a repeated one replaces its value: {"a":1} then {"b":2} leaves
  // both in force.
  overlay_.update(fields);
  show(engine_->state());
}

void ReportingLive::show(const LiveState& fromEngine) {
  LiveState next = fromEngine;
  if (!overlay_.empty()) {
    Json merged = fromEngine.toJson();
    merged.update(overlay_);
    next = LiveState::fromJson(merged);
  }
  // An engine change hidden under an overlaid field ends here, without a notification.
  if (next == shown_) return;
  // Stored before notifying, so a subscriber that calls state() gets the new snapshot.
  shown_ = std::move(next);
  changed.notify(shown_);
}

}  // namespace kestrune::testing
