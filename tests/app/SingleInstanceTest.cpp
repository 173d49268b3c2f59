/*
 * Checks which folder the single-instance socket path may use by planting different things under
 * the expected name and asking for the path each time. Each case rebuilds a bystander folder with
 * a file in it, plants its own entry, then compares the returned path, the log and the bystander.
 * The environment and the log sink are process-wide, so the test redirects them first and puts
 * them back at the end.
 */
#include "app/SingleInstance.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/Log.h"

namespace fs = std::filesystem;

namespace kestrune::app {

namespace {

// Reads the entry itself without following a link, so a link cannot pass for the folder it points
// to.
unsigned modeOf(const fs::path& p) { return static_cast<unsigned>(fs::symlink_status(p).permissions()); }

// Without a runtime folder the socket goes into "kestrune-<uid>" under TMPDIR; whatever
// is planted under that name, only a private folder of this user is used, and nothing
// the name leads to is changed.
TEST(SingleInstance, SocketFolderInTheTemporaryFolderMustBePrivate) {
  // The process id keeps runs at the same time apart, and leftovers under a reused id are cleared
  // first.
  const fs::path tmp = fs::temp_directory_path() / ("kestrune-single-" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  // Copied into strings because the pointer from getenv may not outlive the setenv below.
  const std::string oldTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  const std::string oldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  std::vector<std::string> logged;
  setLogSink([&](std::string_view line) { logged.emplace_back(line); });

  const fs::path folder = tmp / ("kestrune-" + std::to_string(::getuid()));
  const fs::path victim = tmp / "victim";
  struct Case {
    const char* what;
    std::function<bool()> plant;  // false: cannot be set up here
    bool used;
  } cases[] = {
      {"nothing there", [] { return true; }, true},
      {"a private folder",
       [&] {
         fs::create_directory(folder);
         // Set explicitly, as the mode of a new folder depends on the umask.
         fs::permissions(folder, fs::perms(0700));
         return true;
       },
       true},
      {"a link to a folder", [&] { return fs::create_directory_symlink(victim, folder), true; }, false},
      {"a link to nowhere", [&] { return fs::create_directory_symlink(tmp / "missing", folder), true; }, false},
      {"a folder others may enter",
       [&] {
         fs::create_directory(folder);
         fs::permissions(folder, fs::perms(0755));
         return true;
       },
       false},
      {"a file", [&] { return static_cast<bool>(std::ofstream(folder) << "x"); }, false},
      {"another user's folder",
       [&] {
         fs::create_directory(folder);
         fs::permissions(folder, fs::perms(0700));
         // Without the right to give files away chown fails, and the case is skipped.
         return ::chown(folder.c_str(), ::getuid() + 1, static_cast<gid_t>(-1)) == 0;  // root only
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directory(victim);
    fs::permissions(victim, fs::perms(0755));
    std::ofstream(victim / "kestrune.socket") << "keep me";
    logged.clear();
    if (!c.plant()) {
      fs::remove_all(folder);
      continue;
    }

    auto path = SingleInstance::socketPath();
    if (c.used) {
      ASSERT_TRUE(path);
      EXPECT_EQ(path->toStdString(), (folder / "kestrune.socket").string());
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
      EXPECT_EQ(modeOf(folder), 0700u);
      EXPECT_TRUE(logged.empty());
    } else {
      EXPECT_FALSE(path);
      EXPECT_EQ(logged.size(), 1u);
    }
    // Had a mode change followed the planted link, this would read 0700 instead of 0755.
    EXPECT_EQ(modeOf(victim), 0755u);
    std::ifstream in(victim / "kestrune.socket");
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "keep me");
    // Removes a planted link itself, not its target, so the bystander needs its own removal.
    fs::remove_all(folder);
    fs::remove_all(victim);
  }

  // The sink holds a reference to the local list, so it must go before the test returns.
  setLogSink(nullptr);
  setenv("TMPDIR", oldTmp.c_str(), 1);
  if (oldTmp.empty()) unsetenv("TMPDIR");
  if (!oldRuntime.empty()) setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
  fs::remove_all(tmp);
}

}  // namespace

}  // namespace kestrune::app
