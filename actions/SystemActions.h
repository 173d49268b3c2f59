#pragma once
// "system" key actions: which values run, the choices offered to the user, and how a
// value is carried out over the services that do the work. Each service is injected, so
// the rules here hold the same whatever desktop runs them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The services a system action uses. Every call blocks until its work is done.
class SystemServices {
 public:
  virtual ~SystemServices() = default;
  virtual void toggleMicrophone() = 0;
  virtual void toggleKeepAwake() = 0;
  // Each answers true when the system did it.
  virtual bool sleepMac() = 0;
  virtual bool sleepDisplay() = 0;
  virtual bool startScreenSaver() = 0;
  // Nothing on success, else the sentence to show.
  virtual std::optional<std::string> toggleDarkMode() = 0;
  // Where a folder of folderNames is; nothing when the system has no such folder.
  virtual std::optional<std::string> folderLocation(const std::string& name) = 0;
  virtual bool openFolder(const std::string& location) = 0;
  // False when no connected output has that unique id.
  virtual bool setDefaultOutput(const std::string& uid) = 0;
};

// Carries out a system value; nothing on success, else the sentence for the user.
std::optional<std::string> runSystemAction(const std::string& value, SystemServices& services);

// The sentences of a Dark Mode switch that fails, for the services that switch it.
inline constexpr const char* darkModeFailedText = "Couldn't switch Dark Mode.";
inline constexpr const char* darkModeNotAllowedText =
    "Allow Kestrune to control System Events in System Settings › Privacy & Security › "
    "Automation.";

// The power assertion that keeps the display awake.
class PowerAssertions {
 public:
  virtual ~PowerAssertions() = default;
  // A non-zero id on success, nothing when the system refuses.
  virtual std::optional<std::uint32_t> create(const std::string& name) = 0;
  virtual void release(std::uint32_t id) = 0;
};

// The keep-awake switch: at most one assertion held at a time; id 0 means none.
class KeepAwake {
 public:
  static constexpr const char* assertionName = "Kestrune Keep Awake";
  explicit KeepAwake(PowerAssertions& assertions) : assertions_(assertions) {}
  void toggle();
  void set(bool on);
  std::uint32_t heldId() const { return id_; }
  bool isOn() const { return id_ != 0; }

 private:
  PowerAssertions& assertions_;
  std::uint32_t id_ = 0;
};

}  // namespace kestrune::actions
