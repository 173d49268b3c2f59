/*
 * Exposes the canvas and its modules to Qt's accessibility layer. The installed factory builds a
 * GridAccessible for a GridView; that object makes a ModuleAccessible the first time a place in
 * the page is asked for, registers it and hands out the same one afterwards. A child keeps only
 * the view and its place, so when the page changes it describes whichever module now holds that
 * place, or turns invalid.
 */
#include "editor/GridAccessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>
#include <map>

#include "editor/GridView.h"

namespace kestrune::editor {

namespace {

// One module of the page, by its place in the page's order. It reads the view afresh on
// every question, so it follows the page the owner sets.
class ModuleAccessible : public QAccessibleInterface {
 public:
  ModuleAccessible(GridView* view, int index) : view_(view), index_(index) {}

  bool isValid() const override { return module() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invalid = !isValid();
    // A non-null module implies a live view, since module() tests both, so view_ is dereferenced
    // without another check.
    if (const Module* m = module(); m && view_->selectedId && *view_->selectedId == m->id) s.selected = true;
    s.selectable = true;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    const Module* m = module();
    if (!m || t != QAccessible::Name) return {};
    return QString::fromStdString(GridView::accessibleLabel(*m));
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const Module* m = module();
    if (!m) return {};
    // cellRect gives view coordinates, possibly fractional; toAlignedRect grows them to whole
    // units that still contain the tile, and mapToGlobal makes the result screen based, as childAt
    // needs.
    const QRect local = view_->gridGeometry().cellRect(m->x, m->y, m->w, m->h).toAlignedRect();
    return QRect(view_->mapToGlobal(local.topLeft()), local.size());
  }

 private:
  // The pointer leads into the page's module list, so it is fetched for each question and not
  // stored. child() creates these objects only for places from 0 up, so just the upper end is
  // tested: the page may have shrunk since.
  const Module* module() const {
    if (!view_ || !view_->page || index_ >= static_cast<int>(view_->page->modules.size())) return nullptr;
    return &view_->page->modules[static_cast<std::size_t>(index_)];
  }

  QPointer<GridView> view_;
  int index_;
};

class GridAccessible : public QAccessibleWidget {
 public:
  explicit GridAccessible(GridView* view)
      : QAccessibleWidget(view, QAccessible::Grouping, QStringLiteral("Deck page grid")) {}
  ~GridAccessible() override {
    // The interfaces were registered with Qt and the map holds only their ids, so they are deleted
    // through Qt by id.
    for (const auto& [index, id] : children_) QAccessible::deleteAccessibleInterface(id);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QStringLiteral("Deck page grid");
    return QAccessibleWidget::text(t);
  }

  // Only a canvas on screen has module children; the view's own child widgets (it has
  // none) are not listed.
  int childCount() const override {
    const GridView* v = view();
    if (!v->isVisible() || !v->page) return 0;
    return static_cast<int>(v->page->modules.size());
  }

  // Entries stay in the map after the page shrinks; the range check hides them until the place
  // exists again.
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    auto found = children_.find(index);
    if (found == children_.end()) {
      auto* created = new ModuleAccessible(const_cast<GridView*>(view()), index);
      found = children_.emplace(index, QAccessible::registerAccessibleInterface(created)).first;
    }
    return QAccessible::accessibleInterface(found->second);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    for (const auto& [index, id] : children_)
      if (QAccessible::accessibleInterface(id) == child) return index < childCount() ? index : -1;
    return -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    // Runs backwards because later modules are painted on top, the same order a mouse press uses.
    for (int i = childCount() - 1; i >= 0; --i)
      if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
    return nullptr;
  }

 private:
  const GridView* view() const { return static_cast<const GridView*>(widget()); }

  mutable std::map<int, QAccessible::Id> children_;
};

QAccessibleInterface* gridFactory(const QString& className, QObject* object) {
  // Returning null for other objects lets Qt go on to its other factories.
  if (className == QLatin1String(GridView::staticMetaObject.className()) && object && object->isWidgetType())
    return new GridAccessible(static_cast<GridView*>(object));
  return nullptr;
}

}  // namespace

void installGridAccessibleFactory() {
  // The static initialiser runs once, however many views call this from their constructors.
  static const bool installed = [] {
    QAccessible::installFactory(gridFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace kestrune::editor
