#include "actions/MenuKey.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>

#include "actions/MenuWalk.h"
#include "model/Log.h"

namespace kestrune::actions {

void openAppAndPressMenuItem(const std::string& name, const std::vector<std::string>& path,
                             MenuApps& apps, const std::function<void(double)>& nap) {
  if (!apps.isRunning(name)) apps.launchAndWait(name);
  for (int i = 1; i <= menuBarChecks; ++i) {
    if (apps.isRunning(name) && apps.menuBar(name)) break;
    if (i < menuBarChecks) nap(menuBarCheckPause);
  }
  if (!apps.isRunning(name)) {
    logLine("menu key: " + name + " is not running");
    return;
  }
  apps.activate(name);
  nap(pressAfterActivatePause);
  if (!pressMenuItem(apps.menuBar(name), path)) {
    std::string line = "menu key: " + name;
    for (const auto& title : path) line += " › " + title;
    logLine(line + " not found");
  }
}

std::vector<std::string> sortedAppNames(const std::vector<std::string>& names) {
  std::set<std::string> unique(names.begin(), names.end());
  std::vector<std::string> sorted(unique.begin(), unique.end());
  // Without a language setting ICU picks the POSIX locale, whose order is byte order;
  // the common order of all languages serves better there.
  icu::Locale locale = icu::Locale::getDefault();
  if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
  if (U_FAILURE(status) || !collator) return sorted;
  collator->setStrength(icu::Collator::SECONDARY);  // letter case does not count
  std::stable_sort(sorted.begin(), sorted.end(), [&](const std::string& a, const std::string& b) {
    UErrorCode s = U_ZERO_ERROR;
    return collator->compareUTF8(a, b, s) == UCOL_LESS;
  });
  return sorted;
}

}  // namespace kestrune::actions
