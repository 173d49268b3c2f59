/*
 * Builds the editor's main window and turns what happens in it into deck edits. The constructor
 * subscribes to deck reloads and macro progress, creates the widgets, and then fills them through
 * rebuildCatalogue() and reload(). Moves, resizes and deletions on the canvas go to commitEdit(),
 * additions to addFromLibrary(), while the two settings buttons call hooks set from outside. Sound
 * outputs arrive later from a background read and rebuild the library only if they changed. The
 * header is laid out by hand on each resize and each change of the error line, because the page
 * name and the error share its width.
 */
#include "editor/window/DeckWindowController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "actions/SystemActions.h"
#include "editor/Glyphs.h"
#include "editor/GridView.h"
#include "editor/LibraryController.h"
#include "editor/ThemeColor.h"
#include "editor/window/DarkLook.h"
#include "editor/window/FittedText.h"
#include "editor/window/MainMenu.h"
#include "platform/Background.h"

namespace kestrune::editor {

namespace {

// The red of the error line: the desktop's usual error red on a dark background.
const QColor kErrorRed(255, 69, 58);

QWidget* filled(QWidget* parent, const Rgba& colour) {
  auto* w = new QWidget(parent);
  // A plain child widget does not paint its palette's window colour unless this is on.
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, themeColor(colour));
  w->setPalette(p);
  return w;
}

// Draws the glyph at pixel ratios 1 and 2, so that it stays sharp on a high-density screen.
QIcon glyphIcon(const char* name, int side) {
  QIcon icon;
  for (qreal ratio : {1.0, 2.0})
    icon.addPixmap(QPixmap::fromImage(glyphImage(name, themeColor(Theme::text), side, ratio)));
  return icon;
}

// The editor is dark whatever the desktop's theme: its own palette for every control.
QPalette darkPalette() {
  QPalette p;
  const QColor window = themeColor(Theme::window), text = themeColor(Theme::text), muted = themeColor(Theme::muted);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, themeColor(Theme::emptyCell));
  p.setColor(QPalette::AlternateBase, themeColor(Theme::inspector));
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::PlaceholderText, muted);
  p.setColor(QPalette::Button, themeColor(Theme::appKeyTop));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::ToolTipBase, themeColor(Theme::inspector));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::Highlight, systemAccentColor());
  p.setColor(QPalette::HighlightedText, QColor(30, 30, 30));
  p.setColor(QPalette::Light, themeColor(Theme::hairline));
  p.setColor(QPalette::Midlight, themeColor(Theme::hairline));
  p.setColor(QPalette::Mid, themeColor(Theme::divider));
  p.setColor(QPalette::Dark, QColor(20, 20, 20));
  p.setColor(QPalette::Shadow, QColor(0, 0, 0));
  // After the general colours, because setColor without a group writes the disabled group too.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, muted);
  return p;
}

}  // namespace

DeckWindowController::DeckWindowController(LoadedDeck& deck, MacroProgress& progress, Sources sources, QWidget* parent)
    : QMainWindow(parent), deck_(deck), macroProgress_(progress), sources_(std::move(sources)), layout_(deck.deck()) {
  setWindowTitle(QStringLiteral("Kestrune"));
  setObjectName(QStringLiteral("deck-editor"));
  setPalette(darkPalette());
  setMinimumSize(1060, 740);
  resize(1240, 880);

  // Both subscriptions capture `this`; the destructor drops them before the members they use are
  // gone.
  deckListener_ = deck_.reloaded.subscribe([this](bool) { reload(); });
  macroListener_ =
      macroProgress_.subscribe([this](const std::string&, std::int64_t step, std::int64_t total,
                                      const std::optional<std::string>& error) { macroProgress(step, total, error); });

  // The widgets must exist first, as the calls below write to them. The catalogue is built once
  // without sound outputs, so the library is not left waiting for them.
  buildContent();
  rebuildCatalogue();
  readSoundOutputs();
  reload();
}

DeckWindowController::~DeckWindowController() {
  deckListener_.reset();
  macroListener_.reset();
}

