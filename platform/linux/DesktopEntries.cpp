/*
 * Turns ".desktop" files into launchable applications. scanDesktopEntries walks the folders from
 * applicationFolders, reads each file within a size limit and passes its text to
 * parseDesktopEntry, with the names from localeCandidates choosing the localized name. Values are
 * unescaped once while parsing; the quoting of Exec is undone only when execArguments calls
 * splitExecLine, so a malformed Exec line does not keep an entry out of the list. The functions
 * share no state beyond the entries passed between them, and failures come back as empty
 * optionals.
 */
#include "platform/linux/DesktopEntries.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "model/DesktopText.h"
#include "model/FileUtil.h"
#include "platform/AppNameOrder.h"
#include "platform/XdgFolders.h"

namespace kestrune::platform {
namespace fs = std::filesystem;

namespace {

// An entry file larger than this is not a desktop entry.
constexpr std::uintmax_t maxEntryBytes = 1 << 20;

// Decodes each sequence and checks the resulting code point, so overlong forms, surrogates and
// values above 0x10FFFF are refused as well as broken bytes. C3 A9 gives (0x3 << 6) | 0x29 = 0xE9
// and passes; C0 80 gives 0, below the two-byte minimum of 0x80, and fails.
bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // The last continuation byte sits at i + extra and must lie inside the text. For a single byte
    // the limit grows by one, so this test never rejects it.
    if (extra < 0 || i + extra >= s.size() + (extra == 0)) return false;
    std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The escapes of string values: \s \n \t \r \\. Others stay as written, so the Exec
// line's own backslash quoting reaches its parser.
std::string unescapeValue(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      char n = v[i + 1];
      const char* rep = n == 's'    ? " "
                        : n == 'n'  ? "\n"
                        : n == 't'  ? "\t"
                        : n == 'r'  ? "\r"
                        : n == '\\' ? "\\"
                                    : nullptr;
      if (rep) {
        out += rep;
        // Skips the second character too, so that in "\\n" the decoded backslash does not go on to
        // form a line break with the "n".
        ++i;
        continue;
      }
    }
    out += v[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> localeCandidates(std::string_view locale) {
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return {};
  std::string_view modifier;
  // The modifier comes after the codeset, so it has to be taken off first; cutting at the dot
  // before this would lose it.
  if (auto at = locale.find('@'); at != std::string_view::npos) {
    modifier = locale.substr(at + 1);
    locale = locale.substr(0, at);
  }
  if (auto dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
  std::string_view lang = locale, country;
  if (auto us = locale.find('_'); us != std::string_view::npos) {
    lang = locale.substr(0, us);
    country = locale.substr(us + 1);
  }
  if (lang.empty()) return {};
  std::vector<std::string> out;
  std::string lc = std::string(lang) + (country.empty() ? "" : "_" + std::string(country));
  if (!country.empty() && !modifier.empty()) out.push_back(lc + "@" + std::string(modifier));
  if (!country.empty()) out.push_back(lc);
  if (!modifier.empty()) out.push_back(std::string(lang) + "@" + std::string(modifier));
  out.emplace_back(lang);
  return out;
}

std::string messageLocale() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // A variable that is set but empty counts as unset, and the next one is tried.
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return {};
}

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, const std::string& id,
                                              const std::vector<std::string>& locales) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::map<std::string, std::string> keys;  // first value of each key wins
  bool sawGroup = false, inEntry = false;
  std::size_t pos = 0;
  // With "<=" a text without a final line break still ends cleanly: the last line sets pos to size
  // + 1. A text that has one gets an extra empty line, which is skipped.
  while (pos <= text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    auto line = text.substr(pos, end - pos);
    pos = end + 1;
    // A "\r" left by CRLF line ends would break the exact matches below, such as the group header
    // and "Application", since trim removes only spaces and tabs.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto t = trim(line);
    if (t.empty() || t.front() == '#') continue;
    if (t.front() == '[') {
      bool isEntry = t == "[Desktop Entry]";
      // Only the first [Desktop Entry] group counts.
      inEntry = isEntry && !sawGroup;
      if (isEntry) sawGroup = true;
      continue;
    }
    if (!inEntry) continue;
    auto eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    auto key = std::string(trim(t.substr(0, eq)));
    // Trimmed before the escapes are decoded, so a leading or trailing space written as \s
    // survives.
    auto value = trim(t.substr(eq + 1));
    if (key.empty()) continue;
    keys.emplace(key, unescapeValue(value));
  }
  if (!sawGroup) return std::nullopt;
  auto get = [&](const std::string& k) -> std::optional<std::string> {
    auto it = keys.find(k);
    if (it == keys.end()) return std::nullopt;
    return it->second;
  };
  // Only the exact text "true" sets a flag; "True", "1" or a missing key leave it false.
  auto flag = [&](const std::string& k) { return get(k) == std::optional<std::string>("true"); };
  if (get("Type") != std::optional<std::string>("Application")) return std::nullopt;
  auto name = get("Name");
  if (!name || name->empty() || !validUtf8(*name)) return std::nullopt;

