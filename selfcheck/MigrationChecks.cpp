// The move from the former name's data, on scratch copies: the choice of the data folder,
// the move of the old folder and the move of the display setting. The user's own folders
// and settings are never touched.
#include <fstream>
#include <system_error>

#include "app/Migration.h"
#include "live/DisplayHelpers.h"
#include "model/DeckStore.h"
#include "model/Log.h"
#include "platform/linux/JsonSettingsStore.h"
#include "selfcheck/SelfCheck.h"

namespace fs = std::filesystem;

namespace kestrune::selfcheck {

namespace {
bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}
}  // namespace

KESTRUNE_SELFCHECK_GROUP(186, migrationChecks) {
  const fs::path t = makeTempFolder("kestrune-selfcheck-");
  const fs::path oldDir = t / "Orbelin", newDir = t / "Kestrune", missing = t / "missing" / "Kestrune";
  std::error_code ec;
  fs::create_directories(oldDir / "templates", ec);
  std::ofstream(oldDir / "deck.json") << "{}";

  expectEqual(chooseDeckFolder(newDir, oldDir, present), oldDir);
  check(app::moveLegacyFolder(oldDir, newDir));
  check(fs::is_regular_file(newDir / "deck.json", ec));
  check(fs::is_directory(newDir / "templates", ec));
  check(!present(oldDir));

  fs::create_directories(oldDir, ec);
  check(app::moveLegacyFolder(oldDir, newDir));  // both exist: nothing moves
  check(present(oldDir));
  expectEqual(chooseDeckFolder(newDir, oldDir, present), newDir);
  {
    // The failure is the point of this check: its log line stays here.
    std::string logged;
    auto previous = setLogSink([&logged](std::string_view text) { logged.append(text); });
    const bool moved = app::moveLegacyFolder(oldDir, missing);  // the folder above does not exist
    setLogSink(std::move(previous));
    check(!moved);
    check(logged.rfind("could not move ", 0) == 0);
  }
  check(present(oldDir));
  expectEqual(chooseDeckFolder(missing, oldDir, present), oldDir);
  fs::remove_all(t, ec);

  // A scratch settings file stands for the defaults domain; it goes at the end of the run.
  const fs::path domain = makeTempFolder("kestrune-selfcheck-");
  atEnd([domain] {
    std::error_code ignored;
    fs::remove_all(domain, ignored);
  });
  check(present(domain));
  platform::JsonSettingsStore defaults(domain / "settings.json");
  defaults.set("orbelin.displaysOff", "x");
  Displays::migrateDefaults(defaults);
  expectEqual(defaults.value("kestrune.displaysOff"), std::optional<nlohmann::json>("x"));
  check(!defaults.has("orbelin.displaysOff"));
}

}  // namespace kestrune::selfcheck
