/*
 * Answers icon look-ups from one map that lives as long as the process. A name not in it goes
 * through two steps, singly or in a batch: the handed-over function turns it into an icon name,
 * which is then loaded as a file or theme icon. Misses are stored too, so answers stored before a
 * function is set outlast the setting; set it before the first look-up.
 */
#include "editor/AppIcon.h"

#include <QFileInfo>
#include <map>

namespace kestrune::editor {

namespace {

std::map<std::string, std::optional<QIcon>>& cache() {
  static std::map<std::string, std::optional<QIcon>> icons;
  return icons;
}

AppIconNames& iconNames() {
  static AppIconNames names;
  return names;
}

std::vector<std::optional<std::string>> iconNamesOf(const std::vector<std::string>& apps) {
  if (!iconNames()) return std::vector<std::optional<std::string>>(apps.size());
  auto names = iconNames()(apps);
  // Fewer answers than names are padded with nothing, so callers may index the result by the
  // position of the name.
  names.resize(apps.size());
  return names;
}

std::optional<QIcon> iconOf(const std::optional<std::string>& iconName) {
  if (!iconName || iconName->empty()) return std::nullopt;
  const QString icon = QString::fromStdString(*iconName);
  if (QFileInfo(icon).isAbsolute()) {
    // A file named by the entry; only a regular file that decodes counts.
    if (!QFileInfo(icon).isFile()) return std::nullopt;
    QIcon fromFile(icon);
    // A QIcon made from a path can be non-null though the image does not decode; rendering a
    // pixmap settles it.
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
  const auto icon = iconOf(iconNamesOf({name}).front());
  icons.emplace(name, icon);
  return icon;
}

void preloadAppIcons(const std::vector<std::string>& names) {
  auto& icons = cache();
  std::vector<std::string> missing;
  for (const auto& name : names)
    if (!icons.contains(name)) missing.push_back(name);
  if (missing.empty()) return;
  const auto found = iconNamesOf(missing);
  // A name listed twice is in missing twice; emplace keeps its first answer.
  for (std::size_t i = 0; i < missing.size(); ++i) icons.emplace(missing[i], iconOf(found[i]));
}

void setAppIconNames(AppIconNames names) { iconNames() = std::move(names); }

}  // namespace kestrune::editor
