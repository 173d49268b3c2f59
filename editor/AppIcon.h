#pragma once
// The icon of an installed application, found through its desktop entry's Icon= key:
// an absolute file, else a name in the desktop's icon theme. The entries come from the
// desktop's index of them, which the program hands over (the editor reaches no backend
// itself), never from a scan here. Every answer, found or not,
// is remembered for the life of the process, so drawing loads an icon only on the
// first look-up of a name; an application installed later keeps showing its glyph
// until the program restarts.
#include <QIcon>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::editor {

// The Icon= values of the entries that application names refer to, in one look at the
// desktop's entries: nothing for a name without an entry or without an icon. Until the
// program hands one over, no application has an icon and its glyph is drawn.
using AppIconNames = std::function<std::vector<std::optional<std::string>>(const std::vector<std::string>& apps)>;
void setAppIconNames(AppIconNames names);

// The icon of the application of that name (its untranslated name, localized name or
// desktop file id), or nothing. Main thread only.
std::optional<QIcon> appIcon(const std::string& name);

// Looks up every name not yet remembered in one reading of the index.
void preloadAppIcons(const std::vector<std::string>& names);

}  // namespace kestrune::editor
