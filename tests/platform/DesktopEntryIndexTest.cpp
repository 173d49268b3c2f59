/*
 * Checks that an index of desktop entries keeps up with its folders while files are added,
 * rewritten, moved and removed. DataFolders first points the XDG variables at a temporary folder,
 * then an index is built from them. A test changes files and calls waitUntil, which rechecks the
 * index's current snapshot on each change notice. The DataFolders object has to exist before the
 * index is asked for, because the environment decides which folders are watched.
 */
#include "platform/linux/DesktopEntryIndex.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/linux/X11Workspace.h"
#include "tests/TestSupport.h"
#include "tests/platform/QtApp.h"

using namespace kestrune::platform;
namespace fs = std::filesystem;
using Snapshot = DesktopEntryIndex::Snapshot;

namespace {

// Data folders of the test's own; the process's variables come back afterwards.
class DataFolders {
 public:
  // Sets paths but creates neither data folder, so a test can start with both missing.
  DataFolders() {
    // Records just the variables that are set; the others end up unset again.
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
    ::setenv("XDG_DATA_HOME", (folder.path() / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (folder.path() / "system").c_str(), 1);
  }
  // Runs before `folder` is destroyed, so the variables no longer name the temporary folder when
  // it goes. Unsetting comes first, as `saved_` may lack a variable that was not set before.
  ~DataFolders() {
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DATA_DIRS");
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  kestrune::testing::TempFolder folder;

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

std::string entry(const std::string& name, const std::string& extra = {}) {
  // `extra` holds whole lines with their line ends, and they land in the same group.
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

// Waits, on the index's change notices, until its entries pass the check.
bool waitUntil(DesktopEntryIndex& index, const std::function<bool(const Snapshot&)>& done) {
  std::mutex m;
  std::condition_variable changed;
  // Subscribing comes before the first check, so a change in between is not missed. Taking the
  // mutex in the callback keeps a notice from slipping in between a failed check and the start of
  // the wait.
  const auto id = index.subscribe([&] {
    std::lock_guard lock(m);
    changed.notify_all();
  });
  std::unique_lock lock(m);
  // The condition is checked once before any waiting, so a change the index has already taken in
  // passes without a further notice.
  const bool passed = changed.wait_for(lock, kestrune::testing::scaled(std::chrono::seconds(20)),
                                       [&] { return done(*index.snapshot()); });
  // Released first, so a callback blocked on the mutex can finish while the subscription is being
  // removed.
  lock.unlock();
  // The callback refers to the local mutex and condition variable, so it must not stay subscribed
  // after this function returns.
  index.unsubscribe(id);
  return passed;
}

bool has(const Snapshot& s, const std::string& name) { return s.find(name) != nullptr; }

}  // namespace

TEST(DesktopEntryIndex, FollowsEntriesThatComeAndGo) {
  DataFolders env;
  env.folder.write("data/applications/present.desktop", entry("Present"));
  env.folder.write("system/applications/shared.desktop", entry("System Copy"));
  // Both files are written before this call, so the first snapshot already has them.
  const auto index = DesktopEntryIndex::shared();
  EXPECT_EQ(index->folders(), (std::vector<fs::path>{env.folder.path() / "data/applications",
                                                     env.folder.path() / "system/applications"}));
  EXPECT_EQ(index->snapshot()->names(), (std::vector<std::string>{"Present", "System Copy"}));
  EXPECT_EQ(DesktopEntryIndex::shared(), index) << "one index while it is in use";

  // `done` must be false until `change` has run, or the step would pass without showing anything.
  struct Step {
    const char* what;
    std::function<void()> change;
    std::function<bool(const Snapshot&)> done;
  };
  // The steps build on each other and cannot be reordered freely: the removals undo earlier
  // additions. The rewritten entry must keep its id while its name can no longer be found, which
  // tells NoDisplay apart from a deleted file.
  const Step steps[] = {
      {"a new entry", [&] { env.folder.write("data/applications/dropped.desktop", entry("Dropped")); },
       [](const Snapshot& s) { return has(s, "Dropped"); }},
      {"an entry in a new subfolder", [&] { env.folder.write("data/applications/vendor/tool.desktop", entry("Tool")); },
       [](const Snapshot& s) { return s.withId("vendor-tool") && s.withId("vendor-tool")->name == "Tool"; }},
      {"an entry rewritten in place",
       [&] { env.folder.write("data/applications/present.desktop", entry("Present", "NoDisplay=true\n")); },
       [](const Snapshot& s) { return !has(s, "Present") && s.withId("present"); }},
      {"the user's copy hides the system's",
       [&] { env.folder.write("data/applications/shared.desktop", entry("System Copy", "Hidden=true\n")); },
       [](const Snapshot& s) { return !has(s, "System Copy"); }},
      {"a removed entry", [&] { fs::remove(env.folder.path() / "data/applications/dropped.desktop"); },
       [](const Snapshot& s) { return !has(s, "Dropped"); }},
      {"a removed subfolder", [&] { fs::remove_all(env.folder.path() / "data/applications/vendor"); },
       [](const Snapshot& s) { return !s.withId("vendor-tool"); }},
      {"an entry moved in",
       [&] {
         // Written outside the watched folders and then renamed, so the finished file arrives by a
         // move, with no write inside the folder.
         env.folder.write("elsewhere/moved.desktop", entry("Moved"));
         fs::rename(env.folder.path() / "elsewhere/moved.desktop",
                    env.folder.path() / "system/applications/moved.desktop");
       },
       [](const Snapshot& s) { return has(s, "Moved"); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_TRUE(waitUntil(*index, step.done));
  }
  // Present now has NoDisplay, System Copy is hidden by the user's copy, and the dropped and
  // vendor entries are deleted, which leaves the one moved in.
  EXPECT_EQ(index->snapshot()->names(), (std::vector<std::string>{"Moved"}));
}

TEST(DesktopEntryIndex, AnApplicationsFolderMadeLaterIsWatched) {
  DataFolders env;  // neither data folder exists yet
  DesktopEntryIndex index(applicationFolders());
  EXPECT_TRUE(index.snapshot()->entries.empty());
  // This creates data, then applications, then the file in quick succession; the entry must be
  // found even if it is there before its folder is watched.
  env.folder.write("data/applications/late.desktop", entry("Late"));
  EXPECT_TRUE(waitUntil(index, [](const Snapshot& s) { return has(s, "Late"); }));
  env.folder.write("system/applications/later.desktop", entry("Later"));
  EXPECT_TRUE(waitUntil(index, [](const Snapshot& s) { return has(s, "Later"); }));
  // The folder goes and comes back: still watched.
  fs::remove_all(env.folder.path() / "data");
  // Waiting for the entry to go makes sure the index has noticed the removal before the folder is
  // made again.
  EXPECT_TRUE(waitUntil(index, [](const Snapshot& s) { return !has(s, "Late"); }));
  env.folder.write("data/applications/again.desktop", entry("Again"));
  EXPECT_TRUE(waitUntil(index, [](const Snapshot& s) { return has(s, "Again"); }));
}

TEST(DesktopEntryIndex, AnotherEnvironmentGetsAnIndexOfItsOwn) {
  // Outlives the inner scope so that the first index is still in use when the second is asked for.
  // Both being alive also makes comparing the pointers meaningful.
  std::shared_ptr<DesktopEntryIndex> first;
  {
    DataFolders env;
    first = DesktopEntryIndex::shared();
  }
  DataFolders other;
  const auto second = DesktopEntryIndex::shared();
  EXPECT_NE(first, second);
  EXPECT_EQ(second->folders().front(), other.folder.path() / "data/applications");
}

// The list of installed applications the iPad asks for is the index's: asking scans
// nothing, however often.
TEST(DesktopEntryIndex, TheWorkspaceAnswersFromTheIndexWithoutAScan) {
  kestrune::test::app();
  DataFolders env;
  env.folder.write("data/applications/viewer.desktop", entry("Viewer"));
  const auto index = DesktopEntryIndex::shared();
  X11Workspace workspace(":65000", index);  // no X server there; the names need none
  EXPECT_EQ(workspace.installedAppNames(), std::vector<std::string>{"Viewer"});
  // Taken after the first answer, so the count includes whatever scans it took to get ready; the
  // five further answers must add none.
  const auto scans = index->scans();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(workspace.installedAppNames(), std::vector<std::string>{"Viewer"});
  EXPECT_EQ(index->scans(), scans);

  env.folder.write("data/applications/editor.desktop", entry("Editor"));
  EXPECT_TRUE(waitUntil(*index, [](const Snapshot& s) { return has(s, "Editor"); }));
  // The workspace is not told about the new file; it shows up because the workspace reads the same
  // index.
  EXPECT_EQ(workspace.installedAppNames(), (std::vector<std::string>{"Editor", "Viewer"}));
}