  DesktopEntry e;
  e.id = id;
  // Names are shown on the iPad and sent back as they were shown: cut once, here.
  e.name = cutDesktopText(*name);
  e.localizedName = e.name;
  // A translation that is empty or not valid UTF-8 is passed over for the next candidate, whereas
  // a bad untranslated name above rejects the whole entry.
  for (const auto& l : locales) {
    auto v = get("Name[" + l + "]");
    if (v && !v->empty() && validUtf8(*v)) {
      e.localizedName = cutDesktopText(*v);
      break;
    }
  }
  // Unlike the values below, an empty Exec is kept as set; execArguments then reports that it
  // names no program.
  e.exec = get("Exec");
  e.path = get("Path");
  if (e.path && e.path->empty()) e.path.reset();
  e.icon = get("Icon");
  if (e.icon && e.icon->empty()) e.icon.reset();
  e.startupWMClass = get("StartupWMClass");
  if (e.startupWMClass && e.startupWMClass->empty()) e.startupWMClass.reset();
  e.noDisplay = flag("NoDisplay");
  e.hidden = flag("Hidden");
  e.terminal = flag("Terminal");
  return e;
}

std::vector<fs::path> applicationFolders() {
  std::vector<fs::path> out{dataHome() / "applications"};
  for (const auto& dir : dataDirs()) out.push_back(dir / "applications");
  return out;
}

std::vector<DesktopEntry> scanDesktopEntries(const std::vector<fs::path>& folders,
                                             const std::vector<std::string>& locales) {
  std::map<std::string, DesktopEntry> won;
  for (const auto& folder : folders) {
    std::error_code ec;
    std::vector<fs::path> files;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    // An error, a missing folder included, ends the walk of this folder only; the files found up
    // to then are still used.
    for (; !ec && it != end; it.increment(ec)) {
      if (it.depth() >= desktopEntryScanDepth) it.disable_recursion_pending();
      std::error_code fe;
      if (it->path().extension() == ".desktop" && it->is_regular_file(fe)) files.push_back(it->path());
    }
    // Directory order is unspecified, and two files of one folder can share an id: "a/b.desktop"
    // and "a-b.desktop" both give "a-b". Sorting makes the same one win in each scan, here
    // "a/b.desktop", provided it parses.
    std::sort(files.begin(), files.end());
    std::map<std::string, DesktopEntry> here;
    for (const auto& file : files) {
      std::string rel = file.lexically_relative(folder).generic_string();
      std::string id = rel.substr(0, rel.size() - std::string(".desktop").size());
      std::replace(id.begin(), id.end(), '/', '-');
      if (id.empty() || won.count(id) || here.count(id)) continue;
      auto bytes = readFileLimited(file, maxEntryBytes);
      if (!bytes) continue;
      auto entry = parseDesktopEntry(*bytes, id, locales);
      if (!entry) continue;
      entry->file = file;
      here.emplace(id, std::move(*entry));
    }
    won.merge(here);
  }
  std::vector<DesktopEntry> out;
  out.reserve(won.size());
  // The map's order makes the result sorted by id, which the binary search in Snapshot::withId
  // depends on.
  for (auto& [id, e] : won) out.push_back(std::move(e));
  return out;
}

std::vector<std::string> installedNames(const std::vector<DesktopEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries)
    if (e.visible()) names.push_back(e.name);
  sortAppNames(names);
  return names;
}

