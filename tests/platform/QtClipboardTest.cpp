#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>

#include "platform/linux/QtClipboard.h"
#include "tests/TestSupport.h"
#include "tests/platform/SourcesTestSupport.h"
#include "tests/platform/XvfbServer.h"

using namespace kestrune::platform;
using kestrune::sourcestest::ChildProcess;
using kestrune::sourcestest::pumpUntil;

namespace {

bool hasPlainText(const std::vector<std::string>& types) {
  return std::any_of(types.begin(), types.end(), [](const auto& t) { return t.rfind("text/plain", 0) == 0; });
}

// Reads the clipboard the way another program does, while this one keeps serving it.
std::string readWithXclip() {
  QProcess xclip;
  xclip.start("xclip", {"-o", "-selection", "clipboard"});
  pumpUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10000);
  return xclip.readAllStandardOutput().toStdString();
}

}  // namespace

TEST(QtClipboard, FollowsCopiesOfOtherProgramsUnderX11) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process of its own (run through ctest)";
  kestrune::test::XvfbServer xvfb;
  if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  kestrune::testing::TempFolder dir;
  ::setenv("DISPLAY", xvfb.display.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::setenv("XDG_RUNTIME_DIR", dir.mkdir("run").c_str(), 1);
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  auto* app = new QGuiApplication(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");

  QtClipboard clipboard;
  EXPECT_FALSE(clipboard.accessDenied());
  const auto start = clipboard.changeCount();

  // A copy by xclip (it stays in the foreground as the owner until stopped).
  const auto first = dir.write("first.txt", "Grüße from xclip");
  {
    ChildProcess xclip({"bash", "-c", "exec xclip -quiet -selection clipboard < '" + first.string() + "'"});
    ASSERT_TRUE(pumpUntil([&] { return clipboard.changeCount() > start; }));
    EXPECT_TRUE(hasPlainText(clipboard.types()));
    EXPECT_EQ(clipboard.plainText(), "Grüße from xclip");
  }

  // A copy by xsel counts as one more change.
  const auto second = dir.write("second.txt", "from xsel");
  const auto afterFirst = clipboard.changeCount();
  {
    ChildProcess xsel({"bash", "-c", "exec xsel --clipboard --input --nodetach < '" + second.string() + "'"});
    // (The first copy's owner quitting may count as a change of its own first.)
    EXPECT_TRUE(
        pumpUntil([&] { return clipboard.changeCount() > afterFirst && clipboard.plainText() == "from xsel"; }));
  }

  // A copy marked by a password manager shows its mark among the types.
  auto* marked = new QMimeData;
  marked->setText("hunter2");
  marked->setData("x-kde-passwordManagerHint", "secret");
  const auto beforeMarked = clipboard.changeCount();
  QGuiApplication::clipboard()->setMimeData(marked, QClipboard::Clipboard);
  ASSERT_TRUE(pumpUntil([&] { return clipboard.changeCount() > beforeMarked; }));
  const auto types = clipboard.types();
  EXPECT_NE(std::find(types.begin(), types.end(), "x-kde-passwordManagerHint"), types.end());

  // Writing puts plain text there for other programs.
  const auto beforeWrite = clipboard.changeCount();
  clipboard.writeText("written back");
  EXPECT_EQ(readWithXclip(), "written back");
  EXPECT_GT(clipboard.changeCount(), beforeWrite);
  EXPECT_EQ(clipboard.plainText(), "written back");

  delete app;
}

namespace {

// What a program without the desktop's clipboard sees: refused for good, nothing to read
// or poll, writes go nowhere.
void expectNoClipboard() {
  QtClipboard clipboard;
  EXPECT_TRUE(clipboard.accessDenied());
  EXPECT_TRUE(clipboard.announcesChanges());
  EXPECT_TRUE(clipboard.types().empty());
  EXPECT_FALSE(clipboard.plainText());
  clipboard.writeText("nowhere");
  EXPECT_FALSE(clipboard.plainText());
  EXPECT_EQ(clipboard.changeCount(), 0);
}

}  // namespace

TEST(QtClipboard, WithoutADisplayThereIsNone) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process of its own (run through ctest)";
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  auto* app = new QCoreApplication(argc, argv);
  expectNoClipboard();
  delete app;
}

// The screenshot mode draws off the screen; that platform's clipboard is the process's own.
TEST(QtClipboard, OffTheScreenThereIsNone) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process of its own (run through ctest)";
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  auto* app = new QGuiApplication(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
  expectNoClipboard();
  delete app;
}
