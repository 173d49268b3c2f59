#pragma once
// The edits that place modules on a page: find, remove, add, move and resize. Each is a
// pure function of the deck: it returns a new, validated Layout or throws DeckError with
// the sentence the editor shows; the Layout passed in is never changed.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Deck.h"
#include "model/DeckError.h"
#include "model/DeckFaces.h"

namespace kestrune::editor {

// Where a module sits: the index of its page and its index among the page's modules.
struct ModuleLocation {
  std::size_t page = 0;
  std::size_t module = 0;
  bool operator==(const ModuleLocation&) const = default;
};

// The fixed 1 by 1 cell at column 0, row 0 of every page a folder key opens. Never
// stored; no module may take it.
inline constexpr const char* backCellId = "__back";
inline constexpr const char* backCellType = "back";
ModuleFace backCell();

// The first module with the id, pages and modules in order; favorites are not looked at.
// Throws "That module is no longer on the deck.".
ModuleLocation locateModule(const Layout& layout, const std::string& id);

// True when a folder key on any page opens the page of that name.
bool isFolderPage(const Layout& layout, const std::string& pageName);

// A display a "display" module is added for.
struct DisplayChoice {
  std::string id;
  std::string name;
};

// A column and a row of the grid.
struct Cell {
  std::int64_t column = 0;
  std::int64_t row = 0;
};

struct AddedModule {
  Layout layout;
  std::string id;
};

// A new module id: "mac-" and 8 lowercase hex digits, drawn again while it equals the id
// of a module already on a page or among the favorites. `draw` stands in for the random
// source in tests.
std::string newModuleId(const Layout& layout, const std::function<std::string()>& draw = {});

Layout removeModule(const Layout& layout, const std::string& id);

// Adds a module of the type at its smallest size to the named page: at the cell (clamped
// to the grid) when given and free, otherwise at the first free cell in reading order.
AddedModule addModule(const Layout& layout, const std::string& pageName, const std::string& type,
                      const std::optional<DisplayChoice>& display = std::nullopt,
                      const std::optional<Cell>& cell = std::nullopt);

// Moves the module's top-left cell; a single covered module may trade places with it.
Layout moveModule(const Layout& layout, const std::string& id, std::int64_t column, std::int64_t row);

// Resizes within the type's size limits, pulling the module in to stay on the grid.
Layout resizeModule(const Layout& layout, const std::string& id, std::int64_t width, std::int64_t height);

// The page's modules with the positions and sizes of the solver's faces of the same id;
// every other field and the order stay.
std::vector<Module> applyPlacement(const std::vector<ModuleFace>& placed, const std::vector<Module>& modules);

}  // namespace kestrune::editor
