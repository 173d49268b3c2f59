#pragma once
// What presses and sets do on the computer beyond running a key's action: completing a
// reminder, copying a clipboard entry back, the player, the sound output, and pressing a
// menu item of the front application.
#include <optional>
#include <string>
#include <vector>

namespace kestrune {

class PressService {
 public:
  virtual ~PressService() = default;
  // Marks the reminder completed (when it is not yet) and fetches the reminders anew.
  virtual void completeReminder(const std::string& id) = 0;
  // The text of a clipboard history entry, by its id.
  virtual std::optional<std::string> clipboardText(const std::string& id) const = 0;
  // Empties the clipboard history; its id counter keeps counting.
  virtual void clearClipboardHistory() = 0;
  // Replaces the clipboard's content with plain text.
  virtual void writeClipboard(const std::string& text) = 0;
  // "playpause", "previous" or "next" to "Music" or "Spotify"; returns at once.
  virtual void sendPlayerCommand(const std::string& command, const std::string& player) = 0;
  virtual void seekPlayer(const std::string& player, double seconds) = 0;
  // Lets the next refresh read the player at once.
  virtual void forgetTrackRead() = 0;
  virtual void setOutputMute(bool mute) = 0;
  virtual void setOutputVolume(double level) = 0;  // 0 to 1
  // Presses a menu item of the running application of that name. May block: never
  // called on the main thread.
  virtual bool pressMenuItem(const std::string& app, const std::vector<std::string>& path) = 0;
  virtual void recordShortcutUse(const std::string& key, const std::vector<std::string>& path) = 0;
};

}  // namespace kestrune
