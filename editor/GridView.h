#pragma once
// The editable picture of one deck page: the 8 by 6 grid with an empty slot in every free
// cell, a tile per module, the selection, previews while moving or resizing, a target for
// library items dragged in, keyboard moves and deletion, and an accessible description
// of every module. It never edits the deck: it reports what the user did through its
// callbacks, and the owner applies the edit and hands the new page back.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "editor/GridGeometry.h"
#include "editor/LibraryPayload.h"
#include "model/Deck.h"

namespace kestrune::editor {

// A block of whole cells.
struct CellRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t w = 1;
  std::int64_t h = 1;
  bool operator==(const CellRect&) const = default;
};

class GridView : public QWidget {
  Q_OBJECT

 public:
  // The mouse gesture in progress: moving a module (grabbed at a cell offset inside it)
  // or resizing it from its corner handle.
  struct Drag {
    enum class Kind { Move, Resize };
    Kind kind = Kind::Move;
    std::string id;
    GridCell grab;  // Move only: column and row offset of the grabbed cell in the module
  };

  explicit GridView(QWidget* parent = nullptr);
  ~GridView() override;

  // Set by the owner, who then calls update(); setting them has no other effect.
  std::optional<Page> page;
  bool folderPage = false;  // the page is opened by a folder key: cell (0, 0) is the Back cell
  std::optional<std::string> selectedId;

  std::function<void(const std::optional<std::string>& id)> onSelect;
  std::function<void(const std::string& id, std::int64_t x, std::int64_t y)> onMove;
  std::function<void(const std::string& id, std::int64_t w, std::int64_t h)> onResize;
  std::function<void(const std::string& id)> onDelete;
  std::function<void(const ModuleTemplate& info, std::int64_t x, std::int64_t y)> onDrop;

  // The gesture state, readable for tests and the owner.
  const std::optional<Drag>& drag() const { return drag_; }
  const std::optional<CellRect>& preview() const { return preview_; }
  const std::optional<CellRect>& dropTarget() const { return dropTarget_; }

  GridGeometry gridGeometry() const;
  // The first module of the page with that id.
  const Module* findModule(const std::string& id) const;
  // The accessible label of a module: "Clock, Clock, column 1, row 1, 2 by 1".
  static std::string accessibleLabel(const Module& module);

  // Draws the whole page as the canvas shows it, for the canvas itself and for
  // off-screen pictures of it.
  void paintGrid(QPainter& painter) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  const Module* selectedModule() const;
  // Where a dragged library item would go: the minimum size of its type with its top-left
  // cell under the pointer, pushed back inside the grid. Nothing for a payload that is no
  // template from this process or whose type is not a module type.
  std::optional<CellRect> dropSpot(const QMimeData* data, const QPointF& position) const;

  std::optional<Drag> drag_;
  std::optional<CellRect> preview_;
  std::optional<CellRect> dropTarget_;
};

}  // namespace kestrune::editor
