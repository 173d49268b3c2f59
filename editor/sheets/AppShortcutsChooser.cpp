/*
 * Lists the running applications, reads the chosen one's menus in the background and turns the
 * result into check boxes that edit the deck's hidden shortcuts. The constructor queues the
 * filling of the popup, which loads the first application; later picks go through the same load.
 * Each load and the closing of the sheet raise one counter, and a reply is shown only if it still
 * carries the current number. Widgets are touched on the main thread, while the background job
 * works on its own copies.
 */
#include "editor/sheets/AppShortcutsChooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "actions/ShortcutSuggestions.h"
#include "editor/core/PageEdits.h"
#include "editor/sheets/SheetWidgets.h"
#include "editor/window/DarkLook.h"
#include "platform/Background.h"

namespace kestrune::editor {

namespace {

constexpr const char* kAllowText =
    "Allow Kestrune in System Settings \u203A Privacy & Security \u203A Accessibility to read other apps' menus.";

// Puts the separator only between titles: {"File", "Export"} gives "File › Export", and an empty
// path gives an empty text.
std::string joinedPath(const std::vector<std::string>& path) {
  std::string text;
  for (const auto& title : path) text += (text.empty() ? "" : " \u203A ") + title;
  return text;
}

}  // namespace

AppShortcutsChooser::AppShortcutsChooser(EditorContext& context, AppShortcutsNeeds needs, QWidget* window)
    : Sheet(window, "Choose App Shortcuts", QSize(540, 480)), context_(context), needs_(std::move(needs)) {
  auto* content = new QVBoxLayout(this);
  content->setSpacing(10);
  content->setContentsMargins(16, 16, 16, 16);
  content->addWidget(noteLabel(
      "Open the app, pick it here, then untick the shortcuts you don't want on the deck. Changes save at once.",
      Theme::muted, 13));
  apps_ = new QComboBox;
  followsParentLook(apps_);
  apps_->setAccessibleName("App");
  apps_->setMinimumWidth(240);
  content->addWidget(apps_, 0, Qt::AlignLeft);
  status_ = noteLabel("", Theme::muted, 13);
  content->addWidget(status_);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setMinimumHeight(240);
  auto* document = new QWidget;
  auto* outer = new QVBoxLayout(document);
  outer->setContentsMargins(8, 8, 8, 8);
  list_ = new QVBoxLayout;
  list_->setSpacing(6);
  outer->addLayout(list_);
  outer->addStretch(1);
  scroll->setWidget(document);
  content->addWidget(scroll, 1);
  content->addWidget(makeDoneButton(), 0, Qt::AlignRight);
  // Closing makes a read under way stale.
  connect(this, &Sheet::ended, this, [this] { ++sheetSeq_; });

  // This signal comes from a user's pick, not from setCurrentIndex, so fillRunningApps has to
  // start the first read itself.
  connect(apps_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) loadAppMenus(apps_->itemText(index).toStdString());
  });
  apps_->addItem("Reading running apps\u2026");
  // The running applications come from the window system, which is asked on the main
  // thread: one turn of the event loop later, so the sheet shows first.
  QMetaObject::invokeMethod(
      this, [this] { fillRunningApps(); }, Qt::QueuedConnection);
}

AppShortcutsChooser::~AppShortcutsChooser() = default;

AppShortcutsChooser* AppShortcutsChooser::chooseShortcuts(EditorContext& context, QWidget* window,
                                                          AppShortcutsNeeds needs) {
  if (!window) return nullptr;
  auto* sheet = new AppShortcutsChooser(context, std::move(needs), window);
  sheet->begin();
  return sheet;
}

void AppShortcutsChooser::fillRunningApps() {
  const std::vector<std::string> names =
      needs_.workspace ? needs_.workspace->runningAppNames() : std::vector<std::string>{};
  apps_->clear();
  if (names.empty()) {
    status_->setText("No other app is open.");
    return;
  }
  for (const auto& name : names) apps_->addItem(QString::fromStdString(name));
  apps_->setCurrentIndex(0);
  loadAppMenus(names.front());
}

