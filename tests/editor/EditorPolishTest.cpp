// The editor window with its real inspector over the real server: the keyboard focus
// stays where the user was through every rebuild after a commit, long texts are cut
// within their controls with the whole text in the tool tip, pop-ups take the window's
// dark palette, and what assistive technology reads.
#include <QAccessibleTextInterface>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

#include "app/DesktopShell.h"
#include "editor/CanvasText.h"
#include "editor/TilePainter.h"
#include "editor/inspector/HotkeyRecorder.h"
#include "editor/inspector/ModuleInspector.h"
#include "editor/window/FittedText.h"
#include "live/ClipboardSource.h"
#include "live/ConsentQuestion.h"
#include "model/DeckQueries.h"
#include "model/StarterDeck.h"
#include "tests/editor/DeckWindowFixture.h"

namespace kestrune::testing {
namespace {

Module titledKey(const std::string& id, std::int64_t x, const std::string& title, const std::string& keys) {
  Module m = placedModule(id, "key", x, 0);
  m.title = title;
  m.action = Action{"hotkey", keys, std::nullopt, std::nullopt, std::nullopt};
  return m;
}

// Four pages; the keys to edit are on the fourth.
Layout fourPages() {
  Layout deck;
  for (const char* name : {"One", "Two", "Three", "Four"}) deck.pages.push_back(Page{name, {}, std::nullopt});
  deck.pages[0].modules.push_back(titledKey("k1", 0, "First", "cmd+c"));
  deck.pages[3].modules.push_back(titledKey("k4", 0, "Copy", "cmd+c"));
  deck.pages[3].modules.push_back(titledKey("k5", 1, "Paste", "cmd+v"));
  return deck;
}

class EditorPolishTest : public DeckWindowFixture {
 protected:
  // The window as the program wires it: the real inspector fills its host.
  void openWithInspector(const Layout& deck) {
    writeDeck(deck);
    open();
    inspector =
        new editor::ModuleInspector(window->inspectorHost(), *window, editor::InspectorServices{}, window.get());
    window->hooks.rebuildInspector = [this](QWidget*, const std::optional<std::string>& record) {
      inspector->setRecordId(record);
      inspector->rebuild();
    };
    window->rebuildInspector();
  }
  template <class T = QWidget>
  T* inInspector(const QString& name) {
    return findControl<T>(window->inspectorHost(), name);
  }
  // The focused control, as "kind name".
  std::string focusNow() {
    QWidget* w = QApplication::focusWidget();
    if (!w) return "none";
    const QString where = window->inspectorHost()->isAncestorOf(w) ? "inspector " : "";
    return (where + w->metaObject()->className() + " " + w->accessibleName()).toStdString();
  }

