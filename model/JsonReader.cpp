#include "model/JsonReader.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace kestrune {

namespace {

struct Failed {};

class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  Json document() {
    // A byte-order mark before the text is taken, as JSON readers commonly do.
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    skipSpace();
    Json value = readValue(0);
    skipSpace();
    if (p_ != end_) throw Failed{};
    return value;
  }

 private:
  const char* p_;
  const char* end_;

  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  char peek() const {
    if (p_ == end_) throw Failed{};
    return *p_;
  }

  void expectWord(const char* word, std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) throw Failed{};
    p_ += n;
  }

  Json readValue(int depth) {
    switch (peek()) {
      case '{':
        return readObject(depth + 1);
      case '[':
        return readArray(depth + 1);
      case '"': {
        Json s(Json::value_t::string);
        readString(s.get_ref<std::string&>());
        return s;
      }
      case 't':
        expectWord("true", 4);
        return true;
      case 'f':
        expectWord("false", 5);
        return false;
      case 'n':
        expectWord("null", 4);
        return nullptr;
      default:
        return readNumber();
    }
  }

  Json readObject(int depth) {
    if (depth > kJsonDepthLimit) throw Failed{};
    ++p_;  // '{'
    Json obj(Json::value_t::object);
    auto& map = obj.get_ref<Json::object_t&>();
    skipSpace();
    if (peek() == '}') {
      ++p_;
      return obj;
    }
    std::string key;
    for (;;) {
      if (peek() != '"') throw Failed{};
      key.clear();
      readString(key);
      skipSpace();
      if (peek() != ':') throw Failed{};
      ++p_;
      skipSpace();
      Json value = readValue(depth);
      // Keys usually arrive in order (the writer sorts them), so the end is the hint.
      // The last of two equal keys wins.
      if (map.empty() || std::prev(map.end())->first < key)
        map.emplace_hint(map.end(), std::move(key), std::move(value));
      else
        map.insert_or_assign(std::move(key), std::move(value));
      skipSpace();
      char c = peek();
      ++p_;
      if (c == '}') return obj;
      if (c != ',') throw Failed{};
      skipSpace();
    }
  }

  Json readArray(int depth) {
    if (depth > kJsonDepthLimit) throw Failed{};
    ++p_;  // '['
    Json arr(Json::value_t::array);
    auto& vec = arr.get_ref<Json::array_t&>();
    skipSpace();
    if (peek() == ']') {
      ++p_;
      return arr;
    }
    for (;;) {
      vec.push_back(readValue(depth));
      skipSpace();
      char c = peek();
      ++p_;
      if (c == ']') return arr;
      if (c != ',') throw Failed{};
      skipSpace();
    }
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  unsigned readHex4() {
    if (end_ - p_ < 4) throw Failed{};
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      int d = hexDigit(p_[i]);
      if (d < 0) throw Failed{};
      v = v * 16 + static_cast<unsigned>(d);
    }
    p_ += 4;
    return v;
  }

  static void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  // One UTF-8 sequence that starts with a byte of 0x80 or more: well-formed, shortest
  // form, no surrogate, at most U+10FFFF. Gives its length.
  std::size_t utf8Length(const unsigned char* s) const {
    const unsigned char* e = reinterpret_cast<const unsigned char*>(end_);
    auto cont = [&](std::size_t i) { return s + i < e && (s[i] & 0xC0) == 0x80; };
    unsigned char c = s[0];
    if (c >= 0xC2 && c <= 0xDF) {
      if (!cont(1)) throw Failed{};
      return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
      if (!cont(1) || !cont(2)) throw Failed{};
      if (c == 0xE0 && s[1] < 0xA0) throw Failed{};   // overlong
      if (c == 0xED && s[1] >= 0xA0) throw Failed{};  // surrogate
      return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
      if (!cont(1) || !cont(2) || !cont(3)) throw Failed{};
      if (c == 0xF0 && s[1] < 0x90) throw Failed{};   // overlong
      if (c == 0xF4 && s[1] >= 0x90) throw Failed{};  // beyond U+10FFFF
      return 4;
    }
    throw Failed{};
  }

  void readString(std::string& out) {
    ++p_;  // opening quote
    for (;;) {
      // Copy the plain run in one go.
      const char* run = p_;
      while (p_ != end_) {
        unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if (c < 0x80) {
          ++p_;
        } else {
          p_ += utf8Length(reinterpret_cast<const unsigned char*>(p_));
        }
      }
      out.append(run, static_cast<std::size_t>(p_ - run));
      char c = peek();
      if (c == '"') {
        ++p_;
        return;
      }
      if (c != '\\') throw Failed{};  // a control character
      ++p_;
      char e = peek();
      ++p_;
      switch (e) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          unsigned cp = readHex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') throw Failed{};
            p_ += 2;
            unsigned low = readHex4();
            if (low < 0xDC00 || low > 0xDFFF) throw Failed{};
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            throw Failed{};
          }
          appendUtf8(out, cp);
          break;
        }
        default:
          throw Failed{};
      }
    }
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  Json readNumber() {
    const char* start = p_;
    bool negative = false;
    if (p_ != end_ && *p_ == '-') {
      negative = true;
      ++p_;
    }
    if (p_ == end_ || !isDigit(*p_)) throw Failed{};
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    bool isFloat = false;
    if (p_ != end_ && *p_ == '.') {
      isFloat = true;
      ++p_;
      if (p_ == end_ || !isDigit(*p_)) throw Failed{};
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      isFloat = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !isDigit(*p_)) throw Failed{};
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    if (!isFloat) {
      if (negative) {
        std::int64_t v = 0;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) return v;
      } else {
        std::uint64_t v = 0;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) return v;
      }
    }
    double d = 0;
    auto r = std::from_chars(start, p_, d);
    if (r.ec == std::errc::result_out_of_range) {
      // Too small becomes zero, as strtod gives; too large is no number this reader takes.
      std::string copy(start, p_);
      d = std::strtod(copy.c_str(), nullptr);
      if (!std::isfinite(d)) throw Failed{};
    } else if (r.ec != std::errc() || r.ptr != p_) {
      throw Failed{};
    }
    return d;
  }
};

}  // namespace

std::optional<Json> readJson(std::string_view text) {
  try {
    return Reader(text).document();
  } catch (const Failed&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace kestrune
