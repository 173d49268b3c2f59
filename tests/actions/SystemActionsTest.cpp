#include <gtest/gtest.h>

#include <set>
#include <string>

#include "actions/SystemActions.h"
#include "model/Hotkey.h"

using namespace kestrune::actions;
using Calls = std::vector<std::string>;

namespace {

struct FakeSystem : SystemServices {
  bool succeeds = true;
  std::optional<std::string> darkModeAnswer;
  std::set<std::string> knownFolders = {"downloads", "desktop", "documents", "applications", "trash"};
  std::set<std::string> outputs = {"u1"};
  Calls calls;

  void toggleMicrophone() override { calls.push_back("mic"); }
  void toggleKeepAwake() override { calls.push_back("keepawake"); }
  bool sleepMac() override { return note("sleep"); }
  bool sleepDisplay() override { return note("displaysleep"); }
  bool startScreenSaver() override { return note("screensaver"); }
  std::optional<std::string> toggleDarkMode() override {
    calls.push_back("darkmode");
    return darkModeAnswer;
  }
  std::optional<std::string> folderLocation(const std::string& name) override {
    calls.push_back("locate " + name);
    if (!knownFolders.count(name)) return std::nullopt;
    return "/home/u/" + name;
  }
  bool openFolder(const std::string& location) override { return note("open " + location); }
  bool setDefaultOutput(const std::string& uid) override {
    calls.push_back("output " + uid);
    return outputs.count(uid) > 0;
  }
  bool note(const std::string& call) {
    calls.push_back(call);
    return succeeds;
  }
};

TEST(SystemActions, EachValueRunsItsServiceAndNamesItsFailure) {
  struct Case {
    std::string value;
    bool succeeds;
    std::optional<std::string> expected;
    Calls calls;
  };
  const std::string unknown = "Unknown system action.";
  const std::vector<Case> cases = {
      {"micmute", false, std::nullopt, {"mic"}},
      {"keepawake", false, std::nullopt, {"keepawake"}},
      {"sleep", true, std::nullopt, {"sleep"}},
      {"sleep", false, "Couldn't put the Mac to sleep.", {"sleep"}},
      {"displaysleep", false, "Couldn't turn the display off.", {"displaysleep"}},
      {"screensaver", false, "Couldn't start the screen saver.", {"screensaver"}},
      {"folder:trash", true, std::nullopt, {"locate trash", "open /home/u/trash"}},
      {"folder:desktop", false, "Couldn't open that folder.", {"locate desktop", "open /home/u/desktop"}},
      {"output:u1", true, std::nullopt, {"output u1"}},
      {"output:unplugged", true, "That audio device isn't connected.", {"output unplugged"}},
      // Refused before anything runs.
      {"bogus", true, unknown, {}},
      {"reboot", true, unknown, {}},
      {"", true, unknown, {}},
      {"Sleep", true, unknown, {}},
      {"folder:music", true, unknown, {}},
      {"folder:nope", true, unknown, {}},
      {"folder:../etc", true, unknown, {}},
      {"folder:", true, unknown, {}},
      {"output:", true, unknown, {}},
      {"output:a\nb", true, unknown, {}},
      {"output:" + std::string(201, 'x'), true, unknown, {}},
  };
  for (const auto& c : cases) {
    FakeSystem system;
    system.succeeds = c.succeeds;
    EXPECT_EQ(runSystemAction(c.value, system), c.expected) << c.value;
    EXPECT_EQ(system.calls, c.calls) << c.value;
  }
  FakeSystem system;
  EXPECT_EQ(runSystemAction("output:" + std::string(200, 'x'), system), "That audio device isn't connected.");
}

TEST(SystemActions, FolderWithoutLocationAndDarkModeAnswers) {
  FakeSystem system;
  system.knownFolders.erase("applications");
  EXPECT_EQ(runSystemAction("folder:applications", system), "Couldn't find that folder.");
  EXPECT_EQ(system.calls, (Calls{"locate applications"}));

  for (std::optional<std::string> answer :
       {std::optional<std::string>(), std::optional<std::string>(darkModeFailedText)}) {
    system.darkModeAnswer = answer;
    EXPECT_EQ(runSystemAction("darkmode", system), answer);
  }
}

TEST(SystemActions, ChoicesAreAllAcceptedAndFoldersMatchTheDeckRules) {
  ASSERT_EQ(systemChoices().size(), 11u);
  EXPECT_EQ(systemChoices().front(), (SystemChoice{"Mute Microphone", "micmute"}));
  EXPECT_EQ(systemChoices().back(), (SystemChoice{"Open Trash", "folder:trash"}));
  for (const auto& choice : systemChoices()) EXPECT_TRUE(acceptsSystemValue(choice.value)) << choice.value;
  const auto& deckFolders = kestrune::folderNames();
  EXPECT_EQ(std::set<std::string>(folderNames().begin(), folderNames().end()),
            std::set<std::string>(deckFolders.begin(), deckFolders.end()));
}

struct FakeAssertions : PowerAssertions {
  std::uint32_t next = 7;
  bool refuse = false;
  std::set<std::uint32_t> held;
  std::optional<std::uint32_t> create(const std::string& name) override {
    EXPECT_EQ(name, "Kestrune Keep Awake");
    if (refuse) return std::nullopt;
    held.insert(next);
    return next++;
  }
  void release(std::uint32_t id) override { held.erase(id); }
};

TEST(SystemActions, KeepAwakeHoldsAtMostOneAssertion) {
  FakeAssertions assertions;
  KeepAwake keepAwake(assertions);
  keepAwake.set(true);
  auto first = keepAwake.heldId();
  EXPECT_NE(first, 0u);
  keepAwake.set(true);
  EXPECT_EQ(keepAwake.heldId(), first);
  EXPECT_EQ(assertions.held.size(), 1u);
  keepAwake.set(false);
  EXPECT_EQ(keepAwake.heldId(), 0u);
  EXPECT_TRUE(assertions.held.empty());

  keepAwake.toggle();
  EXPECT_TRUE(keepAwake.isOn());
  keepAwake.toggle();
  EXPECT_FALSE(keepAwake.isOn());
  EXPECT_TRUE(assertions.held.empty());

  assertions.refuse = true;  // a refusal leaves nothing held and is not reported
  keepAwake.toggle();
  EXPECT_FALSE(keepAwake.isOn());
}

}  // namespace
