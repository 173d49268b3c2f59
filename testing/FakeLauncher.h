#pragma once
// Opening things, in memory: every call is reported ("Launcher.openURL ["https://…"]")
// and answered from settable state; nothing is started. Thread-safe.
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "platform/Launcher.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeLauncher : public Launcher {
 public:
  explicit FakeLauncher(CallSink sink = nullptr);
  // Fails for a name that is not installed, or with the launch error when one is set;
  // on success tells onLaunch (outside the lock).
  std::optional<std::string> launchApp(const std::string& name) override;
  // The default set for the type, if any.
  std::optional<std::string> defaultApplication(const std::string& type) const override;
  // Fail with the open error when one is set.
  std::optional<std::string> openURL(const std::string& address) override;
  std::optional<std::string> folderLocation(const std::string& name) const override;
  std::optional<std::string> openFolder(const std::string& location) override;

  void setInstalled(std::set<std::string> names);
  // The default application of each type, by desktop file id.
  void setDefaults(std::map<std::string, std::string> defaults);
  void setLaunchError(std::optional<std::string> error);
  void setOpenError(std::optional<std::string> error);
  // Where each folder is; by default "/home/user/<name>" for the usual names.
  void setFolders(std::map<std::string, std::string> folders);
  // Told the name of every application started; set before use.
  std::function<void(const std::string&)> onLaunch;

 private:
  CallSink sink_;
  mutable std::mutex mutex_;
  std::set<std::string> installed_;
  std::optional<std::string> launchError_, openError_;
  std::map<std::string, std::string> folders_;
  std::map<std::string, std::string> defaults_;
};

}  // namespace kestrune::platform
