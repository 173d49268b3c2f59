#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "actions/MicrophoneSwitch.h"
#include "testing/FakeAudioDevices.h"
#include "tests/TestSupport.h"

using namespace kestrune::actions;
using kestrune::platform::AudioScope;
using Device = kestrune::platform::FakeAudioDevices::Device;

namespace {

using namespace std::chrono_literals;

// Toggles and waits until the toggle was made, wherever it runs.
bool toggleAndWait(MicrophoneSwitch& microphone, kestrune::platform::AudioDevices& audio) {
  std::promise<void> made;
  auto done = made.get_future();
  microphone.toggle(audio, [&made] { made.set_value(); });
  return done.wait_for(kestrune::testing::scaled(10s)) == std::future_status::ready;
}

// With a mute switch the switch flips; without one the volume goes to 0 and back to the
// volume it had; with neither nothing changes.
TEST(MicrophoneSwitch, SwitchThenVolumeThenNothing) {
  struct Case {
    const char* name;
    Device before;
    Device afterOnce;
    Device afterTwice;
  } cases[] = {
      {"switch, on", {0.6, false, true}, {0.6, true, true}, {0.6, false, true}},
      {"switch unreadable, volume 0", {0.0, std::nullopt, true}, {0.0, false, true}, {0.0, true, true}},
      {"volume only", {0.6, std::nullopt, false}, {0.0, std::nullopt, false}, {0.6, std::nullopt, false}},
      {"volume only, muted at start",
       {0.0, std::nullopt, false},
       {0.75, std::nullopt, false},
       {0.0, std::nullopt, false}},
      {"neither",
       {std::nullopt, std::nullopt, false},
       {std::nullopt, std::nullopt, false},
       {std::nullopt, std::nullopt, false}},
  };
  // Right where asked, and on the switch's worker as the program runs it.
  for (bool onWorker : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(onWorker ? "on the worker" : "right here");
      kestrune::platform::FakeAudioDevices audio;
      audio.setDevice(AudioScope::input, c.before);
      MicrophoneSwitch microphone;
      if (onWorker) microphone.runOnWorker();
      ASSERT_TRUE(toggleAndWait(microphone, audio)) << c.name;
      auto once = audio.device(AudioScope::input);
      EXPECT_EQ(once.muted, c.afterOnce.muted) << c.name;
      ASSERT_EQ(once.volume.has_value(), c.afterOnce.volume.has_value()) << c.name;
      if (once.volume) {
        EXPECT_NEAR(*once.volume, *c.afterOnce.volume, 1e-6) << c.name;
      }
      ASSERT_TRUE(toggleAndWait(microphone, audio)) << c.name;
      auto twice = audio.device(AudioScope::input);
      EXPECT_EQ(twice.muted, c.afterTwice.muted) << c.name;
      if (twice.volume) {
        EXPECT_NEAR(*twice.volume, *c.afterTwice.volume, 1e-6) << c.name;
      }
      // The output is never touched.
      EXPECT_EQ(audio.device(AudioScope::output).volume, 0.5) << c.name;
    }
}

// A microphone whose sound server holds every write until the test lets it through.
class SlowInput : public kestrune::platform::FakeAudioDevices {
 public:
  void setMuted(AudioScope scope, bool muted) override {
    {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, kestrune::testing::scaled(10s), [&] { return released_; });
    }
    FakeAudioDevices::setMuted(scope, muted);
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
};

// On the worker a press returns while the sound server has not answered, and presses
// made meanwhile are made after it, in order: three toggles leave the microphone muted.
TEST(MicrophoneSwitch, TogglesOnTheWorkerDoNotWaitForTheSoundServer) {
  SlowInput audio;
  audio.setDevice(AudioScope::input, {0.6, false, true});
  {
    MicrophoneSwitch microphone;
    microphone.runOnWorker();
    std::atomic<int> made = 0;
    microphone.toggle(audio, [&made] { ++made; });
    microphone.toggle(audio, [&made] { ++made; });
    // Both returned while the first write waits for the sound server.
    EXPECT_EQ(made.load(), 0);
    EXPECT_EQ(audio.device(AudioScope::input).muted, false);
    audio.release();
    ASSERT_TRUE(toggleAndWait(microphone, audio));
    EXPECT_EQ(made.load(), 2);
  }
  EXPECT_EQ(audio.device(AudioScope::input).muted, true);
}

}  // namespace
