#pragma once
// What presses and sets do on the computer beyond running a key's action: the player,
// the sound output, pressing a menu item of the front application, and opening the
// application behind a badge widget. (The clipboard history and the reminders have services of their own.)
#include <optional>
#include <string>
#include <vector>

namespace kestrune {

class PressService {
 public:
  virtual ~PressService() = default;
  // "playpause", "previous" or "next" to "Music" or "Spotify"; returns at once.
  virtual void sendPlayerCommand(const std::string& command, const std::string& player) = 0;
  virtual void seekPlayer(const std::string& player, double seconds) = 0;
  // Lets the next refresh read the player at once.
  virtual void forgetTrackRead() = 0;
  // Both return at once; the sound server gets the change soon after, in order.
  virtual void setOutputMute(bool mute) = 0;
  virtual void setOutputVolume(double level) = 0;  // 0 to 1
  // Presses a menu item of the running application of that name. May block: never
  // called on the main thread.
  virtual bool pressMenuItem(const std::string& app, const std::vector<std::string>& path) = 0;
  virtual void recordShortcutUse(const std::string& key, const std::vector<std::string>& path) = 0;
  // Opens the application a badge widget of that kind ("mail") shows the count of: the
  // one the count came from, else the user's default for the kind; nothing (and no
  // log line) when there is neither.
  virtual void openBadgeApp(const std::string& kind) = 0;
};

}  // namespace kestrune
