#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "actions/SystemActions.h"
#include "editor/Glyphs.h"
#include "editor/core/LibraryCatalog.h"
#include "editor/core/ModuleSettings.h"
#include "live/LiveNeeds.h"
#include "model/ActionCheck.h"
#include "model/DeckQueries.h"
#include "model/StarterDeck.h"
#include "model/Vocabulary.h"
#include "platform/linux/DesktopLauncher.h"
#include "selfcheck/EditFixtures.h"
#include "selfcheck/QuietDesktop.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {
namespace {

using namespace kestrune::actions;

// Hands out idle inhibitors like the session does and counts what is held.
struct CountingSession : platform::Session {
  std::uint32_t next = 1;
  int held = 0;
  bool isLocked() const override { return false; }
  std::optional<std::uint32_t> inhibitIdle(const std::string&) override {
    ++held;
    return next++;
  }
  void releaseInhibit(std::uint32_t) override { --held; }
  bool suspend() override { return false; }
  bool displayOff() override { return false; }
  bool startScreenSaver() override { return false; }
};

Action systemAction(std::string value) {
  Action a;
  a.type = "system";
  a.value = std::move(value);
  return a;
}

std::string infoValue(const editor::LibraryItem& item) {
  auto it = item.info.find("value");
  return it != item.info.end() ? it->second : "";
}

Action plainAction(std::string type, std::string value) {
  Action a;
  a.type = std::move(type);
  a.value = std::move(value);
  return a;
}

}  // namespace

// The "system" key action: accepted values, the key state it lights, the live needs
// those states make, keep-awake bookkeeping and refusals before anything runs.
KESTRUNE_SELFCHECK_GROUP(162, systemActionChecks) {
  std::vector<std::string> valid = {
      "micmute", "keepawake", "sleep", "displaysleep", "screensaver", "darkmode", "output:BuiltInSpeakerDevice"};
  for (const auto& name : actions::folderNames()) valid.push_back("folder:" + name);
  for (const auto& value : valid) validateAction(systemAction(value));

  const std::vector<std::string> invalid = {"reboot",
                                            "shutdown",
                                            "restart",
                                            "logout",
                                            "folder:",
                                            "folder:../etc",
                                            "folder:Library",
                                            "output:",
                                            "output:a\nb",
                                            "output:" + std::string(201, 'x'),
                                            ""};
  for (const auto& value : invalid) expectThrows([&] { validateAction(systemAction(value)); });

  using State = std::optional<std::string>;
  const std::vector<std::pair<std::optional<Action>, State>> states = {
      {systemAction("micmute"), "mic"},
      {systemAction("keepawake"), "keepawake"},
      {systemAction("darkmode"), "darkmode"},
      {systemAction("output:X"), "output:X"},
      {plainAction("media", "mute"), "outputMute"},
      {systemAction("sleep"), std::nullopt},
      {systemAction("folder:trash"), std::nullopt},
      {plainAction("app", "keepawake"), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [action, state] : states) expectEqual(actionStateKey(action), state);

  // A key given the keep-awake action carries its state, which the live needs collect;
  // another system action takes it away again.
  const std::string key = firstKeyId(noClockDeck());
  const Layout keepAwakeDeck = editor::setPlainAction(noClockDeck(), key, "system", "keepawake");
  const auto awakeKey = findModule(key, keepAwakeDeck.pages);
  check(awakeKey && awakeKey->state == std::optional<std::string>("keepawake"));
  try {
    const Layout sleepDeck = editor::setPlainAction(keepAwakeDeck, key, "system", "sleep");
    if (const auto sleepKey = findModule(key, sleepDeck.pages)) check(!sleepKey->state);
  } catch (const std::exception&) {
  }
  check(LiveNeeds(starterDeck().pages).states.empty());
  expectEqual(LiveNeeds(keepAwakeDeck.pages).states, std::set<std::string>{"keepawake"});

  // The library's "System" section: every choice, then each sound output.
  std::vector<editor::LibrarySystemChoice> choices;
  for (const auto& c : systemChoices()) choices.push_back({c.label, c.value});
  const auto catalog = editor::libraryCatalog({}, {}, {{"u1", "Desk Speakers"}}, choices);
  std::vector<editor::LibraryItem> system;
  for (const auto& category : catalog)
    if (category.name == "System") system = category.items;
  expectEqual(system.size(), systemChoices().size() + 1);
  check(!system.empty() && infoValue(system.back()) == "output:u1" && system.back().title == "Desk Speakers");
  std::set<std::string> titles;
  const auto& icons = iconNames();
  for (const auto& item : system) {
    check(titles.insert(item.title).second);
    validateAction(systemAction(infoValue(item)));
    const std::string glyph = item.glyph.value_or("");
    check(std::find(icons.begin(), icons.end(), glyph) != icons.end());
    check(editor::glyphPath(glyph).has_value());
    if (infoValue(item) != "micmute") check(glyph != "mic" && glyph != "speaker");
  }
  for (const auto& name : icons) check(editor::glyphPath(name).has_value());

  // Turning keep-awake on twice keeps one assertion, so a single off releases it.
  CountingSession session;
  KeepAwake keepAwake(session);
  keepAwake.set(true);
  const auto firstId = keepAwake.heldId();
  keepAwake.set(true);
  keepAwake.set(false);
  check(firstId != 0);
  expectEqual(keepAwake.heldId(), 0u);
  expectEqual(session.held, 0);

  // Every folder a key may open has its place on this computer (a folder, or the
  // trash); another name has none.
  const platform::DesktopLauncher launcher;
  for (const auto& name : actions::folderNames()) {
    auto location = launcher.folderLocation(name);
    check(location && (location->starts_with("/") || *location == "trash:///"));
  }
  check(!launcher.folderLocation("nope"));

  // Over a desktop that refuses everything, each value gives its sentence.
  QuietDesktop quiet;
  ActionMemory memory(quiet.session);
  using Text = std::optional<std::string>;
  const auto platform = quiet.platform();
  const std::vector<std::pair<std::string, Text>> refusals = {
      {"bogus", "Unknown system action."},
      {"folder:nope", "Unknown system action."},
      {"", "Unknown system action."},
      {"output:no-such-device", "That audio device isn't connected."},
      {"sleep", "Couldn't put the Mac to sleep."},
      {"displaysleep", "Couldn't turn the display off."},
      {"screensaver", "Couldn't start the screen saver."},
      {"folder:downloads", "Couldn't find that folder."},
      {"darkmode", darkModeFailedText},
  };
  for (const auto& [value, text] : refusals) expectEqual(runSystemAction(value, platform, memory), text);
  // Keep-awake refused by the session holds nothing.
  runSystemAction("keepawake", platform, memory);
  expectEqual(memory.keepAwake.heldId(), 0u);

  // A value that is refused never reaches a service; an output name is accepted.
  for (const char* value : {"bogus", "folder:nope", "output:", "folder:"}) check(!acceptsSystemValue(value));
  check(acceptsSystemValue("output:no-such-device"));

  expectEqual(systemChoices().size(), std::size_t{11});
  for (const auto& choice : systemChoices()) check(acceptsSystemValue(choice.value));
}

}  // namespace kestrune::selfcheck
