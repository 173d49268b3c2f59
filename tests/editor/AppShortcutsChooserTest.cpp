// The "Choose App Shortcuts" sheet over the program's menu service and fake desktop
// menus, driven by its visible texts; ticks land in an in-memory deck.
#include "editor/sheets/AppShortcutsChooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "services/DesktopMenus.h"
#include "testing/FakeAccessibilityTrust.h"
#include "testing/FakeDesktop.h"
#include "testing/MemoryEditorContext.h"
#include "testing/WidgetFinder.h"
#include "tests/TestSupport.h"

namespace kestrune::editor {
namespace {

using kestrune::testing::button;
using kestrune::testing::findNamed;
using Path = std::vector<std::string>;

// The program's menu service, counting the reads that finished.
class CountingMenus : public MenuService {
 public:
  CountingMenus(platform::MenuReader& reader, platform::Workspace& workspace) : inner_(reader, workspace) {}
  actions::MenuRead readMenus(const std::string& name) override {
    auto read = inner_.readMenus(name);
    // Counted after the inner read returns, so a delayed read is not counted early. The count
    // rises before the reply has reached the sheet, so a test that needs the reply handled must
    // also drain the pool and the event loop.
    ++finished;
    return read;
  }
  bool appHasWindows(const platform::RunningApp& app) override { return inner_.appHasWindows(app); }
  std::atomic<int> finished{0};

 private:
  services::DesktopMenus inner_;
};

// The shown name keys the fake menus and appears in the pop-up, while the plain name keys the
// deck's hidden shortcuts. Passing different values for the two reveals a mix-up.
platform::RunningApp runningApp(std::string shown, std::string name, std::string id) {
  platform::RunningApp app;
  app.localizedName = std::move(shown);
  app.name = std::move(name);
  app.bundleId = std::move(id);
  app.pid = 4242;
  return app;
}

// Member order matters here: the application object must exist before the window, the fake desktop
// before the menu service built on it, and the window before the context that takes its address.
struct ChooserTest : ::testing::Test {
  kestrune::testing::WidgetApp app;
  QWidget window;
  platform::FakeDesktop desktop;
  std::shared_ptr<CountingMenus> menus = std::make_shared<CountingMenus>(desktop.menus, desktop.workspace);
  // Asked on a pool thread.
  std::atomic<bool> trusted = true;
  standin::MemoryEditorContext context{Layout{{Page{"Desk", {}, std::nullopt}}, std::nullopt, std::nullopt}, &window};
  // Not owned. The sheet is deleted some time after Done, once the event loop gets to it, so this
  // pointer must not be used after that until open() sets it again.
  AppShortcutsChooser* sheet = nullptr;

