/*
 * Sorts names twice: by bytes to remove repeats, then for display.
 */
#include "platform/AppNameOrder.h"

#include <algorithm>

#include "model/TextOrder.h"

namespace kestrune::platform {

void sortAppNames(std::vector<std::string>& names) {
  // unique drops only neighbours, so repeats must be adjacent first; stable_sort then keeps this
  // byte order for ties.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  CaseIgnoringOrder before;
  std::stable_sort(names.begin(), names.end(), before);
}

}  // namespace kestrune::platform
