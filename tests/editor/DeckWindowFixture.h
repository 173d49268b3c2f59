#pragma once
// The editor window over the real server: the server runs in this process on 127.0.0.1
// over the fake desktop backends (as the server tests run it), with its deck.json in a
// temporary folder, and a paired iPad connected over TCP sees what the window saves.
// Controls are found only by their visible text or accessible name; modal dialogs are
// answered by a timer that finds them by their text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <sstream>

#include "deck/LoadedDeck.h"
#include "editor/GridView.h"
#include "editor/LibraryController.h"
#include "editor/LibraryModel.h"
#include "editor/LibraryOutline.h"
#include "editor/window/DeckWindowController.h"
#include "model/DeckStore.h"
#include "server/PairingCodes.h"
#include "server/Server.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"
#include "testing/StandIns.h"
#include "tests/TestSupport.h"
#include "tests/editor/WidgetTestSupport.h"
#include "tests/server/TestHost.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace kestrune::testing {

namespace fs = std::filesystem;

// Runs the event loop until `done` holds or the time is up; false on timeout.
inline bool pumpUntil(const std::function<bool()>& done, int milliseconds = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Every visible text of a widget tree: button texts, label texts and accessible names.
inline QString visibleText(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().remove('&');
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return {};
}

// The first widget of type T under root whose visible text or accessible name is text.
template <class T = QWidget>
T* findControl(QWidget* root, const QString& text, bool visibleOnly = true) {
  for (T* w : root->findChildren<T*>()) {
    if (visibleOnly && !w->isVisibleTo(root)) continue;
    if (visibleText(w) == text || w->accessibleName() == text) return w;
  }
  return nullptr;
}

// The menu item of that text.
inline QAction* menuItem(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text().replace("&&", "&") == text) return a;
  return nullptr;
}

// Answers the next modal dialog that shows `text`: types `typed` into its field when
// given, then clicks the button `button`. Records what the dialog showed.
class DialogAnswer {
 public:
  DialogAnswer(QString text, QString button, std::optional<QString> typed = std::nullopt)
      : text_(std::move(text)), button_(std::move(button)), typed_(std::move(typed)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start();
  }
  bool answered = false;
  QStringList texts;  // every label of the dialog
  QString value, placeholder;

 private:
  void look() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(top);
      if (!dialog || !dialog->isVisible() || !findControl<QLabel>(dialog, text_)) continue;
      for (auto* l : dialog->findChildren<QLabel*>())
        if (!l->text().isEmpty()) texts << l->text();
      if (auto* field = dialog->findChild<QLineEdit*>()) {
        value = field->text();
        placeholder = field->placeholderText();
        if (typed_) field->setText(*typed_);
      }
      auto* button = findControl<QAbstractButton>(dialog, button_);
      if (!button) continue;
      if (const char* dir = std::getenv("KESTRUNE_SHOT_DIR"))
        dialog->grab().save(QString("%1/dialog-%2.png").arg(dir, QString(text_).remove(QRegularExpression("\\W"))));
      timer_.stop();
      answered = true;
      button->click();
      return;
    }
  }
  QString text_, button_;
  std::optional<QString> typed_;
  QTimer timer_;
};

class DeckWindowFixture : public ::testing::Test {
 protected:
  DeckWindowFixture() {
    widgetApp();
    desktop.workspace.installed = {"Finder", "Safari", "Notes"};
    auto neighbours = standin::makeStandIns(nullptr, settings);
    platform::addDesktopServices(neighbours, desktop, settings);
    server = std::make_unique<Server>(std::move(neighbours), loaded, settings, desktop.workspace);
  }
  ~DeckWindowFixture() override {
    window.reset();
    ipad.reset();
    server.reset();
  }

  // Writes deck.json before the server loads it (the starter deck otherwise).
  void writeDeck(const Layout& deck) { folder.write("deck.json", *encodeDeck(deck)); }

  // What the window's library offers as sound outputs (read off the main thread).
  std::function<std::vector<editor::LibraryOutput>()> soundOutputs = [] {
    return std::vector<editor::LibraryOutput>{{"speakers", "Speakers"}};
  };