  void SetUp() override {
    // "Texte" is how the editor shows in a French session; the deck keys it by "Text Editor".
    desktop.workspace.running = {runningApp("Texte", "Text Editor", "org.example.TextEditor"),
                                 runningApp("Slow", "Slow", "org.example.Slow")};
    // Paste Special has no shortcut and is not listed, so these three entries give "2 shortcuts".
    desktop.menus.setEntries("Texte", {MenuEntry{{"File", "Save As\u2026"}, "\u21E7\u2318S"},
                                       MenuEntry{{"Edit", "Paste Special"}, std::nullopt},
                                       MenuEntry{{"View", "Tom & Jerry"}, "\u2325\u2318T"}});
    desktop.menus.setEntries("Slow", {MenuEntry{{"File", "Sleep"}, "\u2325\u2318Z"}});
  }
  void TearDown() override {
    // Reads still under way end before the fakes go.
    QThreadPool::globalInstance()->waitForDone();
  }
  // The trust check reads the flag when it is called, so a test can change the answer while the
  // sheet is open.
  void open() {
    sheet = AppShortcutsChooser::chooseShortcuts(
        context, &window,
        {.menus = menus, .workspace = &desktop.workspace, .accessibilityTrusted = [this] { return trusted.load(); }});
    ASSERT_TRUE(sheet);
  }
  QString status() const {
    // The status line: every label but the intro above the pop-up.
    for (auto* l : sheet->findChildren<QLabel*>())
      if (!l->text().startsWith("Open the app, pick it here")) return l->text();
    return {};
  }
  ::testing::AssertionResult waitForStatus(const QString& text) {
    // Waiting runs the event loop, which the reply from the pool thread needs to reach the sheet.
    // On failure the message shows the text that was there instead.
    if (QTest::qWaitFor([&] { return status() == text; }, 5000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the status line reads: " << status().toStdString();
  }
  std::vector<std::string> boxes() const {
    kestrune::testing::settle();
    std::vector<std::string> titles;
    // Boxes hidden within the sheet are skipped. A result reads like "[x] View › Tom & Jerry",
    // followed by its keys.
    for (auto* b : sheet->findChildren<QCheckBox*>())
      if (b->isVisibleTo(sheet))
        titles.push_back((b->isChecked() ? "[x] " : "[ ] ") + kestrune::testing::shown(b->text()).toStdString());
    return titles;
  }
  // Gives nullopt both when the deck has no table and when the table lacks this app. A test that
  // must tell these apart looks at the layout itself.
  std::optional<std::vector<Path>> hidden(const std::string& app) const {
    const auto& table = context.layout().hiddenShortcuts;
    if (!table) return std::nullopt;
    auto it = table->find(app);
    if (it == table->end()) return std::nullopt;
    return it->second;
  }
};

TEST_F(ChooserTest, UntickingHidesUnderTheUntranslatedNameAndTickingShowsAgain) {
  open();
  EXPECT_EQ(sheet->windowTitle(), "Choose App Shortcuts");
  EXPECT_EQ(sheet->size(), QSize(540, 480));
  ASSERT_TRUE(waitForStatus("1 shortcuts. Ticked ones can show on the deck."));
  // Texte comes first in the running list, yet the pop-up starts on Slow, so the status above
  // counts Slow's single entry.
  EXPECT_EQ(findNamed<QComboBox>(sheet, "App")->currentText(), "Slow");
  ASSERT_TRUE(kestrune::testing::choose(findNamed<QComboBox>(sheet, "App"), "Texte"));
  ASSERT_TRUE(waitForStatus("2 shortcuts. Ticked ones can show on the deck."));
  EXPECT_EQ(boxes(), (std::vector<std::string>{"[x] File \u203A Save As\u2026     \u21E7\u2318S",
                                               "[x] View \u203A Tom & Jerry     \u2325\u2318T"}));
  kestrune::testing::screenshot(sheet, "app-shortcuts");

  // The click saves at once: the next line finds the path in the deck before Done is pressed.
  button(sheet, "View \u203A Tom & Jerry     \u2325\u2318T")->click();
  EXPECT_EQ(hidden("Text Editor"), (std::vector<Path>{{"View", "Tom & Jerry"}}));
  button(sheet, "View \u203A Tom & Jerry     \u2325\u2318T")->click();
  EXPECT_FALSE(context.layout().hiddenShortcuts);  // the last path took the table with it
  // Left unticked on purpose, so that the reopened sheet has a hidden entry to show.
  button(sheet, "File \u203A Save As\u2026     \u21E7\u2318S")->click();
  button(sheet, "Done")->click();

  // Opened again, the hidden entry is listed unticked.
  open();
  ASSERT_TRUE(kestrune::testing::choose(findNamed<QComboBox>(sheet, "App"), "Texte"));
  ASSERT_TRUE(waitForStatus("2 shortcuts. Ticked ones can show on the deck."));
  EXPECT_EQ(boxes().front(), "[ ] File \u203A Save As\u2026     \u21E7\u2318S");
  EXPECT_EQ(hidden("Text Editor"), (std::vector<Path>{{"File", "Save As\u2026"}}));
}

TEST_F(ChooserTest, OnlyTheLatestReadIsShown) {
  // The delay makes Slow's reply arrive after Texte's, the reverse of the order in which the reads
  // began.
  desktop.menus.setDelay("Slow", 300);
  open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return findNamed<QComboBox>(sheet, "App")->count() == 2; }, 5000));
  // Slow was read first (its reply is late); Texte is picked before it arrives.
  ASSERT_TRUE(kestrune::testing::choose(findNamed<QComboBox>(sheet, "App"), "Texte"));
  ASSERT_TRUE(waitForStatus("2 shortcuts. Ticked ones can show on the deck."));
  ASSERT_TRUE(QTest::qWaitFor([&] { return menus->finished == 2; }, 5000));
  // Both reads have been counted, but the late reply may still be on its way. Ending the pool's
  // work and then handling the posted events gives it the chance to overwrite the list, so the
  // unchanged status proves it was dropped.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(status(), "2 shortcuts. Ticked ones can show on the deck.");
  EXPECT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes().front(), "[x] File \u203A Save As\u2026     \u21E7\u2318S");

  // A reply numbered before the latest read is dropped, whatever it holds.
  sheet->showAppShortcuts(sheet->sequence() - 1, "Slow", {MenuEntry{{"File", "Sleep"}, "\u2325\u2318Z"}});
  EXPECT_EQ(boxes().size(), 2u);
}