void DeckWindowController::buildContent() {
  content_ = filled(this, Theme::window);
  content_->setObjectName(QStringLiteral("deck-editor-content"));
  setCentralWidget(content_);
  auto* root = new QHBoxLayout(content_);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* column = new QWidget(content_);
  auto* main = new QVBoxLayout(column);
  main->setContentsMargins(0, 28, 0, 0);
  main->setSpacing(0);
  main->addWidget(buildHeader());
  main->addSpacing(8);

  grid_ = new GridView(column);
  auto* canvasRow = new QHBoxLayout;
  canvasRow->setContentsMargins(28, 0, 28, 0);
  canvasRow->addWidget(grid_);
  // The canvas takes all spare height; the header, the chips and the inspector panel are fixed.
  main->addLayout(canvasRow, 1);
  main->addSpacing(12);

  chips_ = new QWidget(column);
  chips_->setFixedHeight(30);
  chipsLayout_ = new QHBoxLayout(chips_);
  chipsLayout_->setContentsMargins(0, 0, 0, 0);
  chipsLayout_->setSpacing(6);
  main->addWidget(chips_, 0, Qt::AlignHCenter);
  main->addSpacing(10);
  main->addWidget(buildInspectorPanel());

  library_ = new LibraryController(content_);
  library_->setFixedWidth(280);
  auto* divider = filled(content_, Theme::divider);
  divider->setFixedWidth(1);
  // Only the column stretches: the divider and the library take 281 pixels, so at the minimum
  // window width of 1060 the column has 779 and the canvas, inside its margins, 723.
  root->addWidget(column, 1);
  root->addWidget(divider);
  root->addWidget(library_);

  grid_->onSelect = [this](const std::optional<std::string>& id) { selectModule(id); };
  grid_->onMove = [this](const std::string& id, std::int64_t x, std::int64_t y) {
    // The values are captured by copy because the function may run twice: for the first save, and
    // again in resolveConflict() when the user keeps the edit.
    commitEdit([id, x, y](const Layout& deck) { return moveModule(deck, id, x, y); });
  };
  grid_->onResize = [this](const std::string& id, std::int64_t w, std::int64_t h) {
    commitEdit([id, w, h](const Layout& deck) { return resizeModule(deck, id, w, h); });
  };
  grid_->onDelete = [this](const std::string& id) {
    // The second function is the selection rule. It runs only after a successful save and clears
    // the selection, which would otherwise name a module that is gone.
    commitEdit([id](const Layout& deck) { return removeModule(deck, id); },
               [] { return std::optional<std::string>(); });
  };
  grid_->onDrop = [this](const ModuleTemplate& info, std::int64_t x, std::int64_t y) {
    // A drop says which cell it landed on; adding from the library, below, passes no cell.
    addFromLibrary(info, Cell{x, y});
  };
  library_->onAdd = [this](const LibraryInfo& info) { addFromLibrary(info, std::nullopt); };
}

