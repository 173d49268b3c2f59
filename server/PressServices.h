#pragma once
// What presses and sets do on the computer beyond running a key's action and pressing a
// menu item: completing a reminder, copying a clipboard entry back, the player and the
// sound output. The program plugs in the desktop's services; tests and the test host
// plug in a recording stand-in.
#include <optional>
#include <string>

namespace kestrune {

class PressService {
 public:
  virtual ~PressService() = default;
  // Marks the reminder completed (when it is not yet) and fetches the reminders anew.
  virtual void completeReminder(const std::string& id) = 0;
  // The text of a clipboard history entry, by its id.
  virtual std::optional<std::string> clipboardText(const std::string& id) const = 0;
  // Replaces the clipboard's content with plain text.
  virtual void writeClipboard(const std::string& text) = 0;
  // "playpause", "previous" or "next" to "Music" or "Spotify"; returns at once.
  virtual void sendPlayerCommand(const std::string& command, const std::string& player) = 0;
  virtual void seekPlayer(const std::string& player, double seconds) = 0;
  // Lets the next refresh read the player at once.
  virtual void forgetTrackRead() = 0;
  virtual void setOutputMute(bool mute) = 0;
  virtual void setOutputVolume(double level) = 0;  // 0 to 1
};

}  // namespace kestrune
