#pragma once
// Equality of the records that travel on the wire: field by field, texts by canonical
// equivalence, numbers exactly (NaN equals nothing, 0 equals -0), lists in order, maps
// by key, and an absent value equal only to an absent one.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/TextCompare.h"

namespace kestrune {

namespace wireeq {

inline bool same(const std::string& a, const std::string& b) { return textEqual(a, b); }
inline bool same(double a, double b) { return a == b; }
inline bool same(std::int64_t a, std::int64_t b) { return a == b; }
inline bool same(bool a, bool b) { return a == b; }

template <class T>
bool same(const T& a, const T& b) {
  return a == b;  // records: their own equality
}

template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || same(*a, *b);
}

template <class T>
bool same(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}

template <class T>
bool same(const std::map<std::string, T>& a, const std::map<std::string, T>& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [k, v] : a) {
    auto it = b.find(k);
    if (it == b.end() || !same(v, it->second)) return false;
  }
  return true;
}

}  // namespace wireeq
}  // namespace kestrune