QWidget* DeckWindowController::buildHeader() {
  auto* header = new QWidget;
  header->setFixedHeight(52);
  // Lets eventFilter() see the header's resizes. It is installed before the page button exists,
  // which is why the filter tests that pointer first.
  header->installEventFilter(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(28, 0, 28, 0);
  row->setSpacing(0);

  pageButton_ = new PageButton(header);
  pageButton_->setAccessibleName(QStringLiteral("Pages"));
  QFont big = pageButton_->font();
  big.setPixelSize(24);
  big.setBold(true);
  pageButton_->setFont(big);
  pageMenu_ = new QMenu(pageButton_);
  // QMenu does not show its actions' tool tips by default.
  pageMenu_->setToolTipsVisible(true);
  followsParentLook(pageMenu_);
  pageButton_->setMenu(pageMenu_);
  row->addWidget(pageButton_, 0, Qt::AlignVCenter);
  row->addSpacing(10);

  settingsButton_ = new QToolButton(header);
  settingsButton_->setIcon(glyphIcon("sliders", 22));
  settingsButton_->setIconSize(QSize(22, 22));
  settingsButton_->setFixedSize(30, 30);
  settingsButton_->setAutoRaise(true);
  settingsButton_->setToolTip(QStringLiteral("Page settings"));
  settingsButton_->setAccessibleName(QStringLiteral("Page settings"));
  connect(settingsButton_, &QToolButton::clicked, this, [this] {
    // The hook is read at the click, so it can be set after construction; until then the button
    // does nothing.
    if (hooks.togglePageSettings) hooks.togglePageSettings(settingsButton_);
  });
  row->addWidget(settingsButton_, 0, Qt::AlignVCenter);
  row->addSpacing(16);

  errorLabel_ = new FittedLabel(header);
  errorLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont small = errorLabel_->font();
  small.setPixelSize(12);
  errorLabel_->setFont(small);
  QPalette red = errorLabel_->palette();
  red.setColor(QPalette::WindowText, kErrorRed);
  errorLabel_->setPalette(red);
  errorLabel_->hide();
  // The whole height of the header: as many lines as fit, the last one cut with "…".
  row->addWidget(errorLabel_, 1);
  // Keeps the other controls in place while the error line is hidden.
  row->addStretch(0);
  row->addSpacing(16);

  deckSettingsButton_ = new QToolButton(header);
  deckSettingsButton_->setText(QStringLiteral("Settings"));
  deckSettingsButton_->setIcon(glyphIcon("gear", 18));
  deckSettingsButton_->setIconSize(QSize(18, 18));
  deckSettingsButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  deckSettingsButton_->setAutoRaise(true);
  deckSettingsButton_->setToolTip(QStringLiteral("Permissions, widget options and the deck backup"));
  QFont semibold = deckSettingsButton_->font();
  semibold.setPixelSize(14);
  semibold.setWeight(QFont::DemiBold);
  deckSettingsButton_->setFont(semibold);
  connect(deckSettingsButton_, &QToolButton::clicked, this, [this] {
    if (hooks.showSettings) hooks.showSettings();
  });
  row->addWidget(deckSettingsButton_, 0, Qt::AlignVCenter);
  return header;
}

QWidget* DeckWindowController::buildInspectorPanel() {
  // Created without a parent; the column's layout adopts it when buildContent() adds it.
  QWidget* panel = filled(nullptr, Theme::inspector);
  panel->setFixedHeight(200);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);

  QWidget* separator = filled(panel, Theme::divider);
  separator->setFixedHeight(1);
  grid->addWidget(separator, 0, 0);

  // The host and the empty note share the panel's body: the inspector fills the host,
  // the note stands in its middle while nothing is selected.
  auto* body = new QWidget(panel);
  auto* bodyGrid = new QGridLayout(body);
  bodyGrid->setContentsMargins(28, 19, 20, 0);
  inspectorHost_ = new QWidget(body);
  inspectorHost_->setObjectName(QStringLiteral("inspector-host"));
  auto* hostRow = new QHBoxLayout(inspectorHost_);
  hostRow->setContentsMargins(0, 0, 0, 0);
  hostRow->setSpacing(32);
  hostRow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  bodyGrid->addWidget(inspectorHost_, 0, 0, Qt::AlignLeft | Qt::AlignTop);

  inspectorEmpty_ = new QLabel(QStringLiteral("Select a key to configure its action."), panel);
  inspectorEmpty_->setTextFormat(Qt::PlainText);
  QFont note = inspectorEmpty_->font();
  note.setPixelSize(14);
  note.setWeight(QFont::DemiBold);
  inspectorEmpty_->setFont(note);
  QPalette muted = inspectorEmpty_->palette();
  muted.setColor(QPalette::WindowText, themeColor(Theme::muted));
  inspectorEmpty_->setPalette(muted);

  grid->addWidget(body, 1, 0);
  // Spans both rows, so the note is centred in the whole panel and not just in the part below the
  // separator.
  grid->addWidget(inspectorEmpty_, 0, 0, 2, 1, Qt::AlignCenter);
  grid->setRowStretch(1, 1);
  return panel;
}

// Replaces the whole catalogue from the system choices, the installed applications, asked for anew
// each time, and the outputs last received. It runs at construction, whenever the window is shown
// and when the outputs change.
void DeckWindowController::rebuildCatalogue() {
  std::vector<LibrarySystemChoice> system;
  for (const auto& c : actions::systemChoices()) system.push_back({c.label, c.value});
  const auto apps = sources_.installedApps ? sources_.installedApps() : std::vector<std::string>{};
  // Screens are not offered: switching displays is not available on Linux.
  library_->all = libraryCatalog(apps, {}, outputs_, system);
  library_->rebuild();
}

// The sound server may take a while to answer the first time it is asked: the outputs
// are read off the main thread, and the library takes them when they come.
void DeckWindowController::readSoundOutputs() {
  // One read at a time: showWindow() may ask again while the constructor's request is still
  // running.
  if (!sources_.soundOutputs || readingOutputs_) return;
  readingOutputs_ = true;
  runInBackground<std::vector<LibraryOutput>>(
      sources_.soundOutputs, [self = QPointer<DeckWindowController>(this)](std::vector<LibraryOutput> outputs) {
        // The window may be gone when the answer comes; the QPointer is null then.
        if (!self) return;
        // Cleared before the comparison, so that an unchanged answer also allows the next read.
        self->readingOutputs_ = false;
        // With both end iterators given, std::equal also compares the lengths, so a list that
        // merely grew counts as changed. A different order does too.
        const bool same = std::equal(
            outputs.begin(), outputs.end(), self->outputs_.begin(), self->outputs_.end(),
            [](const LibraryOutput& a, const LibraryOutput& b) { return a.uid == b.uid && a.name == b.name; });
        if (same) return;
        self->outputs_ = std::move(outputs);
        self->rebuildCatalogue();
      });
}

