#pragma once
// "system" key actions: which values run, the choices offered to the user, and how a
// value is carried out over the desktop's services.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "actions/ActionPlatform.h"
#include "actions/MicrophoneSwitch.h"

namespace kestrune::actions {

struct SystemChoice {
  std::string label;
  std::string value;
  bool operator==(const SystemChoice&) const = default;
};

// The eleven system actions offered to the user, in menu order.
const std::vector<SystemChoice>& systemChoices();

// The folders a "folder:" value may name, in the order they are offered.
const std::vector<std::string>& folderNames();

// True when runSystemAction would run the value: a plain system value, "folder:" and a
// known folder, or "output:" and 1 to 200 characters without a control character.
bool acceptsSystemValue(const std::string& value);

// The keep-awake switch: at most one idle inhibitor held at a time; id 0 means none.
// Asking the desktop for an inhibitor is a D-Bus round trip: the switch is flipped on the
// thread that runs the action, one flip at a time, and read from any thread.
class KeepAwake {
 public:
  static constexpr const char* assertionName = "Kestrune Keep Awake";
  explicit KeepAwake(platform::Session& session) : session_(session) {}
  void toggle();
  void set(bool on);
  std::uint32_t heldId() const { return id_.load(); }
  bool isOn() const { return id_.load() != 0; }

 private:
  void setLocked(bool on);

  platform::Session& session_;
  std::mutex flipping_;
  std::atomic<std::uint32_t> id_ = 0;
};

// What system actions remember between presses: the microphone's volume and the
// keep-awake inhibitor.
struct ActionMemory {
  explicit ActionMemory(platform::Session& session) : keepAwake(session) {}
  MicrophoneSwitch microphone;
  KeepAwake keepAwake;
};

// Carries out a system value; nothing on success, else the sentence for the user. The
// microphone and folder opening run on the main thread, waited for. Blocks: never on
// the main thread.
std::optional<std::string> runSystemAction(const std::string& value, const ActionPlatform& platform,
                                           ActionMemory& memory);

// Switches between dark and light; nothing on success, else the sentence to show.
std::optional<std::string> toggleDarkMode(platform::Appearance& appearance);

// The sentence of a Dark Mode switch that fails.
inline constexpr const char* darkModeFailedText = "Couldn't switch Dark Mode.";

}  // namespace kestrune::actions
