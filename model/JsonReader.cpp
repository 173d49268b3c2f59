#include "model/JsonReader.h"

#include <iterator>
#include <new>
#include <string>

namespace kestrune {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  std::optional<Json> document() {
    s_.skipByteOrderMark();
    s_.skipSpace();
    Json value = readValue();
    if (s_.bad()) return std::nullopt;
    s_.skipSpace();
    if (!s_.atEnd()) return std::nullopt;
    return value;
  }

 private:
  jsonscan::Scanner s_;

  // The value at the scanner; when the scanner turns bad the value is to be thrown away.
  Json readValue() {
    switch (s_.peek()) {
      case '{':
        return readObject();
      case '[': {
        Json arr(Json::value_t::array);
        auto& vec = arr.get_ref<Json::array_t&>();
        s_.elements([&] { vec.push_back(readValue()); });
        return arr;
      }
      case '"': {
        Json s(Json::value_t::string);
        s_.readString(s.get_ref<std::string&>());
        return s;
      }
      case 't':
        s_.expectWord("true", 4);
        return true;
      case 'f':
        s_.expectWord("false", 5);
        return false;
      case 'n':
        s_.expectWord("null", 4);
        return nullptr;
      default: {
        jsonscan::Number n;
        if (!s_.readNumber(n)) return nullptr;
        switch (n.kind) {
          case jsonscan::Number::kUnsigned:
            return n.u;
          case jsonscan::Number::kSigned:
            return n.i;
          case jsonscan::Number::kFloat:
            return n.d;
        }
        return nullptr;
      }
    }
  }

  Json readObject() {
    Json obj(Json::value_t::object);
    auto& map = obj.get_ref<Json::object_t&>();
    s_.members([&](std::string_view view) {
      // The view may lie in the scanner's scratch, which a nested key overwrites.
      std::string key(view);
      Json value = readValue();
      // Keys usually arrive in order (the writer sorts them), so the end is the hint.
      // The last of two equal keys wins.
      if (map.empty() || std::prev(map.end())->first < key)
        map.emplace_hint(map.end(), std::move(key), std::move(value));
      else
        map.insert_or_assign(std::move(key), std::move(value));
    });
    return obj;
  }
};

}  // namespace

std::optional<Json> readJson(std::string_view text) {
  try {
    return Reader(text).document();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace kestrune
