/*
 * Drives a fake workspace by hand and checks how its front, running and installed applications
 * follow. All four signals write to one list, so their order relative to each other is checked
 * too.
 */
#include <gtest/gtest.h>

#include "testing/FakeWorkspace.h"

using namespace kestrune::platform;

TEST(FakeWorkspace, DrivesFrontRunningAndCallbacks) {
  FakeWorkspace ws;
  std::vector<std::string> calls;
  const auto activatedFollowed = ws.activated.subscribe([&] { calls.push_back("activate"); });
  const auto launchedFollowed = ws.launched.subscribe([&] { calls.push_back("launch"); });
  const auto terminatedFollowed = ws.terminated.subscribe([&] { calls.push_back("terminate"); });
  const auto wokeFollowed = ws.woke.subscribe([&] { calls.push_back("wake"); });
  RunningApp mail{"Mail", "Mail", "org.example.Mail", 10, "Mail"};
  RunningApp notes{"Notes", "Notes", "org.example.Notes", 11, "Notes"};

  // Mail is not running yet, so this one call reports a launch and then an activation.
  ws.activate(mail);
  ws.launch(notes);
  ws.activate(mail);  // already running: no second launch
  EXPECT_EQ(ws.runningAppNames(), (std::vector<std::string>{"Mail", "Notes"}));
  ws.terminate("org.example.Mail");
  // Notes still runs but does not move up when the front application quits.
  EXPECT_EQ(ws.frontApp(), std::nullopt);
  ws.wake();
  EXPECT_EQ(calls, (std::vector<std::string>{"launch", "activate", "launch", "activate", "terminate", "wake"}));

  ws.installed = {"Zoo", "apple"};
  // Sorted without regard to case; by bytes, "Zoo" would come first.
  EXPECT_EQ(ws.installedAppNames(), (std::vector<std::string>{"apple", "Zoo"}));

  // Only a running application comes to the front on request.
  EXPECT_TRUE(ws.bringToFront(notes));
  EXPECT_EQ(ws.frontApp(), notes);
  EXPECT_FALSE(ws.bringToFront(mail));
}
