#pragma once
// The inspector hosted in a plain window on the offscreen platform, over an in-memory
// editor context whose successful commits rebuild it (as the window's reload does). The
// test finds controls only by what a user sees: visible text or accessible name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "editor/ThemeColor.h"
#include "editor/inspector/HotkeyRecorder.h"
#include "editor/inspector/ModuleInspector.h"
#include "model/Deck.h"
#include "platform/AudioDevices.h"
#include "services/DesktopMenus.h"
#include "testing/FakeAccessibilityTrust.h"
#include "testing/FakeKeyPoster.h"
#include "testing/FakeMenuReader.h"
#include "testing/FakeWorkspace.h"
#include "testing/MemoryEditorContext.h"
#include "tests/editor/WidgetTestSupport.h"

namespace kestrune::testing {

// The countdown's clock, stepped by the test.
struct SteppedClock {
  std::vector<std::function<bool()>> ticks;
  void tick() {
    auto now = std::move(ticks);
    ticks.clear();
    for (auto& t : now)
      if (t()) ticks.push_back(std::move(t));
  }
};

// Answers the inspector's prompts from a list and remembers what they asked.
struct ScriptedPrompt {
  struct Asked {
    std::string title, placeholder, value;
  };
  std::deque<std::optional<std::string>> answers;
  std::vector<Asked> asked;
};

class InspectorHarness : public WidgetApp {
 public:
  explicit InspectorHarness(Layout deck, std::optional<std::string> selected = std::nullopt,
                            platform::KeyPoster* poster = nullptr)
      : context(std::move(deck), &window) {
    window.resize(1180, 200);
    // The window's inspector panel: its background, 28 in from the left, 20 down.
    QPalette panel = window.palette();
    panel.setColor(QPalette::Window, editor::themeColor(editor::Theme::inspector));
    window.setPalette(panel);
    window.setAutoFillBackground(true);
    host = new QWidget(&window);
    auto* margins = new QVBoxLayout(&window);
    margins->setContentsMargins(28, 20, 20, 0);
    margins->addWidget(host, 1);
    trust.trusted = true;
    if (poster) keysUsed = poster;

    editor::InspectorServices services;
    services.installedAppNames = [this] { return apps; };
    services.outputDevices = [this] { return outputs; };
    services.keys = keysUsed;
    services.trust = &trust;
    services.isActiveApp = [this] { return active; };
    services.everySecond = [this](std::function<bool()> tick) { clock.ticks.push_back(std::move(tick)); };
    services.editSteps = [this](const std::string& id) { editedSteps.push_back(id); };
    services.testRun = [this](const std::string& id, const Action&) { testRuns.push_back(id); };
    services.chooseShortcuts = [this] { ++shortcutChoosers; };
    services.menus = &menus;
    services.promptForText = [this](const std::string& title, const std::string& placeholder,
                                    const std::string& value) -> std::optional<std::string> {
      prompt.asked.push_back({title, placeholder, value});
      if (prompt.answers.empty()) return std::nullopt;
      auto answer = prompt.answers.front();
      prompt.answers.pop_front();
      return answer;
    };
    inspector = std::make_unique<editor::ModuleInspector>(host, context, services);
    context.onCommitted = [this] { inspector->rebuild(); };
    window.show();
    window.activateWindow();
    select(std::move(selected));
  }

