#pragma once
// The library palette's content as plain data: the eight categories of items the user
// can add to the deck, the search over them, and which categories the outline opens.
// The widget that shows them lives beside the other editor widgets.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/WireRecords.h"

namespace kestrune::editor {

// A module template: "type" and, by item, "action", "value", "title", "hint", "app",
// "uuid", "name".
using LibraryInfo = std::map<std::string, std::string>;

struct LibraryItem {
  std::string title;                 // the row's label; what the search looks at
  std::optional<std::string> glyph;  // a glyph name for the row's icon
  std::optional<std::string> app;    // an application whose icon the row shows
  LibraryInfo info;
  bool operator==(const LibraryItem&) const = default;
};

struct LibraryCategory {
  std::string name;
  std::string glyph;
  std::vector<LibraryItem> items;
  bool operator==(const LibraryCategory&) const = default;
};

// A system action the palette offers: its label and "system" value.
struct LibrarySystemChoice {
  std::string label;
  std::string value;
};

// A sound output: its stable identifier and the name shown.
struct LibraryOutput {
  std::string uid;
  std::string name;
};

// One key of the function row: its name, the action's name, type and value.
struct FunctionRowKey {
  std::string key;
  std::string name;
  std::string type;
  std::string value;
};
const std::vector<FunctionRowKey>& functionRowKeys();

// The eight categories, in order: "Keys", "System", "Function Row", "Function Keys",
// "Navigation", "Widgets", "Displays", "Apps". System items are the given system
// choices followed by one item per sound output; Displays holds "All Displays" and
// every connected screen; Apps one item per application name.
std::vector<LibraryCategory> libraryCatalog(const std::vector<std::string>& apps, const std::vector<Screen>& screens,
                                            const std::vector<LibraryOutput>& outputs,
                                            const std::vector<LibrarySystemChoice>& systemChoices);

// The query trimmed of spaces and tabs; empty gives the categories unchanged. Otherwise
// each category keeps the items whose title contains the query (ignoring case and
// diacritics), and categories left empty are dropped.
std::vector<LibraryCategory> filterLibrary(const std::vector<LibraryCategory>& categories, std::string_view query);

// Whether the outline opens a category for the query as typed: everything is open except
// "Apps" while nothing at all is typed; a query of blanks opens "Apps" too.
bool libraryCategoryExpanded(const LibraryCategory& category, std::string_view typedQuery);

}  // namespace kestrune::editor
