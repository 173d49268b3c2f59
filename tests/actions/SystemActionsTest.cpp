/*
 * Checks runSystemAction, which turns a value such as "sleep" or "folder:trash" into service calls
 * and answers with a text on failure or with nothing. Each run goes through a fake desktop that
 * records the calls in order, so a test sees both the answer and how far the action got. Unknown
 * or malformed values must be refused before any service is asked. Further tests cover which work
 * is handed to the main thread, the list of choices, and KeepAwake, which holds at most one
 * inhibitor.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "actions/SystemActions.h"
#include "model/Hotkey.h"
#include "testing/FakeDesktop.h"

using namespace kestrune::actions;
using Calls = std::vector<std::string>;

namespace {

// One system value over a fake desktop: its answer and the calls that reached it.
struct SystemRun {
  // Empty means there is nothing to tell the user. That is not proof of success: a refused
  // keep-awake also answers nothing.
  std::optional<std::string> answer;
  Calls calls;
  bool operator==(const SystemRun&) const = default;
};

// GoogleTest finds this by its name and argument type, so it has to stay in the same namespace as
// SystemRun; a failed comparison then prints the answer and calls in readable form.
void PrintTo(const SystemRun& run, std::ostream* out) {
  *out << (run.answer ? *run.answer : "(none)");
  for (const auto& c : run.calls) *out << " | " << c;
}

// Members are initialised in the order they are declared: platform and memory are built from
// fakes, so they must come after it. The callbacks capture this, so a Desktop must stay where it
// was made and not be copied.
struct Desktop {
  Calls calls;
  kestrune::platform::FakeDesktop fakes{
      [this](const std::string& name, const kestrune::Json& args) { calls.push_back(name + " " + args.dump()); }};
  ActionPlatform platform = fakes.platform();
  ActionMemory memory{fakes.session};
  std::vector<std::string> mainJobs;

  Desktop() {
    // Runs the job at once on the calling thread, so its calls are already recorded when run
    // returns, and notes each handover for counting.
    platform.runOnMain = [this](const std::function<void()>& job) {
      mainJobs.push_back("main");
      job();
    };
  }
  // Clears the calls first so that one Desktop can serve several runs; mainJobs is left alone and
  // keeps growing.
  SystemRun run(const std::string& value) {
    calls.clear();
    auto answer = runSystemAction(value, platform, memory);
    return {answer, calls};
  }
};

TEST(SystemActions, EachValueRunsItsServiceAndNamesItsFailure) {
  // The flag succeeds sets up the session and launcher fakes, not the expected answer. So micmute
  // works with it off, because it uses the audio devices, and "output:unplugged" fails with it on.
  struct Case {
    std::string value;
    bool succeeds;
    std::optional<std::string> expected;
    Calls calls;
  };
  const std::string unknown = "Unknown system action.";
  const std::vector<Case> cases = {
      {"micmute",
       false,
       std::nullopt,
       {R"(AudioDevices.hasMute ["input"])", R"(AudioDevices.muted ["input"])",
        R"(AudioDevices.setMuted ["input",true])"}},
      {"keepawake", false, std::nullopt, {R"(Session.inhibitIdle ["Kestrune Keep Awake"])"}},
      {"sleep", true, std::nullopt, {"Session.suspend []"}},
      {"sleep", false, "Couldn't put the Mac to sleep.", {"Session.suspend []"}},
      {"displaysleep", false, "Couldn't turn the display off.", {"Session.displayOff []"}},
      {"screensaver", false, "Couldn't start the screen saver.", {"Session.startScreenSaver []"}},
      {"folder:trash",
       true,
       std::nullopt,
       {R"(Launcher.folderLocation ["trash"])", R"(Launcher.openFolder ["/home/user/trash"])"}},
      {"folder:desktop",
       false,
       "Couldn't open that folder.",
       {R"(Launcher.folderLocation ["desktop"])", R"(Launcher.openFolder ["/home/user/desktop"])"}},
      {"output:speakers", true, std::nullopt, {R"(AudioDevices.setDefaultOutput ["speakers"])"}},
      {"output:unplugged",
       true,
       "That audio device isn't connected.",
       {R"(AudioDevices.setDefaultOutput ["unplugged"])"}},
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
    Desktop desktop;
    desktop.fakes.session.setRefuse(!c.succeeds);
    if (!c.succeeds) desktop.fakes.launcher.setOpenError("refused");
    auto run = desktop.run(c.value);
    EXPECT_EQ(run.answer, c.expected) << c.value;
    EXPECT_EQ(run.calls, c.calls) << c.value;
  }
  // Marks the length limit for a device name: 200 characters pass the check and reach the device
  // lookup, while the 201 in the table are refused as an unknown action.
  Desktop desktop;
  EXPECT_EQ(desktop.run("output:" + std::string(200, 'x')).answer, "That audio device isn't connected.");
}

// The microphone and folder opening go to the main thread; the rest runs on the caller's
// thread, keep-awake too: asking the desktop for an inhibitor must not hold the main thread.
TEST(SystemActions, MainThreadWorkIsHandedOver) {
  for (const auto& [value, hops] : std::vector<std::pair<std::string, std::size_t>>{{"micmute", 1},
                                                                                    {"keepawake", 0},
                                                                                    {"folder:trash", 1},
                                                                                    {"sleep", 0},
                                                                                    {"output:speakers", 0},
                                                                                    {"darkmode", 0}}) {
    // A new desktop for each value, since mainJobs would otherwise carry over the handovers of
    // earlier ones.
    Desktop desktop;
    desktop.run(value);
    EXPECT_EQ(desktop.mainJobs.size(), hops) << value;
  }
}

TEST(SystemActions, FolderWithoutLocationAndDarkModeAnswers) {
  Desktop desktop;
  // Only the trash has a location now, so "folder:applications" passes the name check, finds no
  // location and stops before openFolder.
  desktop.fakes.launcher.setFolders({{"trash", "trash:///"}});
  EXPECT_EQ(desktop.run("folder:applications"),
            (SystemRun{"Couldn't find that folder.", {R"(Launcher.folderLocation ["applications"])"}}));

  // Dark mode is switched to the opposite of what isDark reports. If that state is unknown there
  // is nothing to invert, so setDark is not called; if the switch itself fails, the call is
  // recorded and the answer is the same failure text.
  struct Case {
    std::optional<bool> dark;
    bool switchable;
    std::optional<std::string> answer;
    Calls calls;
  } cases[] = {
      {false, true, std::nullopt, {"Appearance.isDark []", "Appearance.setDark [true]"}},
      {true, true, std::nullopt, {"Appearance.isDark []", "Appearance.setDark [false]"}},
      {false, false, darkModeFailedText, {"Appearance.isDark []", "Appearance.setDark [true]"}},
      {std::nullopt, true, darkModeFailedText, {"Appearance.isDark []"}},
  };
  for (const auto& c : cases) {
    desktop.fakes.appearance.setState(c.dark, c.switchable);
    EXPECT_EQ(desktop.run("darkmode"), (SystemRun{c.answer, c.calls}));
  }
}

TEST(SystemActions, ChoicesAreAllAcceptedAndFoldersMatchTheDeckRules) {
  ASSERT_EQ(systemChoices().size(), 11u);
  EXPECT_EQ(systemChoices().front(), (SystemChoice{"Mute Microphone", "micmute"}));
  EXPECT_EQ(systemChoices().back(), (SystemChoice{"Open Trash", "folder:trash"}));
  // Each offered choice must pass the check that runs before an action, or picking it would only
  // give the unknown action text.
  for (const auto& choice : systemChoices()) EXPECT_TRUE(acceptsSystemValue(choice.value)) << choice.value;
  const auto& deckFolders = kestrune::folderNames();
  // Compared as sets, because the two lists have to hold the same names but may order them
  // differently.
  EXPECT_EQ(std::set<std::string>(folderNames().begin(), folderNames().end()),
            std::set<std::string>(deckFolders.begin(), deckFolders.end()));
}

TEST(SystemActions, KeepAwakeHoldsAtMostOneAssertion) {
  kestrune::platform::FakeSession session;
  KeepAwake keepAwake(session);
  keepAwake.set(true);
  // An id of 0 stands for nothing held, so the first one must differ from it.
  auto first = keepAwake.heldId();
  EXPECT_NE(first, 0u);
  // Turning it on twice must keep the first inhibitor; a second one would replace the only id kept
  // here and leave the first with no way to release it.
  keepAwake.set(true);
  EXPECT_EQ(keepAwake.heldId(), first);
  EXPECT_EQ(session.heldInhibitors().size(), 1u);
  keepAwake.set(false);
  EXPECT_EQ(keepAwake.heldId(), 0u);
  EXPECT_TRUE(session.heldInhibitors().empty());

  keepAwake.toggle();
  EXPECT_TRUE(keepAwake.isOn());
  keepAwake.toggle();
  EXPECT_FALSE(keepAwake.isOn());
  EXPECT_TRUE(session.heldInhibitors().empty());

  session.setRefuse(true);  // a refusal leaves nothing held and is not reported
  keepAwake.toggle();
  EXPECT_FALSE(keepAwake.isOn());
}

}  // namespace
