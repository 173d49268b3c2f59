/*
 * Turns Json values into compact text and back, giving an empty optional for what cannot be
 * written or read.
 */
#include "model/JsonCoding.h"

namespace kestrune {

bool allFinite(const Json& j) {
  switch (j.type()) {
    case Json::value_t::number_float:
      return std::isfinite(j.get<double>());
    case Json::value_t::array:
    case Json::value_t::object:
      for (const auto& e : j)
        if (!allFinite(e)) return false;
      return true;
    default:
      return true;
  }
}

std::optional<std::string> dumpCompact(const Json& j) {
  if (!allFinite(j)) return std::nullopt;
  std::string raw;
  try {
    // The strict handler throws on a string that is not valid UTF-8, and the catch turns that into
    // no result.
    raw = j.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
  // Outside strings compact JSON never holds "/", so every slash is inside a string.
  std::string out;
  out.reserve(raw.size() + 8);
  for (char c : raw) {
    if (c == '/')
      out += "\\/";
    else
      out.push_back(c);
  }
  return out;
}

std::optional<Json> parseJson(std::string_view text) {
  // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

}  // namespace kestrune
