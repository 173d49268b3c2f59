#pragma once
// One strict rule set for reading and writing every record of the deck and the wire.
//
// Reading: a required field must be present, non-null and of its type; an optional
// field that is missing or null is absent, and when present must have its type; keys
// that are no field are ignored; any failure fails the whole record (DecodeError).
// Whole numbers accept 2, 2.0 and 2e0 but not 2.5 or values outside 64 bits; flags take
// only true and false; numbers take any finite JSON number.
//
// Records take part by defining `static T fromJson(const Json&)` and
// `Json toJson() const`.
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrune {

using Json = nlohmann::json;

struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace coding {

template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<
    T, std::void_t<decltype(T::fromJson(std::declval<const Json&>())), decltype(std::declval<const T&>().toJson())>>
    : std::true_type {};

template <class T, class = void>
struct Codec;

template <>
struct Codec<std::string> {
  static std::string decode(const Json& j) {
    if (!j.is_string()) throw DecodeError("expected a string");
    return j.get<std::string>();
  }
  static Json encode(const std::string& v) { return v; }
};

template <>
struct Codec<bool> {
  static bool decode(const Json& j) {
    if (!j.is_boolean()) throw DecodeError("expected true or false");
    return j.get<bool>();
  }
  static Json encode(bool v) { return v; }
};

template <>
struct Codec<std::int64_t> {
  static std::int64_t decode(const Json& j) {
    if (j.is_number_unsigned()) {
      auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(INT64_MAX)) throw DecodeError("whole number out of range");
      return static_cast<std::int64_t>(u);
    }
    if (j.is_number_integer()) return j.get<std::int64_t>();
    if (j.is_number_float()) {
      double d = j.get<double>();
      // 2^63 itself is out of range; -2^63 is the smallest value that fits.
      if (!std::isfinite(d) || d != std::floor(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        throw DecodeError("expected a whole number");
      return static_cast<std::int64_t>(d);
    }
    throw DecodeError("expected a whole number");
  }
  static Json encode(std::int64_t v) { return v; }
};

template <>
struct Codec<double> {
  static double decode(const Json& j) {
    if (!j.is_number()) throw DecodeError("expected a number");
    double d = j.get<double>();
    if (!std::isfinite(d)) throw DecodeError("number out of range");
    return d;
  }
  static Json encode(double v) { return v; }
};

template <class T>
struct Codec<std::vector<T>> {
  static std::vector<T> decode(const Json& j) {
    if (!j.is_array()) throw DecodeError("expected a list");
    std::vector<T> out;
    out.reserve(j.size());
    for (const auto& e : j) out.push_back(Codec<T>::decode(e));
    return out;
  }
  static Json encode(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(Codec<T>::encode(e));
    return a;
  }
};

template <class T>
struct Codec<std::map<std::string, T>> {
  static std::map<std::string, T> decode(const Json& j) {
    if (!j.is_object()) throw DecodeError("expected a map");
    std::map<std::string, T> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.emplace(it.key(), Codec<T>::decode(it.value()));
    return out;
  }
  static Json encode(const std::map<std::string, T>& v) {
    Json o = Json::object();
    for (const auto& [k, e] : v) o[k] = Codec<T>::encode(e);
    return o;
  }
};

template <class T>
struct Codec<T, std::enable_if_t<IsRecord<T>::value>> {
  static T decode(const Json& j) {
    if (!j.is_object()) throw DecodeError("expected an object");
    return T::fromJson(j);
  }
  static Json encode(const T& v) { return v.toJson(); }
};

}  // namespace coding

template <class T>
T decodeAs(const Json& j) {
  return coding::Codec<T>::decode(j);
}

template <class T>
Json encodeAs(const T& v) {
  return coding::Codec<T>::encode(v);
}

inline void requireObject(const Json& j) {
  if (!j.is_object()) throw DecodeError("expected an object");
}

// A required field: present, not null, of its type.
template <class T>
T required(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) throw DecodeError(std::string("missing ") + key);
  try {
    return coding::Codec<T>::decode(*it);
  } catch (const DecodeError& e) {
    throw DecodeError(std::string(key) + ": " + e.what());
  }
}

// An optional field: missing or null is absent; otherwise it must have its type.
template <class T>
std::optional<T> optional(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  try {
    return coding::Codec<T>::decode(*it);
  } catch (const DecodeError& e) {
    throw DecodeError(std::string(key) + ": " + e.what());
  }
}

template <class T>
void put(Json& obj, const char* key, const T& value) {
  obj[key] = coding::Codec<T>::encode(value);
}

// An absent optional is left out, never written as null.
template <class T>
void put(Json& obj, const char* key, const std::optional<T>& value) {
  if (value) obj[key] = coding::Codec<T>::encode(*value);
}

// True when every number inside j is finite (a non-finite number cannot be written).
bool allFinite(const Json& j);

// Compact JSON with every "/" written as "\/", as the wire's encoder does. Gives
// nothing when j holds a number that is not finite (the library would write null).
std::optional<std::string> dumpCompact(const Json& j);

// Parses text as JSON; gives nothing on a syntax error or invalid UTF-8. Never throws.
std::optional<Json> parseJson(std::string_view text);

}  // namespace kestrune