void DeckWindowController::showWindow() {
  // Installed before the menu bar is measured below, since its height depends on its entries.
  installMainMenu(*this, MainMenuTargets{
                             .undoDeck = [this] { undo(); },
                             .redoDeck = [this] { redo(); },
                             .quit = [] { QCoreApplication::quit(); },
                         });
  rebuildCatalogue();
  readSoundOutputs();
  // The content keeps its size; a menu bar inside the window adds its own height.
  const int bar = menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
  // Only a hidden window is resized; one already on screen keeps the size the user gave it. A bar
  // 24 high makes the height 904.
  if (!isVisible()) resize(1240, 880 + bar);
  if (QScreen* screen = this->screen()) {
    // move() positions the window including its frame, so the frame's rectangle is centred, not
    // the content's.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  show();
  raise();
  activateWindow();
}

bool DeckWindowController::eventFilter(QObject* watched, QEvent* event) {
  // The header is recognised as the page button's parent. The event is only observed and goes on
  // to the base class.
  if (pageButton_ && watched == pageButton_->parentWidget() && event->type() == QEvent::Resize) relayoutHeader();
  return QMainWindow::eventFilter(watched, event);
}

void DeckWindowController::closeEvent(QCloseEvent* event) {
  // Ends the editing of a text field first, so what was typed is committed.
  if (QWidget* focus = focusWidget()) focus->clearFocus();
  event->accept();  // hidden, never destroyed: the controller stays for the process
}

void DeckWindowController::showError(const std::string& text) {
  errorLabel_->setText(QString::fromStdString(text));
  // The label may cut a long message, so the tool tip carries all of it.
  setPlainToolTip(errorLabel_, QString::fromStdString(text));
  errorLabel_->show();
  // Needed after show(), because the visible error line halves the room for the page name.
  relayoutHeader();
}

void DeckWindowController::hideError() {
  errorLabel_->clear();
  setPlainToolTip(errorLabel_, QString());
  errorLabel_->hide();
  relayoutHeader();
}

void DeckWindowController::relayoutHeader() {
  // The page name takes the room the header has left, half of it while the error line
  // shows, so neither pushes the other out; a longer name ends in "…".
  QWidget* header = pageButton_->parentWidget();
  // Subtracts the side margins, the gaps and both buttons. With a header of 900 and buttons of 30
  // and 100 this leaves 672 for the page name, or 336 beside an error.
  const int room =
      header->width() - 28 - 28 - 10 - settingsButton_->width() - 16 - 16 - deckSettingsButton_->sizeHint().width();
  // isVisibleTo() tells whether the label itself is hidden, even while the window is not on
  // screen; isVisible() would be false then.
  const int most = errorLabel_->isVisibleTo(header) ? room / 2 : room;
  // In a narrow header the room can fall below the button's minimum or even below zero, so the
  // minimum wins.
  pageButton_->setMaximumWidth(std::max(pageButton_->minimumSizeHint().width(), most));
  // At once rather than on the next turn of the event loop, so a picture taken right
  // after a change shows the whole page name and error line.
  pageButton_->updateGeometry();
  if (QLayout* row = pageButton_->parentWidget()->layout()) row->activate();
}

void DeckWindowController::macroProgress(std::int64_t step, std::int64_t total,
                                         const std::optional<std::string>& error) {
  // An error takes precedence over the numbers. A step beyond the total means the run is over:
  // with a total of 3, step 2 gives "Step 2 of 3…" and step 4 gives "Done."
  if (error)
    macroStatusText_ = *error;
  else if (step > total)
    macroStatusText_ = "Done.";
  else
    macroStatusText_ = "Step " + std::to_string(step) + " of " + std::to_string(total) + "\u2026";
  // The text is stored even without a label, so that a label set later can start with it.
  if (macroStatus_) macroStatus_->setText(QString::fromStdString(macroStatusText_));
}

void DeckWindowController::setMacroStatusLabel(QLabel* label) {
  // Null detaches the current label. A new one immediately gets the last text, so progress
  // survives when the inspector's label is replaced during a run.
  macroStatus_ = label;
  if (label) {
    // Error texts are shown here too and must not be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(macroStatusText_));
  }
}

}  // namespace kestrune::editor
