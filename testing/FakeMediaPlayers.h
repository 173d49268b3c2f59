#pragma once
// Music players in memory: which run, what each answers, which are installed. Commands
// and seeks are reported ("MediaPlayers.sendCommand ["Music","next"]"), never carried
// out. Thread-safe.
#include <functional>
#include <mutex>
#include <set>

#include "platform/MediaPlayers.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeMediaPlayers : public MediaPlayers {
 public:
  explicit FakeMediaPlayers(CallSink sink = nullptr) : sink_(std::move(sink)) {}
  std::vector<std::string> runningPlayers() const override;
  std::vector<std::optional<PlayerTrack>> readPlayers() override;
  void sendCommand(const std::string& player, const std::string& command) override;
  void seek(const std::string& player, double seconds) override;
  void pauseAll() override;
  bool isInstalled(const std::string& player) const override;

  // The running players and their answers, in order; installed names besides them.
  void setPlayers(std::vector<std::string> running, std::vector<std::optional<PlayerTrack>> answers);
  void setInstalled(std::set<std::string> names);
  // Called by every read on the reading thread before it answers (a test holds a read
  // with it). Set it before any read starts.
  void setWhileReading(std::function<void()> hook) { whileReading_ = std::move(hook); }

 private:
  CallSink sink_;
  std::function<void()> whileReading_;
  mutable std::mutex mutex_;
  std::vector<std::string> running_;
  std::vector<std::optional<PlayerTrack>> answers_;
  std::set<std::string> installed_;
};

}  // namespace kestrune::platform
