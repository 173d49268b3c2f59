#pragma once
// Opening things for the user on Linux: an installed application by its desktop entry,
// started without a shell; a web address or a folder handed to xdg-open as its one
// argument. Only http and https addresses are opened, so an address can never reach a
// local file or a custom handler; only absolute folder paths and the trash are opened.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Launcher.h"
#include "platform/linux/DesktopEntryIndex.h"

namespace kestrune::platform {

class DesktopLauncher : public Launcher {
 public:
  // folders: where the desktop entries are read, through an index of its own; by
  // default the shared index of the XDG application folders. opener: the program that opens addresses and folders.
  // configFolders: where the user's default applications are read first; by default the XDG configuration folders.
  explicit DesktopLauncher(std::optional<std::vector<std::filesystem::path>> folders = std::nullopt,
                           std::string opener = "xdg-open",
                           std::optional<std::vector<std::filesystem::path>> configFolders = std::nullopt);

  std::optional<std::string> launchApp(const std::string& name) override;
  // From the mimeapps.list files of the configuration folders, then of the entry
  // folders, with the lists of the current desktop before the common ones.
  std::optional<std::string> defaultApplication(const std::string& type) const override;
  std::optional<std::string> openURL(const std::string& address) override;
  // "desktop", "documents", "downloads" (and "music", "pictures", "videos",
  // "templates", "publicshare") from the XDG user folders; "home"; "trash" as
  // "trash:///"; "applications" as the first XDG data folder's "applications" folder
  // that holds a desktop entry, else the user's own (~/.local/share/applications).
  std::optional<std::string> folderLocation(const std::string& name) const override;
  std::optional<std::string> openFolder(const std::string& location) override;

 private:
  std::shared_ptr<DesktopEntryIndex> entries_;
  std::optional<std::vector<std::filesystem::path>> configFolders_;
  std::string opener_;
};

// True for an address xdg-open may be given: "http://" or "https://" (scheme in any
// case) with a host, and no space or control character anywhere.
bool isOpenableWebAddress(const std::string& address);

}  // namespace kestrune::platform
