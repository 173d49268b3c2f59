/*
 * Supplies the editor's lookup data and the starting action and title of a key. The palette
 * builder in LibraryCatalog walks actionKinds and widgetGlyphs to make its rows, and
 * addLibraryItem later passes a row's kind to defaultAction and defaultKeyTitle when the row
 * carries no value. Plain kind and type strings link the tables, so a new one needs an entry in
 * each table that concerns it, or lookups quietly use their fallback. The tables are
 * function-local statics returned by reference, so callers may hold on to them.
 */
#include "editor/core/EditorTables.h"

#include <algorithm>
#include <map>

#include "model/DeckFaces.h"

namespace kestrune::editor {

const std::vector<ActionKind>& actionKinds() {
  // The "system" row reads "Mute Microphone" because defaultAction turns that kind into "micmute";
  // actionKindChoices gives the same kind the broader title "System".
  static const std::vector<ActionKind> kinds{
      {"app", "Open App", "app"},
      {"url", "Website", "globe"},
      {"hotkey", "Keyboard Shortcut", "keyboard"},
      {"media", "Media Key", "play"},
      {"shortcut", "Run Shortcut", "bolt"},
      {"system", "Mute Microphone", "mic"},
      {"menu", "Menu Item", "terminal"},
      {"macro", "Macro", "macro"},
  };
  return kinds;
}

const std::vector<WidgetGlyph>& widgetGlyphs() {
  // moduleGlyph searches this list too, so a widget type left out here is missing from the palette
  // and also shows as "app" in the inspector.
  static const std::vector<WidgetGlyph> glyphs{
      {"clock", "clock"},       {"nowplaying", "music"},   {"volume", "speaker"}, {"weather", "partly"},
      {"calendar", "calendar"}, {"timer", "bolt"},         {"water", "sun"},      {"stats", "stats"},
      {"ai", "terminal"},       {"shortcuts", "keyboard"}, {"clipboard", "list"}, {"motto", "list"},
      {"todo", "list"},         {"messages", "message"},   {"mail", "mail"},      {"reminders", "list"},
  };
  return glyphs;
}

const std::vector<CommonShortcutGroup>& commonShortcuts() {
  static const std::vector<CommonShortcutGroup> groups{
      {"Mac",
       {{"Spotlight", "cmd+space"},
        {"Mission Control", "ctrl+up"},
        {"App Exposé", "ctrl+down"},
        {"Previous Space", "ctrl+left"},
        {"Next Space", "ctrl+right"},
        {"Lock Screen", "ctrl+cmd+q"},
        {"Force Quit", "alt+cmd+escape"}}},
      {"Screenshots",
       {{"Whole Screen", "cmd+shift+3"}, {"Selection", "cmd+shift+4"}, {"Screenshot Tools", "cmd+shift+5"}}},
      {"In apps",
       {{"Copy", "cmd+c"}, {"Paste", "cmd+v"}, {"Undo", "cmd+z"}, {"New Tab", "cmd+t"}, {"Close Window", "cmd+w"}}},
  };
  return groups;
}

std::string moduleGlyph(const Module& module) {
  if (module.type == "folder") return "folder";
  if (module.type == "display" || module.type == "displays") return "display";
  if (module.type == "key") {
    // An icon stored on the key wins over the one derived from its action: a key with icon "bolt"
    // and an app action shows "bolt".
    if (module.icon) return *module.icon;
    if (module.action) return actionIcon(*module.action);
    return "app";
  }
  const auto& glyphs = widgetGlyphs();
  auto it = std::find_if(glyphs.begin(), glyphs.end(), [&](const WidgetGlyph& g) { return g.type == module.type; });
  return it != glyphs.end() ? it->glyph : "app";
}

std::string moduleTypeName(std::string_view type) {
  // The std::less<> comparator lets find take the string_view directly, without building a
  // std::string for each lookup.
  static const std::map<std::string, std::string, std::less<>> names{
      {"key", "Key"},
      {"folder", "Folder"},
      {"clock", "Clock"},
      {"weather", "Weather"},
      {"calendar", "Calendar"},
      {"volume", "Volume"},
      {"stats", "Mac stats"},
      {"timer", "Focus timer"},
      {"water", "Water reminder"},
      {"ai", "AI usage"},
      {"nowplaying", "Now playing"},
      {"shortcuts", "App shortcuts"},
      {"displays", "Displays"},
      {"display", "Display"},
      {"clipboard", "Clipboard"},
      {"motto", "Motto"},
      {"todo", "To do"},
      {"messages", "Messages"},
      {"mail", "Mail"},
      {"reminders", "Reminders"},
  };
  auto it = names.find(type);
  return it != names.end() ? it->second : std::string(type);
}

const std::vector<ActionKindChoice>& actionKindChoices() {
  static const std::vector<ActionKindChoice> choices{
      {"app", "Open app"},
      {"url", "Open website"},
      {"hotkey", "Keyboard shortcut"},
      {"media", "Media key"},
      {"shortcut", "Run Shortcut"},
      {"system", "System"},
      {"menu", "Menu item"},
      {"macro", "Macro (several steps)"},
  };
  return choices;
}

Action defaultAction(std::string_view kind) {
  // Fills the three optional parts with nothing: the menu path, the macro's steps and the wait
  // after a step, in that order.
  auto plain = [](const char* type, const char* value) {
    return Action{type, value, std::nullopt, std::nullopt, std::nullopt};
  };
  if (kind == "app") return plain("app", "Finder");
  if (kind == "url") return plain("url", defaultWebAddress);
  if (kind == "hotkey") return plain("hotkey", "cmd+space");
  if (kind == "media") return plain("media", "playpause");
  if (kind == "shortcut") return plain("shortcut", "My Shortcut");
  if (kind == "system") return plain("system", "micmute");
  // The step list is present but empty, so a new macro differs from an action that has no step
  // list at all; macroStepsOf returns an empty list for both.
  if (kind == "macro") return Action{"macro", "", std::nullopt, std::vector<Action>{}, std::nullopt};
  return Action{"menu", "Safari", std::vector<std::string>{"File", "New Tab"}, std::nullopt, std::nullopt};
}

std::string defaultKeyTitle(std::string_view kind) {
  // These titles go with the values in defaultAction: "app" opens Finder and is titled "Finder",
  // "media" sends "playpause" and is titled "Play / Pause". Change the two together.
  static const std::map<std::string, std::string, std::less<>> titles{
      {"app", "Finder"},        {"url", "Website"}, {"hotkey", "Shortcut"}, {"media", "Play / Pause"},
      {"shortcut", "Shortcut"}, {"system", "Mic"},  {"menu", "Menu item"},  {"macro", "Macro"},
  };
  auto it = titles.find(kind);
  return it != titles.end() ? it->second : "Key";
}

}  // namespace kestrune::editor
