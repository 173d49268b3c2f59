/*
 * Builds the page settings content from the deck as it stands and hosts it in a popup. Nothing in
 * the content is updated in place: each edit goes to the context's commit as a function from deck
 * to deck, and refresh() replaces the whole content while the popover is visible. The handlers
 * capture page names and lists by value but the context by reference, so the context must outlive
 * the widgets. toggle() rebuilds before it places the popup, because the position depends on the
 * new size.
 */
#include "editor/sheets/PageSettingsPopover.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/ThemeColor.h"
#include "editor/core/PageEdits.h"
#include "editor/sheets/SheetWidgets.h"
#include "editor/window/DarkLook.h"
#include "editor/window/FocusKeeper.h"

namespace kestrune::editor {

namespace {

constexpr int kViewWidth = 340;

QLabel* styledLabel(const QString& text, int pixelSize, QFont::Weight weight) {
  auto* label = plainLabel(text);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  label->setFont(font);
  return label;
}

// The name an "Add app…" item shows: the application, and the first other page in deck
// order that lists it.
QString addAppTitle(const Layout& deck, const std::string& pageName, const std::string& app) {
  for (const auto& page : deck.pages) {
    // Pages are told apart by name here, and a page without an application list cannot match. With
    // "Files" listed on "Work" and then on "Play", the title reads "Files — on “Work”".
    if (page.name == pageName || !page.apps) continue;
    if (std::find(page.apps->begin(), page.apps->end(), app) != page.apps->end())
      return literalTitle(app + " \u2014 on \u201C" + page.name + "\u201D");
  }
  return literalTitle(app);
}

void addAppsSection(EditorContext& context, const Page& page, const std::vector<std::string>& installed,
                    QVBoxLayout& stack) {
  stack.addWidget(styledLabel("Shows for these apps", 13, QFont::DemiBold));
  // A page without a list is treated like one with an empty list.
  const std::vector<std::string> apps = page.apps.value_or(std::vector<std::string>{});
  const std::string pageName = page.name;
  for (const auto& app : apps) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* name = plainLabel(QString::fromStdString(app));
    name->setMinimumWidth(160);
    // 340 less the two 16-pixel margins and 90 kept for the button leaves 218 pixels for the name;
    // a longer one is elided and stays readable in full in the tool tip.
    name->setMaximumWidth(kViewWidth - 32 - 90);
    name->setText(name->fontMetrics().elidedText(QString::fromStdString(app), Qt::ElideRight, name->maximumWidth()));
    name->setToolTip(QString::fromStdString(app));
    row->addWidget(name);
    auto* remove = new QPushButton("Remove");
    remove->setAccessibleName(QString::fromStdString("Remove " + app));
    remove->setAutoDefault(false);
    QObject::connect(remove, &QPushButton::clicked, remove, [&context, pageName, apps, app] {
      // Filters by value, so a name listed twice goes entirely: A, B, A without A leaves B.
      // Removing the last application passes on an empty list.
      std::vector<std::string> kept;
      for (const auto& a : apps)
        if (a != app) kept.push_back(a);
      context.commit([pageName, kept](const Layout& deck) { return setPageApps(deck, pageName, kept); });
    });
    row->addWidget(remove);
    row->addStretch(1);
    stack.addLayout(row);
  }

  auto* add = new QPushButton("Add app\u2026");
  add->setAutoDefault(false);
  // The button owns the menu, so both go together when the content is replaced.
  auto* menu = new QMenu(add);
  followsParentLook(menu);
  const Layout& deck = context.layout();
  for (const auto& app : installed) {
    if (std::find(apps.begin(), apps.end(), app) != apps.end()) continue;
    QAction* item = menu->addAction(addAppTitle(deck, pageName, app));
    // The title may carry a page name and doubled "&" marks, so the bare application name travels
    // as the item's data.
    item->setData(QString::fromStdString(app));
  }
  // The choice always goes to the current page, whatever was shown when the menu opened.
  QObject::connect(menu, &QMenu::triggered, add, [&context](QAction* item) {
    // An item that carries no data names no application and is ignored.
    if (!item->data().canConvert<QString>()) return;
    const auto& pages = context.layout().pages;
    if (context.pageIndex() >= pages.size()) return;
    const Page& current = pages[context.pageIndex()];
    std::vector<std::string> next = current.apps.value_or(std::vector<std::string>{});
    next.push_back(item->data().toString().toStdString());
    // Copied, like the list, because `current` refers into the context's deck, which the commit
    // may replace.
    const std::string name = current.name;
    context.commit([name, next](const Layout& d) { return setPageApps(d, name, next); });
  });
  add->setMenu(menu);
  stack.addWidget(add, 0, Qt::AlignLeft);

