/*
 * Runs a fake launcher whose callback writes down each call as the name plus the JSON of its
 * arguments, so that the answers and the order of calls are both checked.
 */
#include <gtest/gtest.h>

#include "testing/FakeLauncher.h"

using namespace kestrune::platform;

TEST(FakeLauncher, LaunchesInstalledNamesOnlyAndReportsEveryCall) {
  std::vector<std::string> calls;
  FakeLauncher launcher(
      [&](const std::string& name, const kestrune::Json& args) { calls.push_back(name + " " + args.dump()); });
  // Nope is left out of this set, so its launch below gives an error.
  launcher.setInstalled({"Zoo"});
  EXPECT_EQ(launcher.launchApp("Zoo"), std::nullopt);
  EXPECT_TRUE(launcher.launchApp("Nope"));
  // This error holds even for Zoo, which is installed.
  launcher.setLaunchError("busy");
  EXPECT_EQ(launcher.launchApp("Zoo"), "busy");
  EXPECT_EQ(launcher.folderLocation("trash"), "/home/user/trash");
  EXPECT_EQ(launcher.folderLocation("music"), std::nullopt);
  // Calls that failed or found nothing are recorded as well.
  EXPECT_EQ(calls, (std::vector<std::string>{R"(Launcher.launchApp ["Zoo"])", R"(Launcher.launchApp ["Nope"])",
                                             R"(Launcher.launchApp ["Zoo"])", R"(Launcher.folderLocation ["trash"])",
                                             R"(Launcher.folderLocation ["music"])"}));
}
