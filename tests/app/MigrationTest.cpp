#include "app/Migration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "model/Log.h"
#include "server/PairedStore.h"
#include "testing/MemorySecretStore.h"
#include "testing/MemorySettingsStore.h"

namespace fs = std::filesystem;

namespace kestrune::app {

namespace {

struct Scratch {
  Scratch() {
    root = fs::temp_directory_path() / ("kestrune-migration-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(root);
  }
  ~Scratch() { fs::remove_all(root); }
  fs::path root;
};

std::vector<std::string> capturedLog;
void capture(std::string_view line) { capturedLog.emplace_back(line); }

}  // namespace

TEST(Migration, FolderMovesOnlyWhenTheNewOneIsMissing) {
  Scratch s;
  const auto oldDir = s.root / "Orbelin", newDir = s.root / "Kestrune";
  EXPECT_TRUE(moveLegacyFolder(oldDir, newDir));  // neither: nothing to do
  EXPECT_FALSE(fs::exists(newDir));

  fs::create_directories(oldDir / "templates");
  std::ofstream(oldDir / "deck.json") << "{}";
  EXPECT_TRUE(moveLegacyFolder(oldDir, newDir));
  EXPECT_TRUE(fs::exists(newDir / "deck.json"));
  EXPECT_TRUE(fs::is_directory(newDir / "templates"));
  EXPECT_FALSE(fs::exists(oldDir));

  // Both exist: nothing is moved and nothing is logged.
  fs::create_directories(oldDir);
  capturedLog.clear();
  setLogSink(capture);
  EXPECT_TRUE(moveLegacyFolder(oldDir, newDir));
  EXPECT_TRUE(capturedLog.empty());

  // A move that cannot happen is logged once and answered false.
  EXPECT_FALSE(moveLegacyFolder(oldDir, s.root / "missing" / "Kestrune"));
  setLogSink(nullptr);
  ASSERT_EQ(capturedLog.size(), 1u);
  EXPECT_EQ(capturedLog[0].rfind("could not move " + oldDir.string() + ": ", 0), 0u) << capturedLog[0];
  EXPECT_TRUE(fs::exists(oldDir));
}

TEST(Migration, QuietTestModeMovesOnlyTheFolder) {
  struct Case {
    const char* quiet;
    bool renamed;
  } cases[] = {{"1", false}, {"true", true}, {"0", true}, {nullptr, true}};
  for (const auto& c : cases) {
    Scratch s;
    fs::create_directories(s.root / "Orbelin");
    platform::MemorySecretStore secrets;
    platform::MemorySettingsStore settings;
    secrets.save(kLegacyPairedService, "ipad-1", "iPad", {1, 2, 3});
    settings.set("orbelin.displaysOff", "x");
    std::map<std::string, const char*> env;
    if (c.quiet) env["KESTRUNE_TEST_QUIET"] = c.quiet;
    migrateLegacyData(s.root / "Orbelin", s.root / "Kestrune", secrets, settings, [&](const char* name) {
      auto it = env.find(name);
      return it == env.end() ? nullptr : it->second;
    });
    EXPECT_TRUE(fs::exists(s.root / "Kestrune")) << (c.quiet ? c.quiet : "unset");
    EXPECT_EQ(secrets.find(kPairedService, "ipad-1").has_value(), c.renamed);
    EXPECT_EQ(secrets.find(kLegacyPairedService, "ipad-1").has_value(), !c.renamed);
    EXPECT_EQ(settings.has("kestrune.displaysOff"), c.renamed);
    EXPECT_EQ(settings.has("orbelin.displaysOff"), !c.renamed);
  }
}

}  // namespace kestrune::app