  editor::ModuleInspector* inspector = nullptr;
};

TEST_F(EditorPolishTest, FocusStaysWithTheControlThroughEveryRebuildAfterACommit) {
  openWithInspector(fourPages());
  findControl<QAbstractButton>(window.get(), "Page 4")->click();
  window->selectModule(std::string("k4"));

  // Return in Title: saved, the focus stays in the rebuilt Title field; Space then types
  // into it instead of pressing the first page's chip.
  auto* title = inInspector<QLineEdit>("Title");
  ASSERT_TRUE(title);
  title->setFocus();
  title->selectAll();
  QTest::keyClicks(title, "Copy all");
  QTest::keyClick(title, Qt::Key_Return);
  EXPECT_EQ(window->layout().pages[3].modules[0].title, "Copy all");
  EXPECT_EQ(focusNow(), "inspector QLineEdit Title");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(window->pageIndex(), 3u);
  EXPECT_EQ(window->selectedId(), "k4");

  // Moving to Hint ends the Title's editing (the space typed): saved, and the focus is
  // in the rebuilt Hint field.
  inInspector<QLineEdit>("Hint")->setFocus();
  EXPECT_EQ(window->layout().pages[3].modules[0].title, "Copy all ");
  EXPECT_EQ(focusNow(), "inspector QLineEdit Hint");
  // Tab out of Hint: saved, the focus on the control Tab moved to.
  auto* hint = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_TRUE(hint);
  QWidget* next = hint->nextInFocusChain();
  while (next && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  ASSERT_TRUE(next);
  const std::string expected =
      (QString("inspector ") + next->metaObject()->className() + " " + next->accessibleName()).toStdString();
  QTest::keyClicks(hint, "everything");
  QTest::keyClick(hint, Qt::Key_Tab);
  EXPECT_EQ(window->layout().pages[3].modules[0].hint, "everything");
  EXPECT_EQ(focusNow(), expected);

  // A choice in a pop-up made with the keyboard.
  auto* icon = inInspector<QComboBox>("Icon");
  icon->setFocus();
  QTest::keyClick(icon, Qt::Key_Down);
  EXPECT_TRUE(window->layout().pages[3].modules[0].icon.has_value());
  EXPECT_EQ(focusNow(), "inspector QComboBox Icon");

  // A recorded shortcut.
  auto* recorder = inInspector<editor::HotkeyRecorder>("Shortcut");
  recorder->setFocus();
  QTest::keyClick(recorder, Qt::Key_Space);
  ASSERT_TRUE(recorder->isRecording());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(window->layout().pages[3].modules[0].action->value, "ctrl+k");
  EXPECT_EQ(focusNow(), "inspector kestrune::editor::HotkeyRecorder Shortcut");
  EXPECT_EQ(window->pageIndex(), 3u);

  // "Remove" leaves no control in the panel: the canvas takes the keyboard.
  auto* remove = inInspector<QPushButton>("Remove");
  remove->setFocus();
  QTest::keyClick(remove, Qt::Key_Space);
  EXPECT_FALSE(window->selectedId());
  EXPECT_EQ(focusNow(), "kestrune::editor::GridView ");
  EXPECT_EQ(window->pageIndex(), 3u);
}

// A page chip takes no focus from a click: what was typed into a field without Return is
// saved on the key it was typed for before the other page shows, not dropped with the
// old inspector.
TEST_F(EditorPolishTest, TextTypedWithoutReturnIsSavedWhenAPageChipIsClicked) {
  const struct {
    const char* field;
    std::optional<std::string> Module::*saved;
  } cases[] = {{"Title", &Module::title}, {"Hint", &Module::hint}};
  openWithInspector(fourPages());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    findControl<QAbstractButton>(window.get(), "Page 1")->click();
    window->selectModule(std::string("k1"));
    auto* field = inInspector<QLineEdit>(c.field);
    ASSERT_TRUE(field);
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClicks(field, "Typed");
    QTest::mouseClick(findControl<QAbstractButton>(window.get(), "Page 3"), Qt::LeftButton);
    EXPECT_EQ(window->pageIndex(), 2u);
    EXPECT_EQ(deckOnDisk().pages[0].modules[0].*c.saved, "Typed");
    EXPECT_EQ(window->layout().pages[0].modules[0].*c.saved, "Typed");
  }
}

// The iPad saves a layout while the user types a title on the Mac: the inspector is
// rebuilt from the new deck, and the field built in its place keeps what was typed, so
// Return then saves it on top of the iPad's edit.
TEST_F(EditorPolishTest, TextBeingTypedSurvivesALayoutSavedFromTheIPad) {
  openWithInspector(fourPages());
  pairIPad();
  loaded.save(loaded.deck());  // the iPad gets the deck it edits, with its revision
  auto sent = nextToIPad("deck");
  ASSERT_TRUE(sent);
  window->selectModule(std::string("k1"));
  auto* field = inInspector<QLineEdit>("Title");
  ASSERT_TRUE(field);
  QTest::mouseClick(field, Qt::LeftButton);
  field->selectAll();
  QTest::keyClicks(field, "Typed");

  Json pages = (*sent)["pages"];
  pages[1]["was"] = pages[1]["name"];
  pages[1]["name"] = "Second";
  ipad->send(Json{{"type", "layout"}, {"rev", (*sent)["rev"]}, {"pages", pages}});
  ASSERT_TRUE(pumpUntil([&] { return window->layout().pages[1].name == "Second"; }));

  auto* rebuilt = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_TRUE(rebuilt);
  EXPECT_NE(rebuilt, field);
  EXPECT_EQ(rebuilt->accessibleName(), "Title");
  EXPECT_EQ(rebuilt->text(), "Typed");
  QTest::keyClick(rebuilt, Qt::Key_Return);
  const Layout saved = deckOnDisk();
  EXPECT_EQ(saved.pages[0].modules[0].title, "Typed");
  EXPECT_EQ(saved.pages[1].name, "Second");
  // Saved: the next rebuild shows the deck's text again, whatever the field held.
  auto* after = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->isModified());
}

TEST_F(EditorPolishTest, StarterKeyLabelsOfOneWordFitTheirTilesInTheFontTheCanvasGets) {
  open();
  const editor::GridGeometry grid = canvas()->gridGeometry();
  const QFont label = editor::canvasFont(12, QFont::DemiBold);
  int checked = 0;
  for (const auto& page : loaded.deck().pages)
    for (const auto& m : page.modules) {
      if (m.type != "key" || !m.title || m.title->find(' ') != std::string::npos) continue;
      const qreal room = editor::tileRect(m, grid).width() - 24;
      EXPECT_LE(QFontMetricsF(label).horizontalAdvance(QString::fromStdString(*m.title)), room) << *m.title;
      ++checked;
    }
  EXPECT_GT(checked, 20);
  // A longer label is still cut at its tail, inside the tile.
  const QString cut = QFontMetricsF(label).elidedText("Calculator and more", Qt::ElideRight, grid.cell - 30);
  EXPECT_TRUE(cut.startsWith("Calcul")) << cut.toStdString();
  EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
}

std::vector<std::string> qtWarnings;
void keepWarning(QtMsgType, const QMessageLogContext&, const QString& text) {
  qtWarnings.push_back(text.toStdString());
}

TEST_F(EditorPolishTest, RebuildingTheInspectorForEveryModuleOfTheStarterDeckAndAMacroWarnsOfNothing) {
  Layout deck = starterDeck();
  Module macro = titledKey("steps", 4, "Steps", "");
  macro.y = 5;
  macro.action = Action{"macro", "", std::nullopt, std::nullopt, std::nullopt};
  macro.action->steps = std::vector<Action>{Action{"app", "Finder", std::nullopt, std::nullopt, std::nullopt}};
  deck.pages[0].modules.erase(std::remove_if(deck.pages[0].modules.begin(), deck.pages[0].modules.end(),
                                             [](const Module& m) { return m.y == 5 && m.x == 4; }),
                              deck.pages[0].modules.end());
  deck.pages[0].modules.push_back(macro);
  openWithInspector(deck);
  qtWarnings.clear();
  const QtMessageHandler before = qInstallMessageHandler(keepWarning);
  int shown = 0;
  for (std::size_t p = 0; p < window->layout().pages.size(); ++p) {
    window->showPage(p);
    for (const auto& m : window->layout().pages[p].modules) {
      window->selectModule(m.id);
      shown += inspector->showsModule() ? 1 : 0;
    }
  }
  qInstallMessageHandler(before);
  EXPECT_GT(shown, 20);
  EXPECT_EQ(qtWarnings, std::vector<std::string>{});
}

TEST_F(EditorPolishTest, TheRecorderReadsItsValueAndChipsDescribeTheirPageAsTyped) {
  Layout deck = fourPages();
  deck.pages[1].name = "Werkbank \u5DE5\u4F5C\u53F0";
  deck.pages[2].name = "<b>R&D</b>";
  openWithInspector(deck);
  window->selectModule(std::string("k1"));
  auto* recorder = inInspector<editor::HotkeyRecorder>("Shortcut");
  ASSERT_TRUE(recorder);
  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(recorder);
  ASSERT_TRUE(spoken && spoken->textInterface());
  auto read = [&] {
    return QStringList{spoken->text(QAccessible::Name), spoken->text(QAccessible::Value),
                       spoken->textInterface()->text(0, spoken->textInterface()->characterCount())};
  };
  EXPECT_EQ(read(), QStringList({"Shortcut", "\u2318C", "\u2318C"}));
  recorder->startRecording();
  EXPECT_EQ(read(), QStringList({"Shortcut", "Recording. Press your shortcut.", "Recording. Press your shortcut."}));
  recorder->stopRecording();
  recorder->setValue("");
  EXPECT_EQ(read(), QStringList({"Shortcut", "Not set", "Not set"}));

  for (const auto& [chip, name] : {std::pair{"Page 2", "Werkbank \u5DE5\u4F5C\u53F0"}, {"Page 3", "<b>R&D</b>"}}) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(findControl<QAbstractButton>(window.get(), chip));
    EXPECT_EQ(a->text(QAccessible::Description), QString::fromUtf8(name)) << chip;
  }
  EXPECT_EQ(findControl<QAbstractButton>(window.get(), "Page 2")->toolTip(), "Werkbank \u5DE5\u4F5C\u53F0");
}

