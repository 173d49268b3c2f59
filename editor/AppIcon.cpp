#include "editor/AppIcon.h"

#include <QFileInfo>
#include <map>

#include "platform/linux/DesktopEntryIndex.h"

namespace kestrune::editor {

namespace {

std::map<std::string, std::optional<QIcon>>& cache() {
  static std::map<std::string, std::optional<QIcon>> icons;
  return icons;
}

// The entries as the desktop's index of them has them: no scan of the folders here.
std::shared_ptr<const platform::DesktopEntryIndex::Snapshot> currentEntries() {
  return platform::DesktopEntryIndex::shared()->snapshot();
}

std::optional<QIcon> iconOf(const platform::DesktopEntryIndex::Snapshot& entries, const std::string& name) {
  const platform::DesktopEntry* entry = entries.find(name);
  if (!entry || !entry->icon || entry->icon->empty()) return std::nullopt;
  const QString icon = QString::fromStdString(*entry->icon);
  if (QFileInfo(icon).isAbsolute()) {
    // A file named by the entry; only a regular file that decodes counts.
    if (!QFileInfo(icon).isFile()) return std::nullopt;
    QIcon fromFile(icon);
    if (fromFile.isNull() || fromFile.pixmap(32, 32).isNull()) return std::nullopt;
    return fromFile;
  }
  // A theme name; a name with a path separator is neither a theme name nor a file.
  if (icon.contains(QLatin1Char('/'))) return std::nullopt;
  QIcon themed = QIcon::fromTheme(icon);
  if (themed.isNull()) return std::nullopt;
  return themed;
}

}  // namespace

std::optional<QIcon> appIcon(const std::string& name) {
  auto& icons = cache();
  if (const auto found = icons.find(name); found != icons.end()) return found->second;
  const auto icon = iconOf(*currentEntries(), name);
  icons.emplace(name, icon);
  return icon;
}

void preloadAppIcons(const std::vector<std::string>& names) {
  auto& icons = cache();
  std::vector<std::string> missing;
  for (const auto& name : names)
    if (!icons.contains(name)) missing.push_back(name);
  if (missing.empty()) return;
  const auto entries = currentEntries();
  for (const auto& name : missing) icons.emplace(name, iconOf(*entries, name));
}

}  // namespace kestrune::editor
