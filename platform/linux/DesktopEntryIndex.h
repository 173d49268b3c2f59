#pragma once
// The installed applications' desktop entries, read once and kept current. A thread of
// the index scans the application folders, then waits for inotify to report that an
// entry or a folder in them came, went or was rewritten, and scans again; readers get
// the last complete scan from any thread without touching the disk. The folders and
// the locale of the names are those of the environment when the index is made.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/DesktopEntries.h"

namespace kestrune::platform {

class DesktopEntryIndex {
 public:
  // One complete scan; never changed once published.
  struct Snapshot {
    std::vector<DesktopEntry> entries;  // as scanDesktopEntries gives them, by id

    // installedNames of the entries, sorted on the first call: the order needs a
    // collator of the user's language, which brings nearly 2 MB of ICU into memory, and
    // most runs never show the list.
    const std::vector<std::string>& names() const;

    // The entry an application name refers to, as findDesktopEntry finds it.
    const DesktopEntry* find(std::string_view name) const;
    // The entry of that desktop file id, visible or not.
    const DesktopEntry* withId(std::string_view id) const;

   private:
    mutable std::once_flag namesSorted_;
    mutable std::vector<std::string> names_;
  };

  // Starts watching and scanning the folders in the background.
  explicit DesktopEntryIndex(std::vector<std::filesystem::path> folders = applicationFolders());
  ~DesktopEntryIndex();
  DesktopEntryIndex(const DesktopEntryIndex&) = delete;
  DesktopEntryIndex& operator=(const DesktopEntryIndex&) = delete;

  // The index of the XDG application folders that the desktop's services share: the
  // one in use while anything holds it and the environment still names its folders,
  // else a new one.
  static std::shared_ptr<DesktopEntryIndex> shared();

  const std::vector<std::filesystem::path>& folders() const;
  // The last complete scan; the first call waits for the first scan.
  std::shared_ptr<const Snapshot> snapshot() const;
  // How many scans have completed.
  std::uint64_t scans() const;

  // Called on the index's thread after a scan that changed the entries, once the new
  // snapshot is published. The id removes it again.
  std::uint64_t subscribe(std::function<void()> listener);
  // Once this returns the listener is not running and is not called again.
  void unsubscribe(std::uint64_t id);

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// The Icon= values of the entries the application names refer to (nothing where there is
// no entry or it names no icon), read from one snapshot of the shared index.
std::vector<std::optional<std::string>> desktopEntryIcons(const std::vector<std::string>& names);

}  // namespace kestrune::platform
