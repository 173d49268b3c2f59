#pragma once
// The edits of one module's settings: title, hint, icon, the key's action and the
// widget options. Every one is updateModule with its own change: find the module, change
// a copy, check a key's changed action and set its light, put the copy back and validate
// the deck. A new Layout or a DeckError; the Layout passed in is never changed.
//
// An index into a choice list outside that list throws DeckError and changes nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/Deck.h"
#include "model/DeckError.h"

namespace kestrune::editor {

Layout updateModule(const Layout& layout, const std::string& id, const std::function<void(Module&)>& change);

// The empty text removes the setting; any other text is stored as given.
Layout setTitle(const Layout& layout, const std::string& id, const std::string& title);
Layout setHint(const Layout& layout, const std::string& id, const std::string& hint);
// 0 removes the icon; n stores the n-th key icon name (1 is "mic").
Layout setIcon(const Layout& layout, const std::string& id, std::size_t index);
// 1 shows seconds; any other index removes the setting.
Layout setSeconds(const Layout& layout, const std::string& id, std::size_t index);
// An index of the water intervals; 60 minutes is stored as absent.
Layout setEvery(const Layout& layout, const std::string& id, std::size_t index);
// An index of the focus presets; 25 minutes is stored as absent.
Layout setFocusPreset(const Layout& layout, const std::string& id, std::size_t index);
Layout setFocusLength(const Layout& layout, const std::string& id, std::int64_t minutes);
Layout setAgent(const Layout& layout, const std::string& id, std::size_t index,
                const std::vector<std::optional<std::string>>& agents);
Layout setStart(const Layout& layout, const std::string& id, std::size_t index,
                const std::vector<std::optional<std::string>>& starts);
// Rows of (zone identifier or none, label); a row without identifier removes the zone.
Layout setZone(const Layout& layout, const std::string& id, std::size_t index,
               const std::vector<std::pair<std::optional<std::string>, std::string>>& zones);
Layout setFolderPage(const Layout& layout, const std::string& id, std::size_t index,
                     const std::vector<std::string>& pageNames);

Layout setAction(const Layout& layout, const std::string& id, const std::optional<Action>& action);
// A key's action becomes the plain action of the type and value; other modules stay.
Layout setPlainAction(const Layout& layout, const std::string& id, const std::string& type, const std::string& value);

// The change behind setSystemAction: a "system" action, and the label as title when the
// module has none, has the previous choice's label, or is the new key's "Mic".
void applySystemChoice(Module& module, const std::string& label, const std::string& value,
                       const std::optional<std::string>& previousLabel);
Layout setSystemAction(const Layout& layout, const std::string& id, const std::string& label, const std::string& value,
                       const std::optional<std::string>& previousLabel);
// A "hotkey" action; the title is given to an untitled key or one titled "Shortcut".
Layout setHotkey(const Layout& layout, const std::string& id, const std::string& keys,
                 const std::optional<std::string>& title);
// A "hotkey" action of the typed text without spaces and tabs at its ends.
Layout setTypedHotkey(const Layout& layout, const std::string& id, const std::string& typed);
Layout setMacroSteps(const Layout& layout, const std::string& id, const std::vector<Action>& steps);
// Action and title in one edit; the hint only when one is given.
Layout configureKey(const Layout& layout, const std::string& id, const Action& action, const std::string& title,
                    const std::optional<std::string>& hint);

}  // namespace kestrune::editor
