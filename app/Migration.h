#pragma once
// The start-up move from the program's former name: its data folder, its keyring items
// and its display setting.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"

namespace kestrune::app {

// Moves the old folder to the new place when only the old one exists. True when there
// was nothing to do or the move succeeded; false (and one log line) when it failed.
bool moveLegacyFolder(const std::filesystem::path& oldFolder, const std::filesystem::path& newFolder);

// The whole migration; never fails. The folder always moves; with KESTRUNE_TEST_QUIET
// set to "1" in `environment` the keyring items and the settings keep their old names.
void migrateLegacyData(const std::filesystem::path& oldFolder, const std::filesystem::path& newFolder,
                       platform::SecretStore& secrets, platform::SettingsStore& settings,
                       const std::function<const char*(const char*)>& environment);

}  // namespace kestrune::app
