#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "model/Log.h"
#include "tests/TestSupport.h"

#include "platform/linux/JsonSettingsStore.h"
#include "testing/MemorySettingsStore.h"

using namespace kestrune::platform;
namespace fs = std::filesystem;

namespace {

fs::path tempDir() {
  auto dir = fs::temp_directory_path() / ("kestrune-settings-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void checkTypedReads(SettingsStore& s) {
  EXPECT_FALSE(s.has("k"));
  EXPECT_EQ(s.flag("k"), std::nullopt);
  s.set("k", false);
  EXPECT_TRUE(s.has("k"));
  EXPECT_EQ(s.flag("k"), false);
  s.set("k", "yes");  // another type: not a flag, but present
  EXPECT_EQ(s.flag("k"), std::nullopt);
  EXPECT_EQ(s.text("k"), "yes");
  s.set("n", 3.0);
  EXPECT_EQ(s.integer("n"), 3);
  s.set("n", 3.5);
  EXPECT_EQ(s.integer("n"), std::nullopt);
  EXPECT_EQ(s.number("n"), 3.5);
  s.set("a/b", 1);  // a slash is part of the key, not a group
  EXPECT_EQ(s.integer("a/b"), 1);
  EXPECT_FALSE(s.has("a"));
  s.remove("k");
  EXPECT_FALSE(s.has("k"));
}

TEST(SettingsStore, MemoryKeepsAbsentFalseAndOtherTypesApart) {
  MemorySettingsStore s;
  checkTypedReads(s);
}

TEST(SettingsStore, JsonFileKeepsValuesAcrossInstances) {
  auto dir = tempDir();
  auto file = dir / "Kestrune" / "settings.json";
  {
    JsonSettingsStore s(file);
    checkTypedReads(s);
    s.set("fetchQuote", false);
  }
  JsonSettingsStore again(file);
  EXPECT_EQ(again.flag("fetchQuote"), false);
  EXPECT_EQ(again.integer("a/b"), 1);
  fs::remove_all(dir);
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A file that could not be read is kept beside the new one before it is replaced, under
// a dated name that never replaces an earlier copy; a file that was read is not copied.
TEST(SettingsStore, UnreadableFileIsKeptUnderADatedNameBeforeItIsReplaced) {
  auto dir = tempDir();
  auto file = dir / "settings.json";
  std::vector<std::string> logged;
  kestrune::setLogSink([&](std::string_view line) { logged.emplace_back(line); });
  setenv("TZ", "UTC", 1);
  tzset();
  const auto fixed = [] { return std::chrono::system_clock::from_time_t(1700000000); };
  const std::string stamp = "settings-unreadable-20231114-221320";
  // Nested too deep to copy or write back without running out of stack.
  const std::string deep =
      "{\"fetchQuote\": true, \"nested\": " + std::string(200000, '[') + std::string(200000, ']') + "}";
  for (const std::string& broken : {std::string("{\"fetchQuote\": true, typo"), std::string("[1, 2]"), deep}) {
    std::ofstream(file) << broken;
    JsonSettingsStore s(file);
    s.setNow(fixed);
    EXPECT_FALSE(s.has("fetchQuote"));
    s.set("x", true);
    s.set("y", true);  // the copy is made once
    s.flush();
    EXPECT_EQ(JsonSettingsStore(file).flag("x"), true);
  }
  EXPECT_EQ(readAll(dir / (stamp + ".json")), "{\"fetchQuote\": true, typo");
  EXPECT_EQ(readAll(dir / (stamp + " 2.json")), "[1, 2]");
  EXPECT_TRUE(readAll(dir / (stamp + " 3.json")) == deep);
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "kept the unreadable settings file as " + stamp + ".json"), 1);
  {
    JsonSettingsStore fine(file);
    fine.set("z", true);
  }
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 4u);
  kestrune::setLogSink(nullptr);
  fs::remove_all(dir);
}

TEST(SettingsStore, ReplacedFileKeepsItsModeAndLeftoversAreRemoved) {
  auto dir = tempDir();
  auto file = dir / "settings.json";
  {
    JsonSettingsStore s(file);
    s.set("a", 1);
  }
  fs::permissions(file, fs::perms(0600));
  JsonSettingsStore(file).set("b", 2);
  EXPECT_EQ(static_cast<unsigned>(fs::status(file).permissions()), 0600u);

  for (const char* name :
       {".settings.json.kestrune-tmp-Ab12Cd", ".settings.json.kestrune-tmp-Ab12C", ".settings.json.backup",
        ".deck.json.kestrune-tmp-Ab12Cd", "settings.json.kestrune-tmp-Ab12Cd"})
    std::ofstream(dir / name) << "x";
  fs::create_directory(dir / ".settings.json.kestrune-tmp-Folder");
  EXPECT_EQ(JsonSettingsStore::removeLeftovers(file), std::vector<std::string>{".settings.json.kestrune-tmp-Ab12Cd"});
  EXPECT_FALSE(fs::exists(dir / ".settings.json.kestrune-tmp-Ab12Cd"));
  EXPECT_TRUE(fs::exists(dir / ".settings.json.kestrune-tmp-Ab12C"));
  EXPECT_TRUE(fs::exists(dir / ".settings.json.backup"));
  EXPECT_TRUE(fs::exists(dir / ".deck.json.kestrune-tmp-Ab12Cd"));
  EXPECT_TRUE(fs::is_directory(dir / ".settings.json.kestrune-tmp-Folder"));
  EXPECT_TRUE(JsonSettingsStore::removeLeftovers(dir / "missing" / "settings.json").empty());
  fs::remove_all(dir);
}