  // Loads the deck, starts the server on 127.0.0.1 and makes the window.
  void open() {
    loaded.reload();
    ASSERT_FALSE(server->start(QHostAddress::LocalHost, 0));
    editor::DeckWindowController::Sources sources{
        .installedApps = [this] { return desktop.workspace.installed; },
        .soundOutputs = soundOutputs,
    };
    window = std::make_unique<editor::DeckWindowController>(loaded, server->macroProgressed, std::move(sources));
    window->hooks.rebuildInspector = [this](QWidget*, const std::optional<std::string>& record) {
      ++inspectorBuilds;
      if (record) recorded.push_back(*record);
    };
    window->hooks.editSteps = [this](const std::string& id) { stepsFor.push_back(id); };
    window->showWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // A paired iPad with the first deck it was sent.
  void pairIPad() {
    server->startPairing();
    ASSERT_TRUE(server->pairWindow());
    ipad = std::make_unique<Client>(server->port());
    ASSERT_TRUE(ipad->connected());
    auto h = hello("ipad-1");
    h["code"] = groupedCode(server->pairWindow()->code);
    ipad->send(h);
    auto deck = nextToIPad("deck");
    ASSERT_TRUE(deck);
  }

  // The next message of that type the iPad receives, skipping others.
  std::optional<Json> nextToIPad(const std::string& type, int milliseconds = 5000) {
    std::optional<Json> found;
    pumpUntil(
        [&] {
          while (auto m = ipad->next(0.005))
            if ((*m)["type"] == type) {
              found = *m;
              return true;
            }
          return false;
        },
        milliseconds);
    return found;
  }

  std::string read(const std::string& name) const {
    std::ifstream in(folder.path() / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return fs::exists(folder.path() / name); }
  Layout deckOnDisk() const { return decodeDeck(read("deck.json")); }

  // Controls of the window, by visible text or accessible name.
  QToolButton* pagesButton() { return findControl<QToolButton>(window.get(), "Pages"); }
  QAction* pageCommand(const QString& text) { return menuItem(pagesButton()->menu(), text); }
  QStringList pageMenuTexts() {
    QStringList out;
    for (QAction* a : pagesButton()->menu()->actions()) {
      QString t = a->isSeparator() ? "---" : a->text().replace("&&", "&");
      out << (a->isChecked() ? "* " + t : t);
    }
    return out;
  }
  QStringList chipNames() {
    QStringList out;
    for (auto* b : window->findChildren<QAbstractButton*>())
      if (b->isVisibleTo(window.get()) && (QRegularExpression("^Page [0-9]+$").match(b->accessibleName()).hasMatch() ||
                                           b->accessibleName() == "Add page"))
        out << b->accessibleName();
    return out;
  }
  QString errorLine() {
    for (auto* l : window->findChildren<QLabel*>())
      if (l->isVisibleTo(window.get()) && l->palette().color(QPalette::WindowText) == QColor(255, 69, 58))
        return l->text();
    return {};
  }

  // The canvas and its modules, found through what assistive technology reads.
  editor::GridView* canvas() { return window->findChild<editor::GridView*>(); }
  QPoint moduleCentre(const QString& title) {
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(canvas());
    for (int i = 0; grid && i < grid->childCount(); ++i)
      if (QAccessibleInterface* c = grid->child(i); c && c->text(QAccessible::Name).startsWith(title + ", "))
        return canvas()->mapFromGlobal(c->rect().center());
    ADD_FAILURE() << "no module " << title.toStdString();
    return {};
  }
  // Drags one module of the page onto another with the mouse.
  void dragModule(const QString& from, const QString& onto) {
    const QPoint a = moduleCentre(from), b = moduleCentre(onto);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent event(type, QPointF(at), QPointF(canvas()->mapToGlobal(at)), button, held, Qt::NoModifier);
      QApplication::sendEvent(canvas(), &event);
    };
    send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
  }

  // Adds a library item as the user does: selects its row by its title and presses
  // Return in the palette.
  void addFromPalette(const QString& title) {
    editor::LibraryController* library = window->findChild<editor::LibraryController*>();
    editor::LibraryModel* model = library->model();
    for (int c = 0; c < model->rowCount(); ++c) {
      const QModelIndex category = model->index(c, 0);
      for (int i = 0; i < model->rowCount(category); ++i) {
        const QModelIndex item = model->index(i, 0, category);
        if (model->data(item, Qt::DisplayRole).toString() != title) continue;
        library->outline()->setCurrentIndex(item);
        QTest::keyClick(library->outline(), Qt::Key_Return);
        return;
      }
    }
    ADD_FAILURE() << "no library item " << title.toStdString();
  }

  testing::TempFolder folder;
  platform::MemorySettingsStore settings;
  platform::FakeDesktop desktop{nullptr};
  LoadedDeck loaded{folder.path()};
  std::unique_ptr<Server> server;
  std::unique_ptr<editor::DeckWindowController> window;
  std::unique_ptr<Client> ipad;
  int inspectorBuilds = 0;
  std::vector<std::string> recorded;  // recorders started, by module id
  std::vector<std::string> stepsFor;  // steps sheets asked for, by module id
};

}  // namespace kestrune::testing
