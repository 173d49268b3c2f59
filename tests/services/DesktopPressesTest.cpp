// The sound server may be slow to answer: mute and volume changes from the iPad leave the
// main thread at once and reach the sound server in the order they were made.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "services/DesktopPresses.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"

namespace kestrune::services {
namespace {

using namespace std::chrono_literals;

// Sound devices whose writes wait until the test lets them through (at most 10 s).
class SlowAudio : public platform::FakeAudioDevices {
 public:
  void setVolume(platform::AudioScope scope, double level) override {
    hold("volume " + std::to_string(level));
    FakeAudioDevices::setVolume(scope, level);
  }
  void setMuted(platform::AudioScope scope, bool muted) override {
    hold(muted ? "mute" : "unmute");
    FakeAudioDevices::setMuted(scope, muted);
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  std::vector<std::string> writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  bool waitForWrites(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return writes_.size() >= count; });
  }

 private:
  void hold(const std::string& what) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 10s, [&] { return released_; });
    writes_.push_back(what);
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::vector<std::string> writes_;
};

TEST(DesktopPresses, SoundChangesDoNotWaitForTheSoundServer) {
  platform::FakeDesktop desktop;
  platform::MemorySettingsStore settings;
  SlowAudio audio;
  {
    DesktopPresses presses(PressPlatform{
        .players = desktop.players,
        .audio = audio,
        .menus = desktop.menus,
        .workspace = desktop.workspace,
        .settings = settings,
        .badges = desktop.badges,
        .launcher = desktop.launcher,
        .forgetTrackRead = nullptr,
        .runOnMain = nullptr,
    });
    const auto asked = std::chrono::steady_clock::now();
    presses.setOutputVolume(0.25);
    presses.setOutputMute(true);
    presses.setOutputMute(false);
    // All three calls returned while the sound server had not answered the first.
    EXPECT_TRUE(audio.writes().empty());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
    audio.release();
    ASSERT_TRUE(audio.waitForWrites(3));
  }
  EXPECT_EQ(audio.writes(), (std::vector<std::string>{"volume 0.250000", "mute", "unmute"}));
  EXPECT_EQ(audio.volume(platform::AudioScope::output), 0.25);
  EXPECT_EQ(audio.muted(platform::AudioScope::output), false);
}

}  // namespace
}  // namespace kestrune::services
