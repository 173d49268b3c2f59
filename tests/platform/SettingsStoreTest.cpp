#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

TEST(SettingsStore, BrokenFileReadsAsEmptyAndIsReplacedOnWrite) {
  auto dir = tempDir();
  auto file = dir / "settings.json";
  std::ofstream(file) << "{not json";
  JsonSettingsStore s(file);
  EXPECT_FALSE(s.has("x"));
  s.set("x", true);
  JsonSettingsStore again(file);
  EXPECT_EQ(again.flag("x"), true);
  fs::remove_all(dir);
}

}  // namespace
