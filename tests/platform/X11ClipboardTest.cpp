#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include "live/ClipboardSource.h"
#include "platform/linux/X11Clipboard.h"
#include "tests/TestSupport.h"
#include "tests/platform/SelectionOwner.h"
#include "tests/platform/SourcesTestSupport.h"
#include "tests/platform/XvfbServer.h"

using namespace kestrune::platform;
using kestrune::sourcestest::ChildProcess;
using kestrune::sourcestest::pumpUntil;
using Outcome = ClipboardText::Outcome;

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

// Reads the text, turning the event loop until the answer comes.
std::optional<ClipboardText> read(Clipboard& clipboard, std::size_t limit = kestrune::clipboardReadLimit) {
  std::optional<ClipboardText> answer;
  clipboard.readText(limit, [&](ClipboardText text) { answer = std::move(text); });
  pumpUntil([&] { return answer.has_value(); }, 20000);
  return answer;
}

// The process's peak resident memory, in bytes.
std::size_t peakResident() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
}

// A GUI application on a private X server, for one case in its own process.
struct X11Session {
  kestrune::test::XvfbServer xvfb;
  kestrune::testing::TempFolder dir;
  QGuiApplication* app = nullptr;

  bool start() {
    if (xvfb.display.empty()) return false;
    ::setenv("DISPLAY", xvfb.display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("XDG_RUNTIME_DIR", dir.mkdir("run").c_str(), 1);
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    app = new QGuiApplication(argc, argv);
    return true;
  }
  ~X11Session() { delete app; }
};

}  // namespace

TEST(X11Clipboard, FollowsCopiesOfOtherProgramsUnderX11) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process of its own (run through ctest)";
  X11Session session;
  if (!session.start()) GTEST_SKIP() << "Xvfb is not available";
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  auto& dir = session.dir;

  X11Clipboard clipboard;
  EXPECT_FALSE(clipboard.accessDenied());
  EXPECT_TRUE(clipboard.announcesChanges());
  int announced = 0;
  auto followed = clipboard.changed.subscribe([&] { ++announced; });
  const auto start = clipboard.changeCount();

  // A copy by xclip (it stays in the foreground as the owner until stopped).
  const auto first = dir.write("first.txt", "Grüße from xclip");
  {
    ChildProcess xclip({"bash", "-c", "exec xclip -quiet -selection clipboard < '" + first.string() + "'"});
    ASSERT_TRUE(pumpUntil([&] { return clipboard.changeCount() > start; }));
    EXPECT_GT(announced, 0);
    EXPECT_TRUE(hasPlainText(clipboard.types()));
    auto text = read(clipboard);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->outcome, Outcome::text);
    EXPECT_EQ(text->text, "Grüße from xclip");
    // More than the limit asked for: too long, nothing kept.
    text = read(clipboard, 5);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->outcome, Outcome::tooLong);
    EXPECT_EQ(text->text, "");
  }

  // A copy by xsel counts as one more change.
  const auto second = dir.write("second.txt", "from xsel");
  const auto afterFirst = clipboard.changeCount();
  {
    ChildProcess xsel({"bash", "-c", "exec xsel --clipboard --input --nodetach < '" + second.string() + "'"});
    // (The first copy's owner quitting may count as a change of its own first.)
    EXPECT_TRUE(pumpUntil([&] {
      if (clipboard.changeCount() <= afterFirst || !hasPlainText(clipboard.types())) return false;
      auto text = read(clipboard);
      return text && text->text == "from xsel";
    }));
  }

  // A copy marked by a password manager (another program) shows its mark among the types.
  const auto mark = dir.write("mark.txt", "secret");
  const auto beforeMarked = clipboard.changeCount();
  {
    ChildProcess xclip(
        {"bash", "-c",
         "exec xclip -quiet -selection clipboard -t x-kde-passwordManagerHint < '" + mark.string() + "'"});
    // (The xsel owner quitting may count as a change of its own first.)
    EXPECT_TRUE(pumpUntil([&] {
      const auto types = clipboard.types();
      return clipboard.changeCount() > beforeMarked &&
             std::find(types.begin(), types.end(), "x-kde-passwordManagerHint") != types.end();
    }));
  }

  // Writing puts plain text there for other programs, and counts as a change. (Until Qt's
  // connection has heard of the marked copy it asks with an older time, which the X server
  // ignores: the write is made again until it shows.)
  const auto beforeWrite = clipboard.changeCount();
  EXPECT_TRUE(pumpUntil([&] {
    clipboard.writeText("written back");
    return readWithXclip() == "written back";
  }));
  ASSERT_TRUE(pumpUntil([&] { return clipboard.changeCount() > beforeWrite; }));
  auto written = read(clipboard);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->text, "written back");
}

