/*
 * Turns a palette row's string map into a module on the page. addModule places the module first,
 * and for a key configureKey then replaces the placeholder action and title it was given. Both
 * work from the caller's const layout or a copy, so an exception at either stage leaves the
 * caller's deck as it was.
 */
#include "editor/core/LibraryAdd.h"

#include "editor/core/EditorTables.h"
#include "editor/core/ModuleSettings.h"

namespace kestrune::editor {

namespace {

std::optional<std::string> entry(const LibraryInfo& info, const char* key) {
  // A key that is present with an empty value still counts as given; only an absent key yields
  // nothing.
  auto it = info.find(key);
  if (it == info.end()) return std::nullopt;
  return it->second;
}

}  // namespace

LibraryAdded addLibraryItem(const Layout& layout, const std::string& pageName, const std::string& type,
                            const LibraryInfo& info, const std::optional<Cell>& cell) {
  std::optional<DisplayChoice> display;
  if (auto uuid = entry(info, "uuid")) display = DisplayChoice{*uuid, entry(info, "name").value_or("Display")};
  auto added = addModule(layout, pageName, type, display, cell);
  const auto kind = entry(info, "action");
  const auto value = entry(info, "value");
  // The "Keyboard Shortcut" row has action "hotkey" and no value, so this flag is true; the F3 row
  // brings "ctrl+up" and leaves it false.
  LibraryAdded result{std::move(added.layout), std::move(added.id), type == "key" && kind == "hotkey" && !value};
  if (type != "key") return result;

  Action action;
  std::string title;
  // An "app" entry takes precedence over "value" and also serves as the title.
  if (auto app = entry(info, "app")) {
    action = Action{"app", *app, std::nullopt, std::nullopt, std::nullopt};
    title = *app;
  } else if (value) {
    const std::string k = kind.value_or("hotkey");
    action = Action{k, *value, std::nullopt, std::nullopt, std::nullopt};
    title = entry(info, "title").value_or(defaultKeyTitle(k));
  } else {
    const std::string k = kind.value_or("app");
    action = defaultAction(k);
    title = defaultKeyTitle(k);
  }
  result.layout = configureKey(result.layout, result.id, action, title, entry(info, "hint"));
  return result;
}

}  // namespace kestrune::editor
