#pragma once
// The library palette: a search field above an outline of the catalogue's categories.
// Activating an item row (double click, Return or keypad Enter) hands its template to
// `onAdd`; dragging it carries the template to the canvas. The palette only offers
// templates: adding the module is the owner's business.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "editor/core/LibraryCatalog.h"

class QLineEdit;

namespace kestrune::editor {

class LibraryModel;
class LibraryOutline;

class LibraryController : public QWidget {
  Q_OBJECT

 public:
  explicit LibraryController(QWidget* parent = nullptr);
  ~LibraryController() override;

  std::function<void(const LibraryInfo& info)> onAdd;

  // The full catalogue; shown only after rebuild().
  std::vector<LibraryCategory> all;

  QLineEdit* search() const { return search_; }
  LibraryOutline* outline() const { return outline_; }
  LibraryModel* model() const { return model_; }
  const std::string& query() const { return query_; }

  // Applies the search to `all`, replaces the rows and opens the categories: all of them
  // except "Apps" with nothing typed; while searching, every category with a hit.
  void rebuild();
  // What a double click or Return does: an item row goes to onAdd, a category row opens
  // or closes.
  void activateSelection();

 private:
  QLineEdit* search_;
  LibraryOutline* outline_;
  LibraryModel* model_;
  std::string query_;
};

}  // namespace kestrune::editor