  ~InspectorHarness() {
    inspector.reset();
    // Menu reads still under way hop to the main thread: let them finish before the
    // menu service goes.
    for (int i = 0; i < 500 && QThreadPool::globalInstance()->activeThreadCount() > 0; ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
  }

  void select(std::optional<std::string> id) {
    context.select(std::move(id));
    inspector->rebuild();
    settle();
  }

  // Lets layouts settle and retired controls go.
  void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  template <class W = QWidget>
  std::vector<W*> visible() const {
    std::vector<W*> out;
    for (W* w : window.findChildren<W*>())
      if (w->isVisibleTo(&window)) out.push_back(w);
    return out;
  }

  // A visible control by its accessible name.
  template <class W = QWidget>
  W* named(const std::string& name) const {
    for (W* w : visible<W>())
      if (w->accessibleName() == QString::fromStdString(name)) return w;
    return nullptr;
  }
  QAbstractButton* button(const std::string& text) const {
    for (auto* b : visible<QAbstractButton>())
      if (b->text() == QString::fromStdString(text)) return b;
    return nullptr;
  }
  QLabel* label(const std::string& text) const {
    for (auto* l : visible<QLabel>())
      if (l->text() == QString::fromStdString(text)) return l;
    return nullptr;
  }
  QComboBox* popup(const std::string& name) const { return named<QComboBox>(name); }
  QLineEdit* field(const std::string& name) const { return named<QLineEdit>(name); }
  editor::HotkeyRecorder* recorder() const { return named<editor::HotkeyRecorder>("Shortcut"); }

  // Every visible label's text, column by column from the left, top to bottom in each.
  std::vector<std::string> labelTexts() const {
    struct Placed {
      int column, y, x;
      std::string text;
    };
    std::vector<Placed> placed;
    for (auto* l : visible<QLabel>()) {
      if (l->text().isEmpty()) continue;
      QWidget* column = l;
      while (column->parentWidget() && column->parentWidget()->parentWidget() != host) column = column->parentWidget();
      const QPoint at = l->mapTo(&window, QPoint(0, 0));
      placed.push_back({column->mapTo(&window, QPoint(0, 0)).x(), at.y(), at.x(), l->text().toStdString()});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
      return std::tie(a.column, a.y, a.x) < std::tie(b.column, b.y, b.x);
    });
    std::vector<std::string> out;
    for (auto& p : placed) out.push_back(p.text);
    return out;
  }

  static std::vector<std::string> items(const QComboBox* popup) {
    std::vector<std::string> out;
    for (int i = 0; i < popup->count(); ++i) out.push_back(popup->itemText(i).toStdString());
    return out;
  }

  // The user picks the row of that title in the named pop-up.
  void choose(const std::string& popupName, const std::string& item) {
    QComboBox* box = popup(popupName);
    ASSERT_NE(box, nullptr) << popupName;
    const int index = box->findText(QString::fromStdString(item));
    ASSERT_GE(index, 0) << item;
    box->setCurrentIndex(index);
    emit box->activated(index);
    settle();
  }

  // The user types into the named field and ends editing with Return.
  void type(const std::string& fieldName, const std::string& text) {
    QLineEdit* f = field(fieldName);
    ASSERT_NE(f, nullptr) << fieldName;
    f->setText(QString::fromStdString(text));
    emit f->editingFinished();
    settle();
  }

  // The user picks an entry of a pull-down button's menu.
  void pick(const std::string& buttonText, const std::string& entry) {
    auto* b = qobject_cast<QPushButton*>(button(buttonText));
    ASSERT_TRUE(b && b->menu()) << buttonText;
    for (QAction* a : b->menu()->actions())
      if (a->text() == QString::fromStdString(entry)) {
        ASSERT_TRUE(a->isEnabled()) << entry;
        a->trigger();
        settle();
        return;
      }
    FAIL() << "no entry " << entry;
  }

  const Module& module(const std::string& id) const {
    for (const auto& p : context.layout().pages)
      for (const auto& m : p.modules)
        if (m.id == id) return m;
    throw std::runtime_error("no module " + id);
  }

  QWidget window;
  QWidget* host = nullptr;
  standin::MemoryEditorContext context;
  std::vector<std::string> apps{"Finder", "Notes", "Safari", "Terminal"};
  std::vector<platform::AudioOutput> outputs{{"alsa_output.usb", "USB Speakers"}};
  platform::FakeKeyPoster fakeKeys{
      [this](const std::string& name, const Json& args) { posted.push_back(name + " " + args.dump()); }};
  platform::KeyPoster* keysUsed = &fakeKeys;
  platform::FakeAccessibilityTrust trust;
  // Running applications and their menus, read through the real menu service.
  platform::FakeMenuReader menuReader;
  platform::FakeWorkspace workspace;
  services::DesktopMenus menus{menuReader, workspace};
  bool active = true;
  SteppedClock clock;
  ScriptedPrompt prompt;
  std::vector<std::string> posted, editedSteps, testRuns;
  int shortcutChoosers = 0;
  std::unique_ptr<editor::ModuleInspector> inspector;
};

}  // namespace kestrune::testing
