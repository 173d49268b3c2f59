#pragma once
// Installed applications on a Linux desktop: the ".desktop" entries of the XDG data
// folders. Pure C++: reading, the folder scan with its shadowing rule, the locale
// match of localized names and the quoting rules of the Exec line.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::platform {

struct DesktopEntry {
  std::string id;              // desktop file id: "org.gnome.Nautilus"
  std::filesystem::path file;  // where it was read from
  std::string name;            // the untranslated Name=
  std::string localizedName;   // Name[xx]= for the current locale, else name
  std::optional<std::string> exec;
  std::optional<std::string> path;  // working folder for the program
  std::optional<std::string> icon;
  std::optional<std::string> startupWMClass;
  bool noDisplay = false;
  bool hidden = false;
  bool terminal = false;

  // Listed as an installed application.
  bool visible() const { return !noDisplay && !hidden; }
  bool operator==(const DesktopEntry&) const = default;
};

// How deep below an applications folder entries are looked for: the subfolders whose
// depth (0 for the folder's own entries) is below this have their contents read.
inline constexpr int desktopEntryScanDepth = 4;

// The locale names to try for "Name[...]", best first, from a POSIX locale name such as
// "sr_RS.UTF-8@latin": sr_RS@latin, sr_RS, sr@latin, sr. Empty for "C", "POSIX" or "".
std::vector<std::string> localeCandidates(std::string_view locale);
// The message locale of the process: LC_ALL, else LC_MESSAGES, else LANG.
std::string messageLocale();

// Reads one entry from the text of a ".desktop" file. Gives nothing when the text has
// no [Desktop Entry] group, is not of Type=Application or has no Name. Only keys of the
// [Desktop Entry] group count; values get the \s \n \t \r \\ escapes decoded.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, const std::string& id,
                                              const std::vector<std::string>& locales);

// $XDG_DATA_HOME (default ~/.local/share), then each of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share), relative paths left out; each with "applications"
// appended.
std::vector<std::filesystem::path> applicationFolders();

// Scans the folders in order. The desktop file id is the path below the folder with "/"
// turned into "-" and ".desktop" dropped; an entry in an earlier folder shadows a later
// entry with the same id, a hidden one included (that is how a user removes a system
// entry). Files that cannot be read or parsed shadow nothing. Gives every entry that
// won, visible or not, sorted by id.
std::vector<DesktopEntry> scanDesktopEntries(const std::vector<std::filesystem::path>& folders,
                                             const std::vector<std::string>& locales);

// The installed application names: the untranslated names of the visible entries,
// without repeats, in localized case-insensitive order.
std::vector<std::string> installedNames(const std::vector<DesktopEntry>& entries);

// The arguments of an Exec line: quoting undone, field codes replaced for a launch
// without files or addresses (%f %F %u %U dropped, %i the icon, %c the localized name,
// %k the entry's file, %% a percent sign, deprecated codes dropped). Gives nothing, with
// a reason, when the line is malformed (an unclosed quote, an unknown field code, no
// program). The arguments are never split or expanded further.
std::optional<std::vector<std::string>> execArguments(const DesktopEntry& entry, std::string* error = nullptr);
// Only the quoting rules: the words of an Exec value, field codes left as written.
std::optional<std::vector<std::string>> splitExecLine(std::string_view exec, std::string* error = nullptr);

// The entry an application name refers to: the first visible entry whose untranslated
// name equals it, else whose localized name equals it, else whose id equals it.
const DesktopEntry* findDesktopEntry(const std::vector<DesktopEntry>& entries, std::string_view name);

}  // namespace kestrune::platform
