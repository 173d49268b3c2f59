#include <gtest/gtest.h>

#include "actions/MicrophoneSwitch.h"
#include "testing/FakeAudioDevices.h"

using namespace kestrune::actions;
using kestrune::platform::AudioScope;
using Device = kestrune::platform::FakeAudioDevices::Device;

namespace {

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
  for (const auto& c : cases) {
    kestrune::platform::FakeAudioDevices audio;
    audio.setDevice(AudioScope::input, c.before);
    MicrophoneSwitch microphone;
    microphone.toggle(audio);
    auto once = audio.device(AudioScope::input);
    EXPECT_EQ(once.muted, c.afterOnce.muted) << c.name;
    ASSERT_EQ(once.volume.has_value(), c.afterOnce.volume.has_value()) << c.name;
    if (once.volume) {
      EXPECT_NEAR(*once.volume, *c.afterOnce.volume, 1e-6) << c.name;
    }
    microphone.toggle(audio);
    auto twice = audio.device(AudioScope::input);
    EXPECT_EQ(twice.muted, c.afterTwice.muted) << c.name;
    if (twice.volume) {
      EXPECT_NEAR(*twice.volume, *c.afterTwice.volume, 1e-6) << c.name;
    }
    // The output is never touched.
    EXPECT_EQ(audio.device(AudioScope::output).volume, 0.5) << c.name;
  }
}

}  // namespace
