/*
 * Builds the palette as categories of rows, each row carrying a string map that describes the
 * module to add. addLibraryItem reads that map, so the keys written here and the ones it looks up
 * must stay the same. libraryCatalog calls one builder per category and returns fresh data, which
 * filterLibrary narrows without touching its input. libraryCategoryExpanded then decides by
 * category name which ones start open.
 */
#include "editor/core/LibraryCatalog.h"

#include "editor/core/EditorTables.h"
#include "editor/core/SearchText.h"
#include "model/DeckFaces.h"
#include "model/Trim.h"

namespace kestrune::editor {

namespace {

// Wraps the pair in a temporary Action because actionIcon takes a whole action; the action is not
// stored.
std::string iconOf(const std::string& type, const std::string& value) {
  return actionIcon(Action{type, value, std::nullopt, std::nullopt, std::nullopt});
}

LibraryCategory keysCategory() {
  LibraryCategory c{"Keys", "keyboard", {}};
  // No "value" is written here, which is what makes addLibraryItem fall back to the kind's default
  // action and title.
  for (const auto& kind : actionKinds())
    c.items.push_back({kind.title, kind.glyph, std::nullopt, {{"type", "key"}, {"action", kind.type}}});
  return c;
}

LibraryCategory systemCategory(const std::vector<LibrarySystemChoice>& choices,
                               const std::vector<LibraryOutput>& outputs) {
  LibraryCategory c{"System", "gear", {}};
  auto add = [&](const std::string& label, const std::string& value) {
    c.items.push_back({label,
                       iconOf("system", value),
                       std::nullopt,
                       {{"type", "key"}, {"action", "system"}, {"value", value}, {"title", label}}});
  };
  for (const auto& choice : choices) add(choice.label, choice.value);
  // The prefix marks the value as a sound output: uid "abc" becomes "output:abc". Code that reads
  // "system" values has to expect this form beside the plain ones.
  for (const auto& output : outputs) add(output.name, "output:" + output.uid);
  return c;
}

LibraryCategory functionRowCategory() {
  LibraryCategory c{"Function Row", "keyboard", {}};
  // The row label joins key and name, as in "F7 Previous", but the new key is titled "Previous"
  // and gets "F7" as its hint.
  for (const auto& k : functionRowKeys())
    c.items.push_back({k.key + " " + k.name,
                       iconOf(k.type, k.value),
                       std::nullopt,
                       {{"type", "key"}, {"action", k.type}, {"value", k.value}, {"title", k.name}, {"hint", k.key}}});
  return c;
}

// These keys send the function key itself, unlike the Function Row items, which carry the media or
// shortcut action. For n = 5 the label is "F5 key", the value "f5" and the title "F5".
LibraryCategory functionKeysCategory() {
  LibraryCategory c{"Function Keys", "keyboard", {}};
  for (int n = 1; n <= 12; ++n) {
    const std::string number = std::to_string(n);
    c.items.push_back({"F" + number + " key",
                       "keyboard",
                       std::nullopt,
                       {{"type", "key"}, {"action", "hotkey"}, {"value", "f" + number}, {"title", "F" + number}}});
  }
  return c;
}

LibraryCategory widgetsCategory() {
  LibraryCategory c{"Widgets", "stats", {}};
  // The type alone is enough, because addLibraryItem returns right after placing a module that is
  // not a key.
  for (const auto& w : widgetGlyphs())
    c.items.push_back({moduleTypeName(w.type), w.glyph, std::nullopt, {{"type", w.type}}});
  return c;
}

LibraryCategory displaysCategory(const std::vector<Screen>& screens) {
  // "All Displays" is there even when no screen is connected, so this category is not empty before
  // filtering.
  LibraryCategory c{"Displays", "display", {{"All Displays", "display", std::nullopt, {{"type", "displays"}}}}};
  // "uuid" and "name" become the DisplayChoice that addModule requires for type "display"; without
  // the uuid it would refuse the item.
  for (const auto& s : screens)
    if (s.connected)
      c.items.push_back({s.name, "display", std::nullopt, {{"type", "display"}, {"uuid", s.id}, {"name", s.name}}});
  return c;
}

LibraryCategory appsCategory(const std::vector<std::string>& apps) {
  LibraryCategory c{"Apps", "app", {}};
  // The row has an app in place of a glyph. Its "app" entry sets both the action's value and the
  // key's title in addLibraryItem.
  for (const auto& app : apps)
    c.items.push_back({app, std::nullopt, app, {{"type", "key"}, {"action", "app"}, {"app", app}}});
  return c;
}

}  // namespace

const std::vector<FunctionRowKey>& functionRowKeys() {
  // The list goes from F4 to F7, so F5 and F6 have no function row item; they are offered as plain
  // keys by functionKeysCategory.
  static const std::vector<FunctionRowKey> keys{
      {"F1", "Brightness Down", "media", "brightnessdown"},
      {"F2", "Brightness Up", "media", "brightnessup"},
      {"F3", "Mission Control", "hotkey", "ctrl+up"},
      {"F4", "Spotlight", "hotkey", "cmd+space"},
      {"F7", "Previous", "media", "previous"},
      {"F8", "Play / Pause", "media", "playpause"},
      {"F9", "Next", "media", "next"},
      {"F10", "Mute", "media", "mute"},
      {"F11", "Volume Down", "media", "volumedown"},
      {"F12", "Volume Up", "media", "volumeup"},
  };
  return keys;
}

std::vector<LibraryCategory> libraryCatalog(const std::vector<std::string>& apps, const std::vector<Screen>& screens,
                                            const std::vector<LibraryOutput>& outputs,
                                            const std::vector<LibrarySystemChoice>& systemChoices) {
  return {keysCategory(),
          systemCategory(systemChoices, outputs),
          functionRowCategory(),
          functionKeysCategory(),
          LibraryCategory{"Navigation", "spaces", {{"Folder", "folder", std::nullopt, {{"type", "folder"}}}}},
          widgetsCategory(),
          displaysCategory(screens),
          appsCategory(apps)};
}

std::vector<LibraryCategory> filterLibrary(const std::vector<LibraryCategory>& categories, std::string_view query) {
  const std::string trimmed = trimWhitespace(query);
  if (trimmed.empty()) return categories;
  // The query is folded once and each title in the loop. Both sides need the same folding, or a
  // match would depend on case and accents.
  const std::string folded = searchFolded(trimmed);
  std::vector<LibraryCategory> kept;
  for (const auto& category : categories) {
    // Starts as an empty copy of the category, keeping its name so that libraryCategoryExpanded
    // still recognises it. A query that matches just the category's name finds nothing.
    LibraryCategory c{category.name, category.glyph, {}};
    for (const auto& item : category.items)
      if (searchFolded(item.title).find(folded) != std::string::npos) c.items.push_back(item);
    if (!c.items.empty()) kept.push_back(std::move(c));
  }
  return kept;
}

bool libraryCategoryExpanded(const LibraryCategory& category, std::string_view typedQuery) {
  // The name must equal the one set in appsCategory; if they differ, the long app list would open
  // from the start.
  return !(typedQuery.empty() && category.name == "Apps");
}

}  // namespace kestrune::editor