std::optional<std::vector<std::string>> splitExecLine(std::string_view s, std::string* error) {
  std::vector<std::string> words;
  std::string cur;
  // Kept apart from cur so that "" yields an empty argument instead of none. Quotes do not end a
  // word either: a"b c"d becomes the single word ab cd.
  bool inWord = false;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(std::move(cur));
      cur.clear();
      inWord = false;
      ++i;
      continue;
    }
    inWord = true;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < s.size()) {
        char q = s[i];
        // Inside quotes a backslash escapes only these four characters and is otherwise kept. As
        // unescapeValue ran earlier, four backslashes in the file are two here and one in the
        // argument.
        if (q == '\\' && i + 1 < s.size() && std::string_view("\"`$\\").find(s[i + 1]) != std::string_view::npos) {
          cur += s[i + 1];
          i += 2;
          continue;
        }
        ++i;
        if (q == '"') {
          closed = true;
          break;
        }
        cur += q;
      }
      if (!closed) {
        if (error) *error = "the Exec line has an unclosed quote";
        return std::nullopt;
      }
      continue;
    }
    if (c == '\\' && i + 1 < s.size()) {
      cur += s[i + 1];
      i += 2;
      continue;
    }
    cur += c;
    ++i;
  }
  if (inWord) words.push_back(std::move(cur));
  return words;
}

std::optional<std::vector<std::string>> execArguments(const DesktopEntry& entry, std::string* error) {
  if (!entry.exec) {
    if (error) *error = "the entry has no Exec line";
    return std::nullopt;
  }
  auto words = splitExecLine(*entry.exec, error);
  if (!words) return std::nullopt;
  static const std::string_view dropped = "fFuUdDnNvm";
  std::vector<std::string> args;
  for (const auto& w : *words) {
    // A dropped code standing alone leaves no argument at all, not an empty one. Inside a longer
    // word only the code goes: "--file=%f" becomes "--file=".
    if (w.size() == 2 && w[0] == '%' && dropped.find(w[1]) != std::string_view::npos) continue;
    if (w == "%i") {
      if (entry.icon) {
        args.push_back("--icon");
        args.push_back(*entry.icon);
      }
      continue;
    }
    // Replacement happens after splitting, so a localized name with spaces stays within one
    // argument.
    std::string out;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (w[i] != '%') {
        out += w[i];
        continue;
      }
      // A "%" at the end of a word gives the code '\0', which falls through to the unknown field
      // code error.
      char code = i + 1 < w.size() ? w[i + 1] : '\0';
      ++i;
      if (code == '%')
        out += '%';
      else if (code == 'c')
        out += entry.localizedName;
      else if (code == 'k')
        out += entry.file.string();
      else if (code == 'i' || (code && dropped.find(code) != std::string_view::npos)) {
      } else {
        if (error) *error = "the Exec line has an unknown field code";
        return std::nullopt;
      }
    }
    args.push_back(std::move(out));
  }
  // Reached by an empty Exec, by one holding only dropped codes, and by one whose first word is
  // "".
  if (args.empty() || args.front().empty()) {
    if (error) *error = "the Exec line names no program";
    return std::nullopt;
  }
  return args;
}

const DesktopEntry* findDesktopEntry(const std::vector<DesktopEntry>& entries, std::string_view name) {
  // The kind of name is the outer loop, so an untranslated match in a late entry beats a localized
  // match in an early one. The result points into entries and is valid only as long as that vector
  // is unchanged.
  for (auto pick : {&DesktopEntry::name, &DesktopEntry::localizedName, &DesktopEntry::id})
    for (const auto& e : entries)
      if (e.visible() && e.*pick == name) return &e;
  return nullptr;
}

}  // namespace kestrune::platform
