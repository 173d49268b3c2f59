/*
 * Moves data kept under the old names to the new ones: the data folder, the display defaults and
 * the keyring items. migrateLegacyData does it all on the calling thread. LegacyMigration does the
 * folder and the defaults in its constructor and leaves the keyring to a thread of its own, since
 * that may wait for a prompt. Stores wrapped by afterKeyring hold back their calls until that
 * thread calls finish() on the shared Done object.
 */
#include "app/Migration.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>

#include "live/DisplayHelpers.h"
#include "model/Log.h"
#include "platform/Logging.h"
#include "platform/MainThread.h"
#include "server/PairedStore.h"

namespace fs = std::filesystem;

namespace kestrune::app {

// False means only that the rename failed. Nothing to move, or a new folder already there, counts
// as success, and two existing folders are left as they are, never merged.
bool moveLegacyFolder(const fs::path& oldFolder, const fs::path& newFolder) {
  std::error_code ec;
  // A folder, or a link that may lead to one on a drive not mounted now; a plain file of
  // that name is not the data folder, and moved it would take the new folder's place.
  const fs::file_type oldType = fs::symlink_status(oldFolder, ec).type();
  const bool oldThere = !ec && (oldType == fs::file_type::directory || oldType == fs::file_type::symlink);
  ec.clear();
  // Only a definite not_found lets the move go on. A status that cannot be read, or a dangling
  // link of that name, counts as there, so the old folder stays put.
  const bool newThere = fs::symlink_status(newFolder, ec).type() != fs::file_type::not_found;
  if (!oldThere || newThere) return true;
  ec.clear();
  // A rename does not copy between file systems; across two of them it fails, and the old folder
  // remains whole.
  fs::rename(oldFolder, newFolder, ec);
  if (ec) {
    logWarning(lcApp(), "could not move " + oldFolder.string() + ": " + ec.message());
    return false;
  }
  return true;
}

void migrateLegacyData(const fs::path& oldFolder, const fs::path& newFolder, platform::SecretStore& secrets,
                       platform::SettingsStore& settings, const std::function<const char*(const char*)>& environment) {
  moveLegacyFolder(oldFolder, newFolder);
  const char* quiet = environment ? environment("KESTRUNE_TEST_QUIET") : nullptr;
  // Only the exact value "1" is quiet, and the folder has been moved by then; the keyring and the
  // display defaults are left alone.
  if (quiet && std::strcmp(quiet, "1") == 0) return;
  PairedStore(secrets, settings).migrateKeychainService();
  Displays::migrateDefaults(settings);
}

// Held by shared pointer, because a wrapped store may outlive the LegacyMigration that made it.
struct LegacyMigration::Done {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;

  void finish() {
    std::lock_guard lock(mutex);
    done = true;
    changed.notify_all();
  }
  // False when the calling worker is being stopped before the migration ended.
  bool wait() {
    std::unique_lock lock(mutex);
    // A worker's stop flag does not notify this condition, so the wait wakes every 20 ms to look
    // at it. If finish() comes after 50 ms, two waits time out and the third is notified. A
    // migration already done returns true even to a worker that is stopping.
    while (!done)
      if (!changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; }) && platform::workerStopping())
        return false;
    return true;
  }
};

namespace {

// A caller stopped while waiting gets false or nullopt, and the wrapped store is not called.
class AfterMigration : public platform::SecretStore {
 public:
  AfterMigration(std::unique_ptr<platform::SecretStore> store, std::shared_ptr<LegacyMigration::Done> done)
      : store_(std::move(store)), done_(std::move(done)) {}
  bool save(const std::string& service, const std::string& account, const std::string& label,
            const platform::SecretBytes& secret) override {
    return done_->wait() && store_->save(service, account, label, secret);
  }
  std::optional<platform::SecretBytes> find(const std::string& service, const std::string& account) override {
    if (!done_->wait()) return std::nullopt;
    return store_->find(service, account);
  }
  bool remove(const std::string& service, const std::string& account) override {
    return done_->wait() && store_->remove(service, account);
  }
  std::optional<std::vector<platform::SecretItem>> list(const std::string& service) override {
    if (!done_->wait()) return std::nullopt;
    return store_->list(service);
  }
  bool removeAll(const std::string& service) override { return done_->wait() && store_->removeAll(service); }
  // Passed on without waiting, since a stop that waited for the migration could not cut anything
  // short.
  void stop() override { store_->stop(); }

 private:
  std::unique_ptr<platform::SecretStore> store_;
  std::shared_ptr<LegacyMigration::Done> done_;
};

}  // namespace

LegacyMigration::LegacyMigration(const fs::path& oldFolder, const fs::path& newFolder,
                                 std::unique_ptr<platform::SecretStore> legacySecrets,
                                 platform::SettingsStore& settings,
                                 const std::function<const char*(const char*)>& environment)
    : done_(std::make_shared<Done>()), legacySecrets_(std::move(legacySecrets)) {
  moveLegacyFolder(oldFolder, newFolder);
  const char* quiet = environment ? environment("KESTRUNE_TEST_QUIET") : nullptr;
  if (quiet && std::strcmp(quiet, "1") == 0) {
    // No thread will run, so the gate is opened here; otherwise the wrapped stores would wait for
    // good.
    done_->finish();
    return;
  }
  // Finished before the thread starts, so the two migrations do not work on the settings at the
  // same time.
  Displays::migrateDefaults(settings);
  // The thread borrows legacySecrets_, stopping_ and the settings; the destructor joins it before
  // the members go, and the settings must outlive this object.
  keyring_ = std::thread([done = done_, &secrets = *legacySecrets_, &settings, &stopping = stopping_] {
    // Linux allows 15 characters in a thread name; this one has 13.
    pthread_setname_np(pthread_self(), "kestrune.migr");
    platform::setWorkerStopFlag(&stopping);
    PairedStore(secrets, settings).migrateKeychainService();
    done->finish();
  });
}

LegacyMigration::~LegacyMigration() {
  if (!keyring_.joinable()) return;
  // Quitting does not wait for the keyring's prompt: the call under way ends as a failed
  // one, and the items not copied yet stay under the old name for the next start.
  stopping_ = true;
  // The flag is raised before the call is broken off, so the thread finds it set when that call
  // returns. Joining first could wait on the prompt. The thread still reaches finish(), so waiting
  // stores are released after a cut-short migration too.
  legacySecrets_->stop();
  keyring_.join();
}

std::unique_ptr<platform::SecretStore> LegacyMigration::afterKeyring(
    std::unique_ptr<platform::SecretStore> store) const {
  return std::make_unique<AfterMigration>(std::move(store), done_);
}

}  // namespace kestrune::app
