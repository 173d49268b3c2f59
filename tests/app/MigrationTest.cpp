#include "app/Migration.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>

#include "AppTestSupport.h"
#include "model/Log.h"
#include "server/PairedKeyring.h"
#include "server/PairedStore.h"
#include "testing/MemorySecretStore.h"
#include "testing/MemorySettingsStore.h"
#include "tests/TestSupport.h"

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

namespace {

// The keyring, as two programs' connections to it see it: the migration's and the
// pairing's stores are two stores over the same items. The migration's holds its first
// question until the test lets it through, as a locked keyring does while it asks the
// user for its password.
class KeyringView : public platform::SecretStore {
 public:
  KeyringView(platform::MemorySecretStore& items, bool held) : items_(items), held_(held) {}
  bool save(const std::string& service, const std::string& account, const std::string& label,
            const platform::SecretBytes& secret) override {
    hold();
    return items_.save(service, account, label, secret);
  }
  std::optional<platform::SecretBytes> find(const std::string& service, const std::string& account) override {
    hold();
    return items_.find(service, account);
  }
  bool remove(const std::string& service, const std::string& account) override {
    hold();
    return items_.remove(service, account);
  }
  std::optional<std::vector<platform::SecretItem>> list(const std::string& service) override {
    hold();
    return items_.list(service);
  }
  bool removeAll(const std::string& service) override {
    hold();
    return items_.removeAll(service);
  }

  void release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  bool waitAsked() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, testing::scaled(std::chrono::seconds(10)), [&] { return asked_; });
  }

 private:
  void hold() {
    std::unique_lock lock(mutex_);
    asked_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, testing::scaled(std::chrono::seconds(10)), [&] { return !held_; });
  }
  platform::MemorySecretStore& items_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_;
  bool asked_ = false;
};

bool spinUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < testing::scaledMs(10000))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

}  // namespace

// At start the folder and the settings move before anything reads them, the keyring items
// on the migration's own thread: the start goes on while the keyring asks the user, and
// a returning iPad is looked up once its item moved, never before.
TEST(Migration, KeyringItemsMoveWithoutHoldingTheStart) {
  testing::appForWidgets();
  Scratch s;
  fs::create_directories(s.root / "Orbelin");
  platform::MemorySecretStore items;
  const Token token(kTokenLength, 7);
  items.save(kLegacyPairedService, "ipad-1", "iPad", token);
  platform::MemorySettingsStore settings;
  settings.set("orbelin.displaysOff", "x");
  auto view = std::make_unique<KeyringView>(items, true);
  auto& held = *view;
  {
    LegacyMigration migration(s.root / "Orbelin", s.root / "Kestrune", std::move(view), settings,
                              [](const char*) -> const char* { return nullptr; });
    ASSERT_TRUE(held.waitAsked());
    // The keyring is asking the user; everything else already moved.
    EXPECT_TRUE(fs::exists(s.root / "Kestrune"));
    EXPECT_TRUE(settings.has("kestrune.displaysOff"));
    auto pairing = migration.afterKeyring(std::make_unique<KeyringView>(items, false));
    PairedKeyring keyring(*pairing);
    bool loaded = false;
    keyring.load([&] { loaded = true; });
    held.release();
    ASSERT_TRUE(spinUntil([&] { return loaded; }));
    EXPECT_TRUE(keyring.tokenMatches("ipad-1", encodeToken(token)));
  }
  EXPECT_FALSE(items.find(kLegacyPairedService, "ipad-1").has_value());
}

}  // namespace kestrune::app
