#pragma once
// The start-up move from the program's former name: its data folder, its keyring items
// and its display setting.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"

namespace kestrune::app {

// Moves the old folder (a folder or a link) to the new place when only the old one
// exists. True when there was nothing to do or the move succeeded; false (and one log
// line) when it failed.
bool moveLegacyFolder(const std::filesystem::path& oldFolder, const std::filesystem::path& newFolder);

// The whole migration, here and now; never fails. The folder always moves; with
// KESTRUNE_TEST_QUIET set to "1" in `environment` the keyring items and the settings
// keep their old names.
void migrateLegacyData(const std::filesystem::path& oldFolder, const std::filesystem::path& newFolder,
                       platform::SecretStore& secrets, platform::SettingsStore& settings,
                       const std::function<const char*(const char*)>& environment);

// The same migration as the program runs it at start. The folder and the settings move
// before the constructor returns. The keyring items move on a thread of this object's
// own: each keyring question is a D-Bus round trip, and a keyring that is locked asks
// the user, for as long as the user takes, so the program starts listening without
// waiting for them, and quits without waiting for them either. The pairing store passes through `afterKeyring`: its
// questions wait there, on the thread that asks them (the pairing keyring's worker), until the items moved, so no
// paired iPad is looked up under the new name before its item is there.
class LegacyMigration {
 public:
  LegacyMigration(const std::filesystem::path& oldFolder, const std::filesystem::path& newFolder,
                  std::unique_ptr<platform::SecretStore> legacySecrets, platform::SettingsStore& settings,
                  const std::function<const char*(const char*)>& environment);
  // Stops the keyring items' move where it is (a prompt of the keyring is cancelled) and
  // joins its thread. An item is removed under the old name only once it was stored
  // under the new one, so a stopped move loses nothing and the next start goes on with it.
  ~LegacyMigration();
  LegacyMigration(const LegacyMigration&) = delete;
  LegacyMigration& operator=(const LegacyMigration&) = delete;

  // The store whose every question waits until the keyring items moved. A question that
  // waits on a worker whose owner stops it gives up, answering as a failing store does.
  std::unique_ptr<platform::SecretStore> afterKeyring(std::unique_ptr<platform::SecretStore> store) const;

  // Whether the keyring items moved, shared with the stores that wait for it.
  struct Done;

 private:
  std::shared_ptr<Done> done_;
  std::unique_ptr<platform::SecretStore> legacySecrets_;
  // Raised when this object goes: the move asks no further item.
  std::atomic<bool> stopping_ = false;
  std::thread keyring_;
};

}  // namespace kestrune::app
