#include "platform/linux/DesktopEntryIndex.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "model/Log.h"

namespace kestrune::platform {
namespace fs = std::filesystem;

namespace {

// What is watched in an applications folder and its subfolders: entries and folders
// that come, go, are renamed, rewritten or change permissions, and the folder itself.
constexpr std::uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                       IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Where an applications folder does not exist yet: its nearest existing parent, for the
// next folder of the path appearing.
constexpr std::uint32_t parentEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Changes usually come in bursts (a package installs many entries, an editor writes a
// file in steps): the scan waits until the folders are this quiet, but no longer than
// the longest delay.
constexpr int quietMs = 100;
constexpr auto longestDelay = std::chrono::seconds(2);
// Without inotify (the user's limit of instances reached) the folders are scanned again
// this often.
constexpr int unwatchedRescanMs = 10000;

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

const DesktopEntry* DesktopEntryIndex::Snapshot::find(std::string_view name) const {
  return findDesktopEntry(entries, name);
}

const DesktopEntry* DesktopEntryIndex::Snapshot::withId(std::string_view id) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), id,
                             [](const DesktopEntry& e, std::string_view wanted) { return e.id < wanted; });
  return it != entries.end() && it->id == id ? &*it : nullptr;
}

const std::vector<std::string>& DesktopEntryIndex::Snapshot::names() const {
  std::call_once(namesSorted_, [this] { names_ = installedNames(entries); });
  return names_;
}

struct DesktopEntryIndex::Impl {
  std::vector<fs::path> folders;
  std::vector<std::string> locales;

  mutable std::mutex m;
  mutable std::condition_variable firstScan;
  std::shared_ptr<const Snapshot> current;
  std::uint64_t scans = 0;

  std::mutex listenersMutex;
  // Held while listeners run, so that unsubscribing waits for a running call.
  std::recursive_mutex calling;
  std::map<std::uint64_t, std::function<void()>> listeners;
  std::uint64_t lastId = 0;

  int stopFd = -1;
  int watchFd = -1;
  // Watch descriptor → the name of the folder awaited in it; empty for a watched
  // applications folder or subfolder, where every entry counts.
  std::map<int, std::string> awaited;
  bool warnedUnwatched = false;
  std::thread thread;

  void run() {
    while (true) {
      watch();
      scan();
      if (!waitForChange()) return;
    }
  }

  // Watches are set before the scan, so nothing that changes during it is missed.
  void watch() {
    if (watchFd >= 0) ::close(watchFd);
    awaited.clear();
    watchFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watchFd < 0) {
      if (!warnedUnwatched)
        logLine("cannot watch the application folders; installed applications are read again every few seconds");
      warnedUnwatched = true;
      return;
    }
    for (const auto& folder : folders) {
      std::error_code ec;
      if (fs::is_directory(folder, ec)) {
        add(folder, folderEvents, {});
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
          std::error_code de;
          if (!it->is_directory(de)) continue;
          // The folders the scan reads get a watch; it does not go deeper.
          if (it.depth() >= desktopEntryScanDepth) {
            it.disable_recursion_pending();
            continue;
          }
          add(it->path(), folderEvents, {});
        }
        continue;
      }
      // The nearest existing parent, awaiting the next folder on the way down.
      fs::path below = folder;
      for (fs::path parent = folder.parent_path(); !parent.empty(); parent = parent.parent_path()) {
        if (fs::is_directory(parent, ec)) {
          add(parent, parentEvents, below.filename().string());
          break;
        }
        below = parent;
        if (parent == parent.root_path()) break;
      }
    }
  }

  void add(const fs::path& path, std::uint32_t events, std::string awaitedName) {
    const int wd = ::inotify_add_watch(watchFd, path.c_str(), events);
    if (wd < 0) return;
    // One folder can be both a parent awaited in and a watched folder: every entry counts.
    auto [it, added] = awaited.emplace(wd, awaitedName);
    if (!added && awaitedName.empty()) it->second.clear();
  }

  void scan() {
    auto next = std::make_shared<Snapshot>();
    next->entries = scanDesktopEntries(folders, locales);
    bool changed = false;
    {
      std::lock_guard lock(m);
      changed = current && current->entries != next->entries;
      current = std::move(next);
      ++scans;
    }
    firstScan.notify_all();
    if (changed) notify();
  }

  void notify() {
    std::lock_guard call(calling);
    std::vector<std::function<void()>> copy;
    {
      std::lock_guard lock(listenersMutex);
      for (const auto& [id, listener] : listeners) copy.push_back(listener);
    }
    for (const auto& listener : copy) listener();
  }

  // Reads the pending events; true when one of them may change the entries.
  bool readEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    bool relevant = false;
    while (true) {
      const auto n = ::read(watchFd, buffer, sizeof buffer);
      if (n <= 0) return relevant;
      for (ssize_t pos = 0; pos < n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buffer + pos);
        pos += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        const std::string_view name = ev->len ? std::string_view(ev->name) : std::string_view();
        if (ev->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
          relevant = true;
          continue;
        }
        auto it = awaited.find(ev->wd);
        if (it == awaited.end()) continue;
        if (!it->second.empty()) {
          relevant = relevant || name == it->second;
          continue;
        }
        // Other files (the caches update-desktop-database writes) change no entry.
        relevant = relevant || (ev->mask & IN_ISDIR) || endsWith(name, ".desktop");
      }
    }
  }

  // Waits for a change of the folders, then for them to be quiet; false when the index
  // is going away.
  bool waitForChange() {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {watchFd, POLLIN, 0}};
    const nfds_t count = watchFd >= 0 ? 2 : 1;
    while (true) {
      const int ready = ::poll(fds, count, watchFd >= 0 ? -1 : unwatchedRescanMs);
      if (ready < 0 && errno == EINTR) continue;
      if (fds[0].revents) return false;
      if (watchFd < 0) return true;
      if (ready > 0 && readEvents()) break;
    }
    const auto until = std::chrono::steady_clock::now() + longestDelay;
    while (std::chrono::steady_clock::now() < until) {
      const int ready = ::poll(fds, 2, quietMs);
      if (ready < 0 && errno == EINTR) continue;
      if (fds[0].revents) return false;
      if (ready <= 0) break;
      readEvents();
    }
    return true;
  }
};

