/*
 * Reads return copies of lists set by the test, while commands, seeks and pauses are only reported
 * and change no state. The mutex covers the lists, but not the reports or the read hook.
 */
#include "testing/FakeMediaPlayers.h"

#include <algorithm>

namespace kestrune::platform {

std::vector<std::string> FakeMediaPlayers::runningPlayers() const {
  reportCall(sink_, "MediaPlayers.runningPlayers");
  std::lock_guard lock(mutex_);
  return running_;
}

std::vector<std::optional<PlayerTrack>> FakeMediaPlayers::readPlayers() {
  reportCall(sink_, "MediaPlayers.readPlayers");
  // Runs before the lock is taken, so while a test holds a read here, setPlayers() can still go
  // through, and that read then returns the new answers.
  if (whileReading_) whileReading_();
  std::lock_guard lock(mutex_);
  return answers_;
}

void FakeMediaPlayers::sendCommand(const std::string& player, const std::string& command) {
  reportCall(sink_, "MediaPlayers.sendCommand", Json::array({player, command}));
}

void FakeMediaPlayers::seek(const std::string& player, double seconds) {
  reportCall(sink_, "MediaPlayers.seek", Json::array({player, seconds}));
}

void FakeMediaPlayers::pauseAll() { reportCall(sink_, "MediaPlayers.pauseAll"); }

bool FakeMediaPlayers::isInstalled(const std::string& player) const {
  reportCall(sink_, "MediaPlayers.isInstalled", Json::array({player}));
  std::lock_guard lock(mutex_);
  // A running player counts as installed even when setInstalled() did not name it.
  return installed_.count(player) || std::find(running_.begin(), running_.end(), player) != running_.end();
}

void FakeMediaPlayers::setPlayers(std::vector<std::string> running, std::vector<std::optional<PlayerTrack>> answers) {
  std::lock_guard lock(mutex_);
  running_ = std::move(running);
  answers_ = std::move(answers);
}

void FakeMediaPlayers::setInstalled(std::set<std::string> names) {
  std::lock_guard lock(mutex_);
  installed_ = std::move(names);
}

}  // namespace kestrune::platform
