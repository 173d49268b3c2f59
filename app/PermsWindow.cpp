/*
 * Lists the permission rows with their states and sends the user's clicks on to the asking
 * callback or to a settings page. rebuild() reads the state of every row into states_ and makes
 * all row widgets anew from it; the other methods work from that snapshot. While the window is
 * open, a one-second timer runs recheck(), which rebuilds when a state differs from the snapshot,
 * so a change made outside the program shows up too. "Allow All" asks for the open rows one after
 * the other through askNext(), with chaining_ raised until the last answer or until the window
 * closes.
 */
#include "app/PermsWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>

#include <algorithm>

#include "app/DesktopOpen.h"
#include "platform/linux/PosixProcessRunner.h"

namespace kestrune::app {

namespace {

QLabel* plain(const QString& text, QWidget* parent = nullptr) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A wrapping label of fixed width, as tall as its whole text: a window sized from its
// contents' hints would otherwise cut it to one line after a rebuild.
void wrapAt(QLabel* label, int width) {
  label->setWordWrap(true);
  label->setFixedWidth(width);
  label->setMinimumHeight(std::max(0, label->heightForWidth(width)));
}

QFont sized(QFont font, int pixels, bool semibold) {
  font.setPixelSize(pixels);
  if (semibold) font.setWeight(QFont::DemiBold);
  return font;
}

// Takes every item out of the layout, nested layouts included; their widgets are hidden
// at once and deleted once control returns to the event loop.
void clearLayout(QLayout* layout) {
  // takeAt() hands over ownership of the item, so it is deleted here. Widgets wait for the event
  // loop instead, because a rebuild can run inside the click of a button that is being removed,
  // when the asking callback answers at once. A nested layout is its own item: it is emptied
  // first, then deleted as that item.
  while (auto* item = layout->takeAt(0)) {
    if (auto* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    if (auto* inner = item->layout()) clearLayout(inner);
    delete item;
  }
}

}  // namespace

std::string PermsWindow::description(const std::string& row) {
  static const std::map<std::string, std::string> texts = {
      {"accessibility",
       "Accessibility lets your keys press shortcuts, media keys and menu items, and read Dock badge numbers. Turn "
       "on Kestrune in the list that opens."},
      {"calendar", "Shows your next events on the Calendar widget. They go only to your paired iPad."},
      {"reminders", "Shows your open reminders on the To do widget and checks them off."},
      {"location", "Shows the weather where your Mac is. The place is rounded to about 1 km and stays on your Mac."},
      {"music", "Shows the song playing in Music and lets the deck play, pause and skip."},
      {"spotify", "Shows the song playing in Spotify and lets the deck play, pause and skip."},
  };
  auto it = texts.find(row);
  return it == texts.end() ? std::string() : it->second;
}

PermsWindow::PermsWindow(Ask ask, StateOf stateOf, SettingsPages pages)
    : ask_(std::move(ask)), stateOf_(std::move(stateOf)), pages_(std::move(pages)) {
  // Each missing function is filled in separately, so a caller may replace just one of them.
  if (!pages_.programExists)
    pages_.programExists = [](const std::string& program) { return platform::findProgram(program).has_value(); };
  if (!pages_.open)
    pages_.open = [](const SettingsPage& page) {
      QStringList args;
      for (const auto& a : page.args) args << QString::fromStdString(a);
      const QString program = QString::fromStdString(page.program);
      // A page that does not open: the settings program's own start page instead.
      runDesktopHelper(program, args, program + " " + args.join(' '), [program, args](bool ok) {
        // The second try runs only if the first had arguments; without them it would start the
        // very same command again.
        if (!ok && !args.isEmpty()) runDesktopHelper(program, {}, program);
      });
    };
  setWindowTitle("Permissions");
  auto* content = new QVBoxLayout(this);
  content->setContentsMargins(20, 20, 20, 20);
  content->setSpacing(16);
  auto* heading = plain("Allow Kestrune to use these for your deck");
  heading->setFont(sized(heading->font(), 15, true));
  content->addWidget(heading);
  auto* intro = plain(
      "Nothing is asked until you click Allow. Skip any of them: only that widget or key waits. You can change them "
      "later in System Settings.");
  wrapAt(intro, 420);
  intro->setForegroundRole(QPalette::PlaceholderText);
  content->addWidget(intro);
  list_ = new QVBoxLayout;
  list_->setSpacing(14);
  content->addLayout(list_);
  auto* buttons = new QHBoxLayout;
  auto* notNow = new QPushButton("Not Now");
  connect(notNow, &QPushButton::clicked, this, [this] { QWidget::close(); });
  allowAll_ = new QPushButton("Allow All");
  allowAll_->setDefault(true);
  connect(allowAll_, &QPushButton::clicked, this, &PermsWindow::allowAll);
  buttons->addWidget(notNow);
  buttons->addWidget(allowAll_);
  buttons->addStretch();
  content->addLayout(buttons);
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &PermsWindow::recheck);
  // As large as the rows need, at every rebuild.
  content->setSizeConstraint(QLayout::SetFixedSize);
}

PermsWindow::~PermsWindow() { timer_.stop(); }

void PermsWindow::setRows(const std::vector<std::string>& rows) {
  // An unchanged list keeps its widgets, and with them the keyboard focus, and is not announced.
  if (rows == rows_) return;
  rows_ = rows;
  rebuild();
  if (onChange) onChange();
}

// Works from the states of the last rebuild(). With accessibility, calendar and music all not yet
// asked, the result is calendar, music, accessibility; a granted or refused row is left out.
std::vector<std::string> PermsWindow::askableRows() const {
  std::vector<std::string> out;
  bool accessibility = false;
  for (const auto& row : rows_) {
    auto it = states_.find(row);
    if (it == states_.end() || it->second != Permissions::State::notAsked) continue;
    if (row == "accessibility")
      accessibility = true;
    else
      out.push_back(row);
  }
  if (accessibility) out.push_back("accessibility");
  return out;
}

// Leaves buttons_ with one entry per row at the same index as in rows_, hidden buttons included;
// show() and the click handlers rely on that.
void PermsWindow::rebuild() {
  states_.clear();
  for (const auto& row : rows_) states_[row] = stateOf_(row);
  clearLayout(list_);
  // The old buttons are already marked for deletion, so their pointers must not stay here.
  buttons_.clear();
  if (rows_.empty()) list_->addWidget(plain("Nothing to allow for this deck."));
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const auto& row = rows_[i];
    const auto state = states_[row];
    const auto kind = Permissions::rowFromRaw(row);
    const QString title = QString::fromStdString(kind ? Permissions::title(*kind) : row);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->setAlignment(Qt::AlignTop);
    const bool granted = state == Permissions::State::granted;
    auto* mark = plain(granted ? QString::fromUtf8("\u2713") : QString::fromUtf8("\u25CB"));
    mark->setFont(sized(mark->font(), 15, true));
    if (granted) {
      QPalette p = mark->palette();
      p.setColor(QPalette::WindowText, QColor(0x28, 0xA7, 0x45));
      mark->setPalette(p);
    } else {
      mark->setForegroundRole(QPalette::PlaceholderText);
    }
    line->addWidget(mark, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleLabel = plain(title);
    titleLabel->setFont(sized(titleLabel->font(), 13, true));
    column->addWidget(titleLabel);
    const bool denied = state == Permissions::State::denied;
    // Looked up only for a refused row; the result decides the hint in the text and whether the
    // button shows.
    const auto page = denied ? privacySettingsPage(row, pages_.programExists) : std::nullopt;
    std::string said = description(row);
    // Refused with no page to open: the row says what to do instead.
    if (denied && !page && !refusedHint(row).empty()) said += " " + refusedHint(row);
    auto* text = plain(QString::fromStdString(said));
    text->setFont(sized(text->font(), 11, false));
    wrapAt(text, 270);
    text->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(text);
    line->addLayout(column);
    line->addStretch();
    // A refused permission is changed in the desktop's own settings, where it has a page.
    auto* button = new QPushButton(denied ? "Open System Settings" : "Allow");
    button->setAccessibleName((denied ? "Open System Settings for " : "Allow ") + title);
    // A granted row needs no button, and neither does a refused one without a page: a refused
    // calendar row, for instance, has only its hint.
    button->setVisible(state == Permissions::State::notAsked || (denied && page));
    // Off while "Allow All" is running, so no second request starts beside the one that is open.
    button->setEnabled(!chaining_);
    // The click carries the index, not the name. That holds because setRows() rebuilds the buttons
    // whenever the rows change.
    connect(button, &QPushButton::clicked, this, [this, i] { rowTapped(i); });
    line->addWidget(button, 0, Qt::AlignTop | Qt::AlignRight);
    buttons_.push_back(button);
    list_->addLayout(line);
  }
  // Must come after states_ is filled, since askableRows() reads it.
  allowAll_->setVisible(!askableRows().empty());
  allowAll_->setEnabled(!chaining_);
  if (layout()) layout()->activate();
  adjustSize();
}

void PermsWindow::show(const std::optional<std::string>& focus) {
  // Rebuilt before the window is placed, so that centring uses the size the current rows need.
  rebuild();
  if (!timer_.isActive()) timer_.start();
  // Centred when it opens, once its size is known; an open panel stays where it is.
  if (!QWidget::isVisible())
    if (auto* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  QWidget::show();
  raise();
  activateWindow();
  if (focus) {
    for (std::size_t i = 0; i < rows_.size() && i < buttons_.size(); ++i)
      if (rows_[i] == *focus) buttons_[i]->setFocus();
  }
  recheck();
}

// Rebuilds only on a difference; doing it every second would throw away the buttons and the focus
// each time.
void PermsWindow::recheck() {
  std::map<std::string, Permissions::State> now;
  for (const auto& row : rows_) now[row] = stateOf_(row);
  if (now == states_) return;
  rebuild();
  if (onChange) onChange();
}

void PermsWindow::rowTapped(std::size_t index) {
  if (index >= rows_.size()) return;
  const auto& row = rows_[index];
  // A refused permission is not asked for again here: its click opens the settings page, if there
  // is one.
  if (auto it = states_.find(row); it != states_.end() && it->second == Permissions::State::denied) {
    if (auto page = privacySettingsPage(row, pages_.programExists)) pages_.open(*page);
    return;
  }
  // The answer may come after the window is gone; the guarded pointer is null then and the answer
  // is dropped.
  QPointer<PermsWindow> self(this);
  ask_(rows_[index], [self] {
    if (!self) return;
    self->rebuild();
    if (self->onChange) self->onChange();
  });
}

void PermsWindow::allowAll() {
  // The rows are picked once, here. A row that becomes askable during the run is not added to it.
  auto left = std::make_shared<std::vector<std::string>>(askableRows());
  // Raised before the rebuild, so the new buttons come out disabled. With nothing to ask,
  // askNext() lowers it again at once.
  chaining_ = true;
  rebuild();
  askNext(left);
}

// Each request is sent only from the answer to the one before. With calendar and accessibility
// left, calendar is asked, its answer asks accessibility, and that answer finds the list empty and
// ends the run. The callbacks share the list, which keeps it alive between answers.
void PermsWindow::askNext(std::shared_ptr<std::vector<std::string>> left) {
  if (!chaining_) return;
  if (left->empty()) {
    chaining_ = false;
    rebuild();
    if (onChange) onChange();
    return;
  }
  // Copied, because the erase below would leave a reference to the first element invalid.
  const std::string row = left->front();
  left->erase(left->begin());
  QPointer<PermsWindow> self(this);
  ask_(row, [self, left] {
    if (!self) return;
    if (self->onChange) self->onChange();
    self->askNext(left);
  });
}

void PermsWindow::closeEvent(QCloseEvent* event) {
  timer_.stop();
  // Ends a running "Allow All": the request already sent may still answer, but askNext() then
  // returns without asking the next row.
  chaining_ = false;
  event->accept();
  if (onClose) onClose();
}

}  // namespace kestrune::app
