#pragma once
// The edits of whole pages and of the deck-wide lists: add, rename, delete and reorder
// pages, a page's applications, hidden menu shortcuts, and the folder keys that open a
// page. Pure functions of the deck: each returns a new, validated Layout or throws
// DeckError with the sentence the editor shows; the Layout passed in is never changed.
#include <cstdint>
#include <string>
#include <vector>

#include "model/Deck.h"
#include "model/DeckError.h"

namespace kestrune::editor {

// Appends an empty page under the name trimmed of white space and line breaks.
Layout addPage(const Layout& layout, const std::string& name);

// Renames the first page of that exact name; folder keys on the pages follow it,
// favorites do not.
Layout renamePage(const Layout& layout, const std::string& currentName, const std::string& newName);

// Removes every page of that name and the folder keys that open it. Refused on a deck
// of one page.
Layout deletePage(const Layout& layout, const std::string& name);

// The applications whose activation shows the page: trimmed, without blanks and repeats,
// and taken away from every other page. An empty list is stored as absent.
Layout setPageApps(const Layout& layout, const std::string& pageName, const std::vector<std::string>& apps);

// Hides or shows one menu path of an application in the shortcuts widget.
Layout setShortcutHidden(const Layout& layout, const std::string& app, const std::vector<std::string>& path,
                         bool hidden);

// The titles (ids of untitled keys) of the folder keys on the pages that open the page.
std::vector<std::string> folderKeyTitles(const Layout& layout, const std::string& pageName);

// Takes the page at `from` out and inserts it at `to` (counted without it). Indices
// outside the pages give the deck back unchanged.
Layout movePageInLayout(const Layout& layout, std::int64_t from, std::int64_t to);

}  // namespace kestrune::editor
