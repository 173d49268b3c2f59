/*
 * Turns a name or location into a launch: a desktop entry started directly, or an address or
 * folder handed to the opener program. The launching methods return text when they refuse a
 * request, while the two lookup methods return the answer itself or nothing. A location from
 * folderLocation has the form openFolder accepts for the trash. Entry data comes from the index
 * chosen at construction.
 */
#include "platform/linux/DesktopLauncher.h"

#include <fstream>
#include <map>
#include <sstream>

#include <QUrl>

#include "platform/linux/DesktopEntries.h"
#include "platform/linux/DesktopLaunch.h"
#include "platform/linux/MimeApps.h"
#include "platform/linux/XdgUserDirs.h"

namespace kestrune::platform {

namespace {

// Searches subfolders too and stops at the first match. A missing folder or an error on the way
// ends the loop and counts as no entry, without an exception.
bool hasDesktopEntry(const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".desktop") return true;
  return false;
}

}  // namespace

bool isOpenableWebAddress(const std::string& address) {
  // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and fail
  // the 0x20 test.
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7f) return false;
  QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  return (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

// Presence decides, not content: an empty list of folders still gets an index of its own.
DesktopLauncher::DesktopLauncher(std::optional<std::vector<std::filesystem::path>> folders, std::string opener,
                                 std::optional<std::vector<std::filesystem::path>> configFolders)
    : entries_(folders ? std::make_shared<DesktopEntryIndex>(std::move(*folders)) : DesktopEntryIndex::shared()),
      configFolders_(std::move(configFolders)),
      opener_(std::move(opener)) {}

std::optional<std::string> DesktopLauncher::launchApp(const std::string& name) {
  const auto known = entries_->snapshot();
  const auto* entry = known->find(name);
  if (!entry) return "no installed application is called \"" + name + "\"";
  return launchDesktopEntry(*entry);
}

std::optional<std::string> DesktopLauncher::defaultApplication(const std::string& type) const {
  auto folders = configFolders_ ? *configFolders_ : configFolders();
  const auto& entryFolders = entries_->folders();
  folders.insert(folders.end(), entryFolders.begin(), entryFolders.end());
  std::vector<std::string> texts;
  // The texts keep the order of the files, since earlier ones are meant to take precedence; a file
  // that cannot be opened is skipped.
  for (const auto& file : mimeAppsFiles(folders, currentDesktops())) {
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    std::ostringstream text;
    text << in.rdbuf();
    texts.push_back(text.str());
  }
  if (texts.empty()) return std::nullopt;
  std::vector<std::string> installed;
  for (const auto& entry : entries_->snapshot()->entries)
    if (entry.visible()) installed.push_back(entry.id);
  return platform::defaultApplication(texts, type, installed);
}

std::optional<std::string> DesktopLauncher::openURL(const std::string& address) {
  if (!isOpenableWebAddress(address)) return "only http and https addresses are opened";
  return launchDetached({opener_, address});
}

std::optional<std::string> DesktopLauncher::folderLocation(const std::string& name) const {
  static const std::map<std::string, std::string> userDirs = {
      {"desktop", "DESKTOP"},   {"documents", "DOCUMENTS"}, {"downloads", "DOWNLOAD"},  {"music", "MUSIC"},
      {"pictures", "PICTURES"}, {"videos", "VIDEOS"},       {"templates", "TEMPLATES"}, {"publicshare", "PUBLICSHARE"},
  };
  if (auto it = userDirs.find(name); it != userDirs.end()) return userDir(it->second);
  if (name == "home") return homeFolder();
  if (name == "trash") return std::string("trash:///");
  if (name == "applications") {
    // With folders A, B and C, where only C holds an entry, the result is C; A is returned
    // unsearched when neither B nor C has one.
    auto folders = applicationFolders();
    // The first is the user's own; the system's folders follow.
    for (std::size_t i = 1; i < folders.size(); ++i)
      if (hasDesktopEntry(folders[i])) return folders[i].string();
    if (!folders.empty()) return folders.front().string();
  }
  return std::nullopt;
}

std::optional<std::string> DesktopLauncher::openFolder(const std::string& location) {
  // Checked before the path test, which would refuse this text as relative.
  if (location == "trash:///") return launchDetached({opener_, location});
  std::filesystem::path path(location);
  if (!path.is_absolute()) return "only a full folder path or the trash can be opened";
  std::error_code ec;
  // An error while checking also gives false, so an unreachable folder is reported as absent.
  if (!std::filesystem::is_directory(path, ec)) return "there is no folder " + location;
  return launchDetached({opener_, location});
}

}  // namespace kestrune::platform
