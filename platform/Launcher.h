#pragma once
// Opening things for the user: installed applications, web addresses and folders. On
// Linux the matched desktop entry started without a shell, and xdg-open with the one
// argument. Each call returns once the launch was started, never waiting for the program.
#include <optional>
#include <string>

namespace kestrune::platform {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the installed application of that name (its name, localized name or desktop
  // id). Gives the reason when it could not be started; nothing on success.
  virtual std::optional<std::string> launchApp(const std::string& name) = 0;
  // The desktop file id of the user's default application for a kind of file or
  // address ("x-scheme-handler/mailto"), when one is set and installed.
  virtual std::optional<std::string> defaultApplication(const std::string& type) const = 0;
  // Hands an http or https address to the browser; any other scheme is refused. Gives
  // the reason on failure.
  virtual std::optional<std::string> openURL(const std::string& address) = 0;
  // Where one of the user's folders is ("desktop", "documents", "downloads",
  // "applications", "home", "trash"…, as actions::folderNames lists them); nothing
  // when this system has no such folder.
  virtual std::optional<std::string> folderLocation(const std::string& name) const = 0;
  // Opens a folder (a path, or "trash:///") in the file manager. Gives the reason on
  // failure.
  virtual std::optional<std::string> openFolder(const std::string& location) = 0;
};

}  // namespace kestrune::platform