DesktopEntryIndex::DesktopEntryIndex(std::vector<fs::path> folders) : d(std::make_unique<Impl>()) {
  d->folders = std::move(folders);
  d->locales = localeCandidates(messageLocale());
  d->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  d->thread = std::thread([impl = d.get()] { impl->run(); });
}

DesktopEntryIndex::~DesktopEntryIndex() {
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(d->stopFd, &one, sizeof one);
  d->thread.join();
  if (d->watchFd >= 0) ::close(d->watchFd);
  ::close(d->stopFd);
}

std::shared_ptr<DesktopEntryIndex> DesktopEntryIndex::shared() {
  static std::mutex m;
  static std::weak_ptr<DesktopEntryIndex> inUse;
  const auto folders = applicationFolders();
  std::lock_guard lock(m);
  if (auto index = inUse.lock(); index && index->folders() == folders) return index;
  auto index = std::make_shared<DesktopEntryIndex>(folders);
  inUse = index;
  return index;
}

const std::vector<fs::path>& DesktopEntryIndex::folders() const { return d->folders; }

std::shared_ptr<const DesktopEntryIndex::Snapshot> DesktopEntryIndex::snapshot() const {
  std::unique_lock lock(d->m);
  d->firstScan.wait(lock, [this] { return d->current != nullptr; });
  return d->current;
}

std::uint64_t DesktopEntryIndex::scans() const {
  std::lock_guard lock(d->m);
  return d->scans;
}

std::uint64_t DesktopEntryIndex::subscribe(std::function<void()> listener) {
  std::lock_guard lock(d->listenersMutex);
  d->listeners.emplace(++d->lastId, std::move(listener));
  return d->lastId;
}

void DesktopEntryIndex::unsubscribe(std::uint64_t id) {
  std::lock_guard call(d->calling);
  std::lock_guard lock(d->listenersMutex);
  d->listeners.erase(id);
}

std::vector<std::optional<std::string>> desktopEntryIcons(const std::vector<std::string>& names) {
  const auto entries = DesktopEntryIndex::shared()->snapshot();
  std::vector<std::optional<std::string>> icons;
  icons.reserve(names.size());
  for (const auto& name : names) {
    const DesktopEntry* entry = entries->find(name);
    icons.push_back(entry ? entry->icon : std::nullopt);
  }
  return icons;
}

}  // namespace kestrune::platform