// Texts read from the desktop need not be UTF-8: the store keeps them as given while it
// runs and writes their stray bytes as U+FFFD, the other settings with them.
TEST(SettingsStore, TextThatIsNotUtf8IsWrittenWithItsStrayBytesReplaced) {
  auto dir = tempDir();
  auto file = dir / "settings.json";
  {
    JsonSettingsStore s(file);
    s.set("fetchQuote", false);
    s.set("app", std::string("caf\xe9"));
    s.set(std::string("caf\xe9"), 1);
    EXPECT_EQ(s.text("app"), std::string("caf\xe9"));
    s.flush();
  }
  JsonSettingsStore again(file);
  EXPECT_EQ(again.flag("fetchQuote"), false);
  EXPECT_EQ(again.text("app"), "caf\uFFFD");
  EXPECT_EQ(again.integer("caf\uFFFD"), 1);
  fs::remove_all(dir);
}

// A settings file that is a link (kept with the user's other settings elsewhere) stays
// one, and the file it names receives the changes; a link that leads nowhere is replaced.
TEST(SettingsStore, LinkedFileStaysLinkedAndReceivesTheChanges) {
  struct Case {
    bool targetThere;
    bool staysLink;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    auto dir = tempDir();
    auto file = dir / "Kestrune" / "settings.json";
    auto kept = dir / "dotfiles" / "kestrune.json";
    fs::create_directories(kept.parent_path());
    fs::create_directories(file.parent_path());
    if (c.targetThere) std::ofstream(kept) << "{\"fetchQuote\": false}";
    fs::create_symlink(kept, file);
    {
      JsonSettingsStore s(file);
      s.set("x", true);
    }
    EXPECT_EQ(fs::is_symlink(file), c.staysLink) << c.targetThere;
    JsonSettingsStore again(file);
    EXPECT_EQ(again.flag("x"), true) << c.targetThere;
    EXPECT_EQ(again.flag("fetchQuote"), c.targetThere ? std::optional<bool>(false) : std::nullopt);
    EXPECT_EQ(JsonSettingsStore(kept).flag("x"), c.targetThere ? std::optional<bool>(true) : std::nullopt);
    fs::remove_all(dir);
  }
}

// A burst of changes: each read sees the newest value at once, the writer writes the
// newest settings, and a store that goes writes what it had not written yet.
TEST(SettingsStore, BurstsAreReadAtOnceAndTheNewestIsWritten) {
  auto dir = tempDir();
  auto file = dir / "settings.json";
  {
    JsonSettingsStore s(file);
    for (int i = 1; i <= 2000; ++i) {
      s.set("count", i);
      ASSERT_EQ(s.integer("count"), i);
      if (i % 500 == 0) s.remove("gone");
      s.set("gone", true);
    }
    s.flush();
    JsonSettingsStore written(file);
    EXPECT_EQ(written.integer("count"), 2000);
    EXPECT_EQ(written.flag("gone"), true);
    // Changes right before the end are written by the store's destruction.
    s.set("count", 2001);
    s.remove("gone");
  }
  JsonSettingsStore after(file);
  EXPECT_EQ(after.integer("count"), 2001);
  EXPECT_FALSE(after.has("gone"));
  fs::remove_all(dir);
}

// The program killed in the middle of a burst of changes leaves a whole settings file: one
// of the sets of settings it held, never a part of one.
TEST(SettingsStore, KilledDuringABurstLeavesAWholeFile) {
  auto dir = tempDir();
  auto file = dir / "settings.json";
  // Large enough that a write takes a while, so the kill finds writes under way.
  const std::string pad(1 << 16, 'p');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    JsonSettingsStore s(file);
    for (int i = 1;; ++i) {
      s.set("pad", pad);
      s.set("count", i);
    }
  }
  // Waits until the child's writes are well under way.
  const auto until = std::chrono::steady_clock::now() + kestrune::testing::scaled(std::chrono::seconds(20));
  bool busy = false;
  while (!busy && std::chrono::steady_clock::now() < until) {
    JsonSettingsStore seen(file);
    busy = seen.integer("count").value_or(0) > 50;
    if (!busy) std::this_thread::yield();
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(busy) << "the child wrote no settings";
  std::ifstream in(file, std::ios::binary);
  const auto parsed = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(parsed.is_object());
  EXPECT_EQ(parsed.value("pad", std::string()), pad);
  EXPECT_GT(parsed.value("count", 0), 50);
  // A write the kill cut short leaves at most its temporary file, which the next start
  // removes.
  JsonSettingsStore::removeLeftovers(file);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);
  fs::remove_all(dir);
}

}  // namespace