TEST_F(EditorPolishTest, LongTextsEndInAnEllipsisWithinTheirControlsAndTheToolTipHoldsThemWhole) {
  Layout deck = fourPages();
  const std::string longName = "Werkbank \u5DE5\u4F5C\u53F0 " + std::string(10000, 'x');
  deck.pages[3].name = longName;
  openWithInspector(deck);
  findControl<QAbstractButton>(window.get(), "Page 4")->click();
  auto* button = qobject_cast<editor::PageButton*>(pagesButton());
  ASSERT_TRUE(button);
  QWidget* header = button->parentWidget();
  // The name starts at the button's left edge and is cut at its tail, inside the header.
  EXPECT_TRUE(button->shownText().startsWith("Werkbank \u5DE5\u4F5C\u53F0 xx")) << button->shownText().toStdString();
  EXPECT_TRUE(button->shownText().endsWith(QChar(0x2026)));
  EXPECT_LE(button->geometry().right(), header->width());
  EXPECT_EQ(button->toolTip(), QString::fromStdString(longName));
  // The Pages menu stays narrow; its item's tool tip has the whole name.
  QMenu* menu = button->menu();
  EXPECT_LT(menu->sizeHint().width(), 600);
  EXPECT_EQ(menu->actions()[3]->toolTip(), QString::fromStdString(longName));
  EXPECT_TRUE(menu->actions()[3]->text().endsWith(QChar(0x2026)));

  // A refused 10,000-character shortcut: the error line shows what fits, cut at the tail,
  // between the page button and "Settings"; its tool tip has all of it.
  window->showError("That shortcut isn't valid: " + std::string(10000, 'k'));
  auto* line = qobject_cast<editor::FittedLabel*>(window->errorLabel());
  ASSERT_TRUE(line);
  const QStringList shown = line->shownLines();
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_LE(shown.size() * line->fontMetrics().lineSpacing(), line->height());
  EXPECT_TRUE(shown.last().endsWith(QChar(0x2026)));
  for (const QString& l : shown) EXPECT_LE(line->fontMetrics().horizontalAdvance(l), line->width());
  EXPECT_GT(line->geometry().left(), button->geometry().right());
  EXPECT_LE(line->geometry().right(), header->width() - 28);
  EXPECT_GT(line->width(), 100);
  EXPECT_EQ(line->toolTip(), "That shortcut isn't valid: " + QString(10000, 'k'));

  // A 12-step macro: its summary is cut to its lines, so the "Steps" row stays below it
  // and every row inside the panel.
  Layout macroDeck = fourPages();
  Action macro{"macro", "", std::nullopt, std::nullopt, std::nullopt};
  macro.steps = std::vector<Action>{};
  for (int i = 0; i < 12; ++i)
    macro.steps->push_back(
        Action{"app", "Application number " + std::to_string(i), std::nullopt, std::nullopt, std::nullopt});
  macroDeck.pages[0].modules[0].action = macro;
  writeDeck(macroDeck);
  loaded.reload();
  findControl<QAbstractButton>(window.get(), "Page 1")->click();
  window->selectModule(std::string("k1"));
  QLabel* summary = nullptr;
  for (auto* l : window->inspectorHost()->findChildren<editor::FittedLabel*>())
    if (l->text().startsWith("12 steps: ")) summary = l;
  ASSERT_TRUE(summary);
  QWidget* steps = inInspector<QPushButton>("Edit Steps\u2026");
  ASSERT_TRUE(steps);
  const QRect summaryBox(summary->mapTo(window.get(), QPoint()), summary->size());
  const QRect stepsBox(steps->mapTo(window.get(), QPoint()), steps->size());
  EXPECT_LE(summaryBox.bottom(), stepsBox.top());
  EXPECT_TRUE(static_cast<editor::FittedLabel*>(summary)->shownLines().last().endsWith(QChar(0x2026)));
  EXPECT_EQ(summary->toolTip().toStdString(), macroSummary(macro));
  QWidget* panel = window->inspectorHost()->parentWidget()->parentWidget();
  for (auto* w : window->inspectorHost()->findChildren<QWidget*>())
    if (w->isVisibleTo(window.get()) && !w->isWindow()) {
      const QRect box(w->mapTo(panel, QPoint()), w->size());
      EXPECT_LE(box.bottom(), panel->height())
          << w->metaObject()->className() << " " << w->accessibleName().toStdString();
    }
}