void AppShortcutsChooser::clearList() {
  // takeAt hands over the layout item but not its widget, so both are released here; the widget is
  // deleted from the event loop and hidden until then.
  while (QLayoutItem* item = list_->takeAt(0)) {
    if (QWidget* row = item->widget()) {
      row->hide();
      row->deleteLater();
    }
    delete item;
  }
}

void AppShortcutsChooser::loadAppMenus(const std::string& name) {
  // The number is raised before the trust check, so a reply still on its way is dropped even when
  // this load ends early.
  const std::int64_t read = ++sheetSeq_;
  clearList();
  if (!needs_.accessibilityTrusted) {
    status_->setText(kAllowText);
    return;
  }
  status_->setText(QString::fromStdString("Reading " + name + "'s menus\u2026"));
  std::shared_ptr<MenuService> menus = needs_.menus;
  // The sheet may be gone when the reply lands; the guarded pointer is null then, and the job
  // itself never touches the sheet.
  QPointer<AppShortcutsChooser> self(this);
  // The trust check reaches the accessibility bus as the read does: both off the main
  // thread. Nothing: menus may not be read.
  runInBackground<std::optional<std::vector<MenuEntry>>>(
      [menus, name, trusted = needs_.accessibilityTrusted]() -> std::optional<std::vector<MenuEntry>> {
        // No value means access was refused and leads to the access hint; an empty list means
        // nothing was found and leads to the "No shortcuts found" text.
        if (!trusted()) return std::nullopt;
        if (!menus) return std::vector<MenuEntry>{};
        return actions::shortcutSuggestions(menus->readMenus(name).entries, {}, {});
      },
      [self, read, name](std::optional<std::vector<MenuEntry>> entries) {
        if (!self) return;
        if (entries)
          self->showAppShortcuts(read, name, *entries);
        else if (read == self->sheetSeq_)
          self->status_->setText(kAllowText);
      });
}

void AppShortcutsChooser::showAppShortcuts(std::int64_t read, const std::string& name,
                                           const std::vector<MenuEntry>& entries) {
  if (read != sheetSeq_) return;
  // The popup shows localized names but the hidden table is keyed by app.name, so the shown name
  // is looked up again. The first match wins, and an application that has quit meanwhile leaves no
  // key.
  std::optional<std::string> key;
  if (needs_.workspace)
    for (const auto& app : needs_.workspace->runningApps())
      if (app.localizedName == name) {
        key = app.name;
        break;
      }
  if (!key || key->empty() || entries.empty()) {
    status_->setText(QString::fromStdString("No shortcuts found. Open " + name + " and try again."));
    return;
  }
  // Stays empty when the deck has no table or no entry for this application, so every box starts
  // ticked.
  std::vector<std::vector<std::string>> hidden;
  if (const auto& table = context_.layout().hiddenShortcuts) {
    auto it = table->find(*key);
    if (it != table->end()) hidden = it->second;
  }
  status_->setText(QString::number(entries.size()) + " shortcuts. Ticked ones can show on the deck.");
  for (const auto& entry : entries) {
    auto* box = new QCheckBox(literalTitle(joinedPath(entry.path) + "     " + entry.key.value_or("")));
    // The whole path is compared, so equal titles under different menus are kept apart.
    box->setChecked(std::find(hidden.begin(), hidden.end(), entry.path) == hidden.end());
    const std::string app = *key;
    const std::vector<std::string> path = entry.path;
    // The box keeps the state the user gave it, also when the save is refused.
    connect(box, &QCheckBox::clicked, this, [this, app, path](bool ticked) {
      // A tick means shown, so it is inverted for the hidden flag: unticking passes true.
      context_.commit([app, path, ticked](const Layout& deck) { return setShortcutHidden(deck, app, path, !ticked); });
    });
    list_->addWidget(box);
  }
}

}  // namespace kestrune::editor
