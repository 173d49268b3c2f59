/*
 * Answers launches, lookups and opens from state that the setters replace, after reporting each
 * call to the sink. The mutex guards that state but is held neither while reporting nor while the
 * launch hook runs.
 */
#include "testing/FakeLauncher.h"

namespace kestrune::platform {

FakeLauncher::FakeLauncher(CallSink sink) : sink_(std::move(sink)) {
  for (const char* name : {"desktop", "documents", "downloads", "applications", "home", "trash"})
    folders_[name] = std::string("/home/user/") + name;
}

std::optional<std::string> FakeLauncher::launchApp(const std::string& name) {
  reportCall(sink_, "Launcher.launchApp", Json::array({name}));
  {
    std::lock_guard lock(mutex_);
    // A set launch error wins over the installed check, so it fails installed applications too.
    if (launchError_) return launchError_;
    if (!installed_.count(name)) return "no installed application is called \"" + name + "\"";
  }
  // Run after the lock is released: the mutex is not recursive, so a hook calling setInstalled()
  // under it would deadlock.
  if (onLaunch) onLaunch(name);
  return std::nullopt;
}

std::optional<std::string> FakeLauncher::defaultApplication(const std::string& type) const {
  reportCall(sink_, "Launcher.defaultApplication", Json::array({type}));
  std::lock_guard lock(mutex_);
  auto it = defaults_.find(type);
  if (it == defaults_.end()) return std::nullopt;
  return it->second;
}

// The address is not examined; the result depends only on the open error, which openFolder()
// shares.
std::optional<std::string> FakeLauncher::openURL(const std::string& address) {
  reportCall(sink_, "Launcher.openURL", Json::array({address}));
  std::lock_guard lock(mutex_);
  return openError_;
}

std::optional<std::string> FakeLauncher::folderLocation(const std::string& name) const {
  reportCall(sink_, "Launcher.folderLocation", Json::array({name}));
  std::lock_guard lock(mutex_);
  auto it = folders_.find(name);
  if (it == folders_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FakeLauncher::openFolder(const std::string& location) {
  reportCall(sink_, "Launcher.openFolder", Json::array({location}));
  std::lock_guard lock(mutex_);
  return openError_;
}

void FakeLauncher::setInstalled(std::set<std::string> names) {
  std::lock_guard lock(mutex_);
  installed_ = std::move(names);
}

void FakeLauncher::setDefaults(std::map<std::string, std::string> defaults) {
  std::lock_guard lock(mutex_);
  defaults_ = std::move(defaults);
}

void FakeLauncher::setLaunchError(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  launchError_ = std::move(error);
}

void FakeLauncher::setOpenError(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  openError_ = std::move(error);
}

// Replaces the whole map, defaults included: after setting only "home", folderLocation("trash")
// finds nothing.
void FakeLauncher::setFolders(std::map<std::string, std::string> folders) {
  std::lock_guard lock(mutex_);
  folders_ = std::move(folders);
}

}  // namespace kestrune::platform