// A 50 MB copy: the read stops past the limit and keeps nothing, while the main thread
// goes on with its events (the owner sends its third piece only after the main thread
// ran a queued job, which a read waited for there could never let happen); the rest of
// the transfer is taken unread, so the owner is free again.
TEST(X11Clipboard, AHugeCopyIsTooLongWithoutHoldingTheMainThreadOrMemory) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process of its own (run through ctest)";
  X11Session session;
  if (!session.start()) GTEST_SKIP() << "Xvfb is not available";
  X11Clipboard clipboard;
  const auto before = clipboard.changeCount();
  const std::size_t huge = 50'000'000;
  const std::size_t peakBefore = peakResident();
  kestrune::test::SelectionOwner owner(session.xvfb.display, huge, 256 * 1024, 2,
                                       kestrune::testing::scaled(std::chrono::seconds(30)));
  ASSERT_TRUE(owner.owns);
  ASSERT_TRUE(pumpUntil([&] { return clipboard.changeCount() > before; }));
  EXPECT_TRUE(hasPlainText(clipboard.types()));

  std::optional<ClipboardText> answer;
  clipboard.readText(kestrune::clipboardReadLimit, [&](ClipboardText text) { answer = std::move(text); });
  QTimer::singleShot(0, [&] { owner.open(); });
  ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }, 30000));
  EXPECT_FALSE(owner.gateWaitedOut);
  EXPECT_EQ(answer->outcome, Outcome::tooLong);
  EXPECT_EQ(answer->text, "");
  EXPECT_LT(owner.piecesSent * 256 * 1024, huge);

  // The owner finishes its transfer and then serves the next read.
  ASSERT_TRUE(pumpUntil([&] { return owner.transfersEnded == 1; }, 30000));
  EXPECT_EQ(read(clipboard)->outcome, Outcome::tooLong);
  // Never near the copy's size in this process (the owner's pieces included).
  EXPECT_LT(peakResident() - peakBefore, huge / 2);
}

// A read under way when another program copies is answered unread. The clipboard goes
// while its thread waits for the next piece of a transfer: it is stopped and joined, and
// that read's answer never comes.
TEST(X11Clipboard, ReadsEndWithTheirContentOrTheClipboard) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process of its own (run through ctest)";
  X11Session session;
  if (!session.start()) GTEST_SKIP() << "Xvfb is not available";
  const auto& display = session.xvfb.display;
  bool answered = false;
  {
    auto clipboard = std::make_unique<X11Clipboard>();
    kestrune::test::SelectionOwner first(display, 10'000'000, 64 * 1024, 3);
    ASSERT_TRUE(first.owns);
    ASSERT_TRUE(pumpUntil([&] { return clipboard->changeCount() == 1; })) << clipboard->changeCount();
    std::optional<ClipboardText> overtaken;
    clipboard->readText(kestrune::clipboardReadLimit, [&](ClipboardText text) { overtaken = std::move(text); });
    ASSERT_TRUE(pumpUntil([&] { return first.piecesSent == 3; }));

    kestrune::test::SelectionOwner second(display, 10'000'000, 64 * 1024, 3);
    ASSERT_TRUE(second.owns);
    ASSERT_TRUE(pumpUntil([&] { return overtaken.has_value(); }));
    EXPECT_EQ(overtaken->outcome, Outcome::unread);
    ASSERT_TRUE(pumpUntil([&] { return clipboard->changeCount() == 2; }));

    clipboard->readText(kestrune::clipboardReadLimit, [&](ClipboardText) { answered = true; });
    ASSERT_TRUE(pumpUntil([&] { return second.piecesSent == 3; }));
    clipboard.reset();
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(answered);
}

namespace {

// What a program without the desktop's clipboard sees: refused for good, nothing to read
// or poll, writes go nowhere.
void expectNoClipboard() {
  X11Clipboard clipboard;
  EXPECT_TRUE(clipboard.accessDenied());
  EXPECT_TRUE(clipboard.announcesChanges());
  EXPECT_TRUE(clipboard.types().empty());
  std::optional<ClipboardText> answer;
  clipboard.readText(100, [&](ClipboardText text) { answer = std::move(text); });
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->outcome, Outcome::refused);
  clipboard.writeText("nowhere");
  EXPECT_EQ(clipboard.changeCount(), 0);
}

}  // namespace

TEST(X11Clipboard, WithoutADisplayThereIsNone) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process of its own (run through ctest)";
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  auto* app = new QCoreApplication(argc, argv);
  expectNoClipboard();
  delete app;
}

// The screenshot mode draws off the screen; that platform's clipboard is the process's own.
TEST(X11Clipboard, OffTheScreenThereIsNone) {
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