TEST_F(EditorPolishTest, PopUpListsAndMenusTakeTheWindowsDarkPalette) {
  openWithInspector(fourPages());
  window->selectModule(std::string("k1"));
  const QColor dark = window->palette().color(QPalette::Window);
  ASSERT_LT(dark.lightness(), 80);
  auto* icon = inInspector<QComboBox>("Icon");
  ASSERT_TRUE(icon);
  QWidget* list = icon->view()->window();
  EXPECT_LT(list->palette().color(QPalette::Base).lightness(), 80);
  EXPECT_GT(list->palette().color(QPalette::Text).lightness(), 160);
  EXPECT_LT(icon->view()->palette().color(QPalette::Base).lightness(), 80);
  QMenu* pages = pagesButton()->menu();
  EXPECT_LT(pages->palette().color(QPalette::Window).lightness(), 80);
  EXPECT_GT(pages->palette().color(QPalette::WindowText).lightness(), 160);
  auto* common = inInspector<QPushButton>("Common shortcuts");
  ASSERT_TRUE(common);
  ASSERT_TRUE(common->menu());
  EXPECT_LT(common->menu()->palette().color(QPalette::Window).lightness(), 80);
  // The page button looks the same after its menu was open, even with the hover the
  // menu's mouse grab leaves behind.
  canvas()->setFocus();
  const QImage before = pagesButton()->grab().toImage();
  pages->popup(pagesButton()->mapToGlobal(QPoint(0, pagesButton()->height())));
  pages->hide();
  pagesButton()->setAttribute(Qt::WA_UnderMouse, true);
  canvas()->setFocus();
  EXPECT_EQ(pagesButton()->grab().toImage(), before);
  pagesButton()->setAttribute(Qt::WA_UnderMouse, false);
  // Pictures of the open pop-ups, when asked for.
  if (const char* dir = std::getenv("KESTRUNE_SHOT_DIR")) {
    icon->showPopup();
    icon->view()->window()->grab().save(QString("%1/popup-icon.png").arg(dir));
    icon->hidePopup();
    pages->popup(pagesButton()->mapToGlobal(QPoint(0, pagesButton()->height())));
    pages->grab().save(QString("%1/popup-pages.png").arg(dir));
    pages->hide();
    window->showError("That shortcut isn't valid: " + std::string(400, 'k'));
    window->grab().save(QString("%1/window-error.png").arg(dir));
  }
}

TEST(ConsentAlert, TheClipboardQuestionWrapsWithinTheAlert) {
  widgetApp();
  app::DesktopShell shell([](const std::string&) { return Permissions::State{}; });
  QString shown;
  int labelWidth = 0, alertWidth = 0;
  qreal used = 0;
  QTimer look;
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(top);
      if (!box || !box->isVisible()) continue;
      for (auto* l : box->findChildren<QLabel*>())
        if (l->text().contains("you copy")) {
          shown = l->text();
          labelWidth = l->width();
          // The width the text takes when laid out in the label's width.
          QTextDocument text;
          text.setDefaultFont(l->font());
          text.setHtml(l->text());
          text.setTextWidth(l->width());
          used = text.idealWidth();
        }
      alertWidth = box->width();
      look.stop();
      findControl<QAbstractButton>(box, consentNotNowButton)->click();
    }
  });
  look.start();
  EXPECT_FALSE(shell.ask(clipboardConsentQuestion, clipboardConsentInfo, consentTurnOnButton, consentNotNowButton));
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_FALSE(shown.contains(QChar::Nbsp));
  EXPECT_LE(used, labelWidth);
  EXPECT_LE(labelWidth, alertWidth);
}

}  // namespace
}  // namespace kestrune::testing