  stack.addWidget(noteLabel(apps.empty()
                                ? "The iPad switches to this page while one of these apps is in front. None yet."
                                : "The iPad switches to this page while one of these apps is in front, "
                                  "then goes back.",
                            Theme::muted, 12, 300));
}

}  // namespace

QWidget* makePageSettingsView(EditorContext& context, const PageSettingsNeeds& needs) {
  auto* view = new QWidget;
  view->setFixedWidth(kViewWidth);
  auto* stack = new QVBoxLayout(view);
  stack->setSpacing(10);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  const auto& pages = context.layout().pages;
  // Covers a deck without pages too, since index 0 is then already out of range; the caller gets a
  // blank view of the usual width.
  if (context.pageIndex() >= pages.size()) return view;
  const Page page = pages[context.pageIndex()];

  stack->addWidget(styledLabel("Page", 15, QFont::Bold));

  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(8);
  auto* nameLabel = noteLabel("Name", Theme::muted, 12);
  nameLabel->setWordWrap(false);
  nameRow->addWidget(nameLabel);
  auto* field = new QLineEdit(QString::fromStdString(page.name));
  field->setAccessibleName("Name");
  nameRow->addWidget(field, 1);
  stack->addLayout(nameRow);
  const std::string oldName = page.name;
  // The field is the connection's context object, so the handler ends with it. The name from build
  // time finds the page to rename; after a rename, the rebuilt content captures the new one.
  QObject::connect(field, &QLineEdit::editingFinished, field, [&context, field, oldName] {
    const std::string typed = field->text().toStdString();
    field->setModified(false);
    // Return and the loss of focus both end the edit; only a change is saved.
    if (typed == oldName) return;
    context.commit([oldName, typed](const Layout& deck) { return renamePage(deck, oldName, typed); });
  });

  addAppsSection(context, page, needs.installedAppNames ? needs.installedAppNames() : std::vector<std::string>{},
                 *stack);
  view->adjustSize();
  return view;
}

PageSettingsPopover::PageSettingsPopover(EditorContext& context, PageSettingsNeeds needs, QWidget* parent)
    : QFrame(parent, Qt::Popup), context_(context), needs_(std::move(needs)) {
  setPalette(editorPalette());
  setAutoFillBackground(true);
  setFrameShape(QFrame::StyledPanel);
  setAccessibleName("Page settings");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Holds the popover at its size hint, so it grows and shrinks with the content when applications
  // are added or removed.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PageSettingsPopover::rebuild() {
  // The control the user was on keeps the focus through the rebuild.
  const auto spot = focusSpotIn(this);
  // Done before the old content is hidden, because Qt passes the focus on when the widget holding
  // it is hidden.
  if (spot) parkFocus(this);
  // The old content may be the sender of the edit that led here: it goes later.
  if (content_) {
    content_->hide();
    // Taken out of the layout by hand, since the widget itself lives on until the deferred delete.
    layout()->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = makePageSettingsView(context_, needs_);
  layout()->addWidget(content_);
  content_->show();  // at once, not on the next turn of the event loop: it takes the focus
  adjustSize();
  if (spot) restoreFocus(this, *spot);
}

void PageSettingsPopover::refresh() {
  if (isVisible()) rebuild();
}

void PageSettingsPopover::toggle(QWidget* button) {
  if (isVisible()) {
    close();
    return;
  }
  button_ = button;
  // Also gives the popover its final size, which width() and height() below rely on. Without a
  // button it is shown where it last stood.
  rebuild();
  if (button) {
    const QPoint top = button->mapToGlobal(QPoint(0, 0));
    // Centred over the button with a gap of 4. For a button 30 wide at x 100 and a popover 340
    // wide, x is 100 + 15 - 170 = -55, which the clamp below moves to the screen's left edge if
    // that is 0.
    QPoint at(top.x() + button->width() / 2 - width() / 2, top.y() - height() - 4);
    const QScreen* screen = button->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (room.isValid() && at.y() < room.top()) at.setY(top.y() + button->height() + 4);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow; on a screen narrower than the popover, the left edge wins.
    if (room.isValid()) at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
    move(at);
  }
  show();
}

void PageSettingsPopover::mousePressEvent(QMouseEvent* event) {
  // An open popup also receives presses made outside it, with positions beyond its own rectangle.
  if (!rect().contains(event->position().toPoint())) {
    // A press on the popover's own button only closes it: replayed, it would open it again.
    if (button_ && button_->rect().contains(button_->mapFromGlobal(event->globalPosition().toPoint())))
      setAttribute(Qt::WA_NoMouseReplay);
    close();
    return;
  }
  QFrame::mousePressEvent(event);
}

}  // namespace kestrune::editor
