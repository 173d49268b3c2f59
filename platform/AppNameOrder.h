#pragma once
// The order application names are listed in: localized and case-insensitive, like a
// file browser's list.
#include <string>
#include <vector>

namespace kestrune::platform {

// Sorts names ascending by the current locale's collation with case ignored (ties in
// byte order, so the result never depends on the input order) and removes exact repeats.
void sortAppNames(std::vector<std::string>& names);

}  // namespace kestrune::platform
