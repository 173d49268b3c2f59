/*
 * Adds, removes, moves and resizes modules by building a changed copy of the layout. Each edit
 * looks up its page or module, works out the new place, and passes the copy through validated
 * before returning it, so a refused edit throws and the caller's layout stays unchanged. Moves and
 * resizes go through the placement solver, which may shift other modules, and applyPlacement
 * copies its answer back by id. Adding instead searches for a free spot and shifts nothing. Pages
 * that a folder opens reserve a cell for the way back, which both paths must respect.
 */
#include "editor/core/ModuleEdits.h"

#include <algorithm>
#include <set>

#include "model/GridPlacement.h"
#include "model/IPadEdits.h"
#include "model/RandomId.h"
#include "model/Vocabulary.h"

namespace kestrune::editor {

namespace {

const char* const staleModule = "That module is no longer on the deck.";

// Takes the layout by value so that callers can move their finished copy in; if validate throws,
// no result gets out.
Layout validated(Layout layout) {
  layout.validate();
  return layout;
}

// The pointer leads into layout.pages, and addModule derives the page's index from it, so it must
// not outlive that vector or a change to it.
const Page* pageNamed(const Layout& layout, const std::string& name) {
  for (const auto& p : layout.pages)
    if (p.name == name) return &p;
  return nullptr;
}

// Moves or resizes through the solver; nothing when it cannot place the change.
std::optional<Layout> placeChanged(const Layout& layout, const ModuleLocation& at, const ModuleFace& moving,
                                   bool swap) {
  const Page& page = layout.pages[at.page];
  const Module& module = page.modules[at.module];
  // The moving module is left out here because the solver receives it separately, with its wanted
  // face and its present one.
  std::vector<ModuleFace> others;
  for (std::size_t i = 0; i < page.modules.size(); ++i)
    if (i != at.module) others.push_back(face(page.modules[i]));
  // The back cell is no module of the page, so it has to be handed to the solver explicitly.
  std::vector<ModuleFace> kept;
  if (isFolderPage(layout, page.name)) kept.push_back(backCell());
  auto placed = placeModule(others, moving, face(module), kept, swap);
  if (!placed) return std::nullopt;
  Layout result = layout;
  result.pages[at.page].modules = applyPlacement(*placed, page.modules);
  return result;
}

}  // namespace

ModuleFace backCell() {
  // Position and size are ModuleFace's defaults. addModule spells out the same cell as a
  // rectangle, so the two places need to agree.
  ModuleFace f;
  f.id = backCellId;
  f.type = backCellType;
  return f;
}

// Returns indexes, not pointers, because callers use them on a copy of the layout as well.
// Favorites are not searched.
ModuleLocation locateModule(const Layout& layout, const std::string& id) {
  for (std::size_t p = 0; p < layout.pages.size(); ++p) {
    const auto& modules = layout.pages[p].modules;
    for (std::size_t m = 0; m < modules.size(); ++m)
      if (modules[m].id == id) return {p, m};
  }
  throw DeckError(staleModule);
}

bool isFolderPage(const Layout& layout, const std::string& pageName) {
  // Looks through all pages, since the folder that opens a page normally sits on another one.
  // Adding or removing a folder can therefore change whether its target page has a back cell.
  for (const auto& p : layout.pages)
    for (const auto& m : p.modules)
      if (m.type == "folder" && m.page && *m.page == pageName) return true;
  return false;
}

std::string newModuleId(const Layout& layout, const std::function<std::string()>& draw) {
  std::set<std::string> taken;
  for (const auto& p : layout.pages)
    for (const auto& m : p.modules) taken.insert(m.id);
  // Favorites count as taken too, so a new module cannot share an id with one stored there.
  if (layout.favorites)
    for (const auto& m : *layout.favorites) taken.insert(m.id);
  std::string id;
  // Draws until an id is free. A supplied draw function must eventually return an unused id, or
  // the loop does not end.
  do id = draw ? draw() : randomHexId("mac-");
  while (taken.count(id));
  return id;
}

Layout removeModule(const Layout& layout, const std::string& id) {
  auto at = locateModule(layout, id);
  Layout result = layout;
  auto& modules = result.pages[at.page].modules;
  modules.erase(modules.begin() + static_cast<std::ptrdiff_t>(at.module));
  return validated(std::move(result));
}

AddedModule addModule(const Layout& layout, const std::string& pageName, const std::string& type,
                      const std::optional<DisplayChoice>& display, const std::optional<Cell>& cell) {
  const Page* page = pageNamed(layout, pageName);
  if (!page) throw DeckError("Pick a page first.");
  auto size = moduleSize(type);
  if (!size) throw DeckError("Unknown module type.");

  Module module = placedModule(newModuleId(layout), type, 0, 0, size->minW, size->minH);
  if (type == "key") {
    // A working default for a bare key; addLibraryItem overwrites it through configureKey.
    module.title = "Finder";
    module.action = Action{"app", "Finder", std::nullopt, std::nullopt, std::nullopt};
  } else if (type == "folder") {
    // Picks the first page other than this one, so a new folder does not open the page it sits on.
    auto other =
        std::find_if(layout.pages.begin(), layout.pages.end(), [&](const Page& p) { return p.name != pageName; });
    if (other == layout.pages.end()) throw DeckError("Add another page first: a folder opens a page.");
    module.title = other->name;
    module.page = other->name;
  } else if (type == "display") {
    if (!display) throw DeckError("Pick a display.");
    module.display = display->id;
    module.title = display->name;
  } else if (!iPadWidgetTypes().count(type)) {
    throw DeckError("Unknown module type.");
  }

  std::vector<GridRect> occupied;
  // Keeps the top-left cell clear for the back cell on a page that a folder opens.
  if (isFolderPage(layout, pageName)) occupied.push_back({0, 0, 1, 1});
  for (const auto& m : page->modules) occupied.push_back({m.x, m.y, m.w, m.h});
  auto isFree = [&](std::int64_t x, std::int64_t y) {
    GridRect r{x, y, module.w, module.h};
    return std::none_of(occupied.begin(), occupied.end(), [&](const GridRect& o) { return rectsOverlap(r, o); });
  };

  std::optional<Cell> chosen;
  if (cell) {
    // Pulls the cell back until the whole module fits the grid: on a grid 6 columns wide, a module
    // of width 2 asked for at column 5 goes to column 4.
    Cell clamped{std::clamp<std::int64_t>(cell->column, 0, kGridColumns - module.w),
                 std::clamp<std::int64_t>(cell->row, 0, kGridRows - module.h)};
    if (isFree(clamped.column, clamped.row)) chosen = clamped;
  }
  // Runs when no cell was given or the wanted one is occupied. It scans row by row from the top
  // left, and the !chosen tests end both loops at the first free place.
  for (std::int64_t y = 0; !chosen && y <= kGridRows - module.h; ++y)
    for (std::int64_t x = 0; !chosen && x <= kGridColumns - module.w; ++x)
      if (isFree(x, y)) chosen = Cell{x, y};
  if (!chosen) throw DeckError("This page is full. Remove or shrink a module to make space.");

  module.x = chosen->column;
  module.y = chosen->row;
  Layout result = layout;
  // The id is copied before module is moved from, as it is needed for the return value.
  std::string id = module.id;
  // page points into the original layout, so the subtraction gives its index, which is the same in
  // the copy.
  result.pages[static_cast<std::size_t>(page - layout.pages.data())].modules.push_back(std::move(module));
  return {validated(std::move(result)), id};
}

Layout moveModule(const Layout& layout, const std::string& id, std::int64_t column, std::int64_t row) {
  auto at = locateModule(layout, id);
  ModuleFace moving = face(layout.pages[at.page].modules[at.module]);
  // The target is not clamped here; a place the solver cannot satisfy comes back empty and becomes
  // the error below.
  moving.x = column;
  moving.y = row;
  auto result = placeChanged(layout, at, moving, true);
  if (!result) throw DeckError("It doesn't fit there.");
  return validated(std::move(*result));
}

Layout resizeModule(const Layout& layout, const std::string& id, std::int64_t width, std::int64_t height) {
  auto at = locateModule(layout, id);
  const Module& module = layout.pages[at.page].modules[at.module];
  auto size = moduleSize(module.type);
  if (!size) throw DeckError("Unknown module type.");
  ModuleFace moving = face(module);
  // A size outside the type's limits is brought to the nearest one, not refused.
  moving.w = std::min<std::int64_t>(std::max<std::int64_t>(width, size->minW), size->maxW);
  moving.h = std::min<std::int64_t>(std::max<std::int64_t>(height, size->minH), size->maxH);
  // Growing at the edge shifts the module inward: with 6 columns, a module at x = 4 widened to 3
  // moves to x = 3.
  moving.x = std::min(moving.x, kGridColumns - moving.w);
  moving.y = std::min(moving.y, kGridRows - moving.h);
  auto result = placeChanged(layout, at, moving, false);
  if (!result) throw DeckError("There is no room to make it that big.");
  return validated(std::move(*result));
}

std::vector<Module> applyPlacement(const std::vector<ModuleFace>& placed, const std::vector<Module>& modules) {
  std::vector<Module> result = modules;
  // Goes by module, not by face, so the order and all other fields stay as they were. A face
  // without a matching module is ignored, and a module without a face keeps its place.
  for (auto& m : result) {
    auto it = std::find_if(placed.begin(), placed.end(), [&](const ModuleFace& f) { return f.id == m.id; });
    if (it == placed.end()) continue;
    m.x = it->x;
    m.y = it->y;
    m.w = it->w;
    m.h = it->h;
  }
  return result;
}

}  // namespace kestrune::editor
