#include "app/Migration.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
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

// Only a folder, or a link (which may lead to one on a drive not mounted now), is the old
// data folder: a plain file of that name is no one's data of this program and stays.
TEST(Migration, OnlyAFolderOrALinkIsMoved) {
  struct Case {
    const char* kind;
    bool moved;
  } cases[] = {{"folder", true}, {"link", true}, {"dangling link", true}, {"file", false}};
  for (const auto& c : cases) {
    Scratch s;
    const auto oldDir = s.root / "Orbelin", newDir = s.root / "Kestrune";
    const std::string kind = c.kind;
    if (kind == "folder") fs::create_directories(oldDir);
    if (kind == "link") fs::create_directories(s.root / "elsewhere");
    if (kind == "link" || kind == "dangling link") fs::create_directory_symlink(s.root / "elsewhere", oldDir);
    if (kind == "file") std::ofstream(oldDir) << "notes";
    EXPECT_TRUE(moveLegacyFolder(oldDir, newDir)) << kind;
    EXPECT_EQ(fs::exists(fs::symlink_status(newDir)), c.moved) << kind;
    EXPECT_EQ(fs::exists(fs::symlink_status(oldDir)), !c.moved) << kind;
  }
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
// pairing's stores are two stores over the same items. The migration's holds its
// questions from the `holdFrom`th on until the test lets them through, as a locked
// keyring does while it asks the user for its password; stopped, the question held and
// every later one fail, as a cancelled call to the keyring does.
class KeyringView : public platform::SecretStore {
 public:
  KeyringView(platform::MemorySecretStore& items, bool held, int holdFrom = 1)
      : items_(items), held_(held), holdFrom_(holdFrom) {}
  bool save(const std::string& service, const std::string& account, const std::string& label,
            const platform::SecretBytes& secret) override {
    return hold() && items_.save(service, account, label, secret);
  }
  std::optional<platform::SecretBytes> find(const std::string& service, const std::string& account) override {
    if (!hold()) return std::nullopt;
    return items_.find(service, account);
  }
  bool remove(const std::string& service, const std::string& account) override {
    return hold() && items_.remove(service, account);
  }
  std::optional<std::vector<platform::SecretItem>> list(const std::string& service) override {
    if (!hold()) return std::nullopt;
    return items_.list(service);
  }
  bool removeAll(const std::string& service) override { return hold() && items_.removeAll(service); }
  void stop() override {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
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
  // False: the call was stopped.
  bool hold() {
    std::unique_lock lock(mutex_);
    if (++calls_ < holdFrom_) return !stopped_;
    asked_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, testing::scaled(std::chrono::seconds(10)), [&] { return !held_ || stopped_; });
    return !stopped_;
  }
  platform::MemorySecretStore& items_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_;
  const int holdFrom_;
  int calls_ = 0;
  bool asked_ = false;
  bool stopped_ = false;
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

// Quitting while the keyring asks the user for its password does not wait for the user:
// the keyring call under way is stopped and the thread joined. Every item is then either
// moved or still under the old name, and the next start moves the rest.
TEST(Migration, QuittingDuringTheKeyringPromptStopsTheMoveAndLosesNothing) {
  testing::appForWidgets();
  struct Case {
    const char* name;
    int holdFrom;  // the keyring question the prompt holds
    std::vector<std::string> movedBeforeQuitting;
  };
  // The questions: the list, then for each iPad the new item, the old one, the save, the
  // old one's removal.
  const Case cases[] = {
      {"the list", 1, {}},
      {"the second iPad's save", 8, {"ipad-1"}},
      {"the second iPad's old item's removal", 9, {"ipad-1"}},
  };
  const Token first(kTokenLength, 7), second(kTokenLength, 9);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    platform::MemorySecretStore items;
    items.save(kLegacyPairedService, "ipad-1", "iPad", first);
    items.save(kLegacyPairedService, "ipad-2", "iPad mini", second);
    platform::MemorySettingsStore settings;
    const auto noEnvironment = [](const char*) -> const char* { return nullptr; };
    {
      auto view = std::make_unique<KeyringView>(items, true, c.holdFrom);
      auto& held = *view;
      LegacyMigration migration(s.root / "Orbelin", s.root / "Kestrune", std::move(view), settings, noEnvironment);
      ASSERT_TRUE(held.waitAsked());
    }  // quitting: returns without the prompt having ended
    for (const auto& [account, token] : {std::pair{"ipad-1", first}, std::pair{"ipad-2", second}}) {
      SCOPED_TRACE(account);
      const bool moved =
          std::find(c.movedBeforeQuitting.begin(), c.movedBeforeQuitting.end(), account) != c.movedBeforeQuitting.end();
      auto kept = items.find(moved ? kPairedService : kLegacyPairedService, account);
      EXPECT_EQ(kept, std::optional<platform::SecretBytes>(token));
    }

    // The next start moves what is left.
    {
      LegacyMigration migration(s.root / "Orbelin", s.root / "Kestrune", std::make_unique<KeyringView>(items, false),
                                settings, noEnvironment);
      auto pairing = migration.afterKeyring(std::make_unique<KeyringView>(items, false));
      EXPECT_EQ(pairing->find(kPairedService, "ipad-1"), std::optional<platform::SecretBytes>(first));
      EXPECT_EQ(pairing->find(kPairedService, "ipad-2"), std::optional<platform::SecretBytes>(second));
    }
    using Items = std::vector<platform::SecretItem>;
    EXPECT_EQ(items.list(kLegacyPairedService), std::optional<Items>(Items{}));
    EXPECT_EQ(items.list(kPairedService), std::optional<Items>(Items{{"ipad-1", "iPad"}, {"ipad-2", "iPad mini"}}));
  }
}

}  // namespace kestrune::app