TEST_F(ChooserTest, ClosingDropsAReadUnderWay) {
  desktop.menus.setDelay("Slow", 200);
  open();
  QPointer<AppShortcutsChooser> watched(sheet);
  ASSERT_TRUE(QTest::qWaitFor([&] { return status() == "Reading Slow's menus\u2026"; }, 5000));
  const auto before = sheet->sequence();
  button(sheet, "Done")->click();
  // Closing takes a new sequence number, so the running read now carries an outdated one. The
  // sheet can still be asked here because its deletion waits for the event loop.
  EXPECT_EQ(sheet->sequence(), before + 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menus->finished == 1; }, 5000));
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  // processEvents does not carry out deferred deletions by itself, so they are sent explicitly
  // before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(watched);
  EXPECT_EQ(context.commits, 0);
}

// A slow accessibility bus holds the trust check, not the main thread: the sheet goes on
// while it is asked and shows the menus once it answered; closing meanwhile drops them.
TEST_F(ChooserTest, TheTrustCheckDoesNotHoldTheMainThread) {
  platform::FakeAccessibilityTrust trust;
  trust.trusted = true;
  trust.hold();
  sheet = AppShortcutsChooser::chooseShortcuts(
      context, &window, {.menus = menus, .workspace = &desktop.workspace, .accessibilityTrusted = [&trust] {
                           return trust.isTrusted();
                         }});
  // Once the count is 1 the check has been entered and is being held, so what follows runs while
  // the answer is outstanding.
  ASSERT_TRUE(QTest::qWaitFor([&] { return trust.asked() == 1; }, kestrune::testing::scaledMs(5000)));
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  // The result is kept and asserted after release(). Failing while the check is still held would
  // leave TearDown waiting for a pool thread that cannot finish.
  const bool mainThreadRan = QTest::qWaitFor([&] { return ran; }, kestrune::testing::scaledMs(5000));
  EXPECT_EQ(status(), "Reading Slow's menus\u2026");
  trust.release();
  ASSERT_TRUE(mainThreadRan);
  ASSERT_TRUE(waitForStatus("1 shortcuts. Ticked ones can show on the deck."));

  trust.hold();
  ASSERT_TRUE(kestrune::testing::choose(findNamed<QComboBox>(sheet, "App"), "Texte"));
  // The second read asks for trust again, so the sheet is closed while that question is open.
  ASSERT_TRUE(QTest::qWaitFor([&] { return trust.asked() == 2; }, kestrune::testing::scaledMs(5000)));
  QPointer<AppShortcutsChooser> watched(sheet);
  button(sheet, "Done")->click();
  trust.release();
  // The read hops to the main thread for the running applications: wait for it here.
  ASSERT_TRUE(QTest::qWaitFor([&] { return menus->finished == 2; }, kestrune::testing::scaledMs(5000)));
  // The check uses the local trust object by reference, so the pool has to be done before this
  // test returns.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(watched);
  EXPECT_EQ(context.commits, 0);
}

TEST_F(ChooserTest, StatusTextsForWhatCannotBeRead) {
  // An entry without keys does not count, so an app with readable menus can still end up with the
  // "No shortcuts found" text.
  desktop.menus.setEntries("Slow", {MenuEntry{{"Edit", "Paste Special"}, std::nullopt}});
  open();
  ASSERT_TRUE(waitForStatus("No shortcuts found. Open Slow and try again."));
  // Slow is last in the running list but stays in the open sheet's pop-up, so it can still be
  // picked below after it has quit.
  desktop.workspace.running.pop_back();  // Slow quit meanwhile
  desktop.menus.setEntries("Texte", {MenuEntry{{"File", "Save As\u2026"}, "\u21E7\u2318S"}});
  ASSERT_TRUE(kestrune::testing::choose(findNamed<QComboBox>(sheet, "App"), "Texte"));
  ASSERT_TRUE(waitForStatus("1 shortcuts. Ticked ones can show on the deck."));
  ASSERT_TRUE(kestrune::testing::choose(findNamed<QComboBox>(sheet, "App"), "Slow"));
  ASSERT_TRUE(waitForStatus("No shortcuts found. Open Slow and try again."));
  // Trust is withdrawn with the sheet open. The next pick starts a new read, which asks again and
  // sees the change.
  trusted = false;
  ASSERT_TRUE(kestrune::testing::choose(findNamed<QComboBox>(sheet, "App"), "Texte"));
  ASSERT_TRUE(waitForStatus(
      "Allow Kestrune in System Settings \u203A Privacy & Security \u203A Accessibility to read other apps' "
      "menus."));
  // The boxes from earlier reads must go too, not just the status text change.
  EXPECT_TRUE(boxes().empty());
  button(sheet, "Done")->click();

  // Emptied before opening, so the new sheet has no app to offer and nothing to read.
  desktop.workspace.running.clear();
  open();
  ASSERT_TRUE(waitForStatus("No other app is open."));
  EXPECT_EQ(findNamed<QComboBox>(sheet, "App")->count(), 0);
}

}  // namespace
}  // namespace kestrune::editor
