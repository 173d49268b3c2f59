#include "platform/AppNameOrder.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include <unicode/coll.h>
#include <unicode/locid.h>

namespace kestrune::platform {

void sortAppNames(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  UErrorCode status = U_ZERO_ERROR;
  // The C/POSIX locale maps to ICU's "en_US_POSIX", whose collation puts every capital
  // before every small letter; the root collation is the neutral order meant there.
  icu::Locale locale = icu::Locale::getDefault();
  if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
  std::unique_ptr<icu::Collator> coll(icu::Collator::createInstance(locale, status));
  if (U_SUCCESS(status) && coll) {
    coll->setStrength(icu::Collator::SECONDARY);  // letters and accents count, case does not
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
      UErrorCode st = U_ZERO_ERROR;
      return coll->compareUTF8(a, b, st) == UCOL_LESS;
    });
    return;
  }
  auto lower = [](std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::stable_sort(names.begin(), names.end(),
                   [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
}

}  // namespace kestrune::platform
