#pragma once
// The scanning core shared by the two readers of link text: readJson, which builds a
// general tree, and the direct line codec, which reads straight into messages. Both read
// RFC 8259 JSON the same way because both read it through this: the same white space,
// strings (well-formed UTF-8, no lone surrogate, no raw control character), numbers
// (whole numbers that fit 64 bits stay whole), words, nesting limit and object and array
// syntax. A syntax fault anywhere marks the scanner bad for good; callers stop there.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace kestrune {

inline constexpr int kJsonDepthLimit = 512;

namespace jsonscan {

// One UTF-8 sequence at s (before e) that starts with a byte of 0x80 or more:
// well-formed, shortest form, no surrogate, at most U+10FFFF. Gives its length, or 0
// when it is none.
inline std::size_t utf8Length(const unsigned char* s, const unsigned char* e) {
  auto cont = [&](std::size_t i) { return s + i < e && (s[i] & 0xC0) == 0x80; };
  unsigned char c = s[0];
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && s[1] < 0xA0) return 0;   // overlong
    if (c == 0xED && s[1] >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && s[1] < 0x90) return 0;   // overlong
    if (c == 0xF4 && s[1] >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// A number as read: whole when it has no fraction or exponent and fits 64 bits.
struct Number {
  enum Kind { kUnsigned, kSigned, kFloat } kind = kUnsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double d = 0;
};

class Scanner {
 public:
  explicit Scanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool bad() const { return bad_; }
  bool atEnd() const { return p_ == end_; }

  bool fail() {
    bad_ = true;
    return false;
  }

  // A byte-order mark before the text is taken, as JSON readers commonly do.
  void skipByteOrderMark() {
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
  }

  [[gnu::always_inline]] void skipSpace() {
    // Compact lines have no space at all: one test for the usual case.
    if (p_ == end_ || static_cast<unsigned char>(*p_) > ' ') return;
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // The next byte; at the end of the text, a NUL and the scanner bad.
  [[gnu::always_inline]] char peek() {
    if (p_ == end_) {
      bad_ = true;
      return '\0';
    }
    return *p_;
  }

  // The next byte is c (without marking the scanner bad when the text ends).
  [[gnu::always_inline]] bool at(char c) const { return p_ != end_ && *p_ == c; }

  bool expectWord(const char* word, std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return fail();
    p_ += n;
    return true;
  }

  // Powers of ten that are exact doubles.
  static constexpr double kShortTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                          1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

  static bool startsNumber(char c) { return c == '-' || (c >= '0' && c <= '9'); }

  // ---- objects and arrays: the syntax around the members, the callers read the values

  // An object, at its '{'. For each member, onMember(key) is called with the scanner at
  // the value, and must read the value (or fail). The key is valid only during the call.
  template <class OnMember>
  [[gnu::always_inline]] bool members(OnMember&& onMember) {
    if (!enter()) return false;
    ++p_;
    skipSpace();
    if (at('}')) {
      ++p_;
      --depth_;
      return true;
    }
    for (;;) {
      if (peek() != '"') return fail();
      std::string_view key = readKey();
      if (bad_) return false;
      skipSpace();
      if (peek() != ':') return fail();
      ++p_;
      skipSpace();
      onMember(key);
      if (bad_) return false;
      bool more = false;
      if (!next('}', more)) return false;
      if (!more) break;
    }
    --depth_;
    return true;
  }

  // An array, at its '['. onElement() is called with the scanner at each element, and
  // must read it (or fail).
  template <class OnElement>
  [[gnu::always_inline]] bool elements(OnElement&& onElement) {
    if (!enter()) return false;
    ++p_;
    skipSpace();
    if (at(']')) {
      ++p_;
      --depth_;
      return true;
    }
    for (;;) {
      onElement();
      if (bad_) return false;
      bool more = false;
      if (!next(']', more)) return false;
      if (!more) break;
    }
    --depth_;
    return true;
  }

  // Any value, read for its syntax only.
  void skipValue() {
    switch (peek()) {
      case '{':
        members([this](std::string_view) { skipValue(); });
        return;
      case '[':
        elements([this] { skipValue(); });
        return;
      case '"':
        ++p_;
        scratch_.clear();
        readStringBody(scratch_);
        return;
      case 't':
        expectWord("true", 4);
        return;
      case 'f':
        expectWord("false", 5);
        return;
      case 'n':
        expectWord("null", 4);
        return;
      default: {
        Number n;
        readNumber(n);
        return;
      }
    }
  }

  // ---- strings

  // A string, at its opening quote, into s.
  bool readString(std::string& s) {
    const char* start = ++p_;
    skipPlainAscii();
    // The last bytes of a line (a short type at its end) one by one.
    while (p_ != end_ && isPlainAscii(*p_)) ++p_;
    if (p_ != end_ && *p_ == '"') {
      // Into a string just made (the usual case), an append is a plain copy; assign
      // would first look whether the bytes overlap the string's own.
      s.clear();
      s.append(start, static_cast<std::size_t>(p_ - start));
      ++p_;
      return true;
    }
    p_ = start;
    s.clear();
    readStringBody(s);
    return !bad_;
  }

  // A key, at its opening quote. Plain keys (the usual case) are a view of the text.
  [[gnu::always_inline]] std::string_view readKey() {
    const char* start = ++p_;
    skipPlainAscii();
    if (p_ != end_ && *p_ == '"') {
      std::string_view key(start, static_cast<std::size_t>(p_ - start));
      ++p_;
      return key;
    }
    return readOtherKey(start);
  }

  // ---- numbers

  // The usual numbers of a line (short whole numbers and plain decimals) are read in
  // line; the rest by readAnyNumber.
  [[gnu::always_inline]] bool readNumber(Number& n) {
    const char* q = p_;
    const bool negative = q != end_ && *q == '-';
    if (negative) ++q;
    if (q == end_ || !isDigit(*q) || (*q == '0' && q + 1 != end_ && isDigit(q[1]))) return readAnyNumber(n);
    const char* digits = q;
    std::uint64_t whole = 0;  // wraps past 19 digits, and is then not used
    q = readDigits(q, whole);
    std::size_t count = static_cast<std::size_t>(q - digits);
    std::size_t fraction = 0;
    if (q != end_ && *q == '.') {
      const char* first = ++q;
      q = readDigits(q, whole);
      fraction = static_cast<std::size_t>(q - first);
      if (fraction == 0) return readAnyNumber(n);
    }
    if (count + fraction > 18 || (q != end_ && (*q == 'e' || *q == 'E'))) return readAnyNumber(n);
    // With a fraction, the digits must be an exact double (below 2^53): the power of ten
    // is one too, so one division rounds correctly, to the value from_chars gives.
    if (fraction != 0 && whole > (std::uint64_t{1} << 53)) return readAnyNumber(n);
    p_ = q;
    if (fraction == 0) {
      if (negative) {
        n.kind = Number::kSigned;
        n.i = -static_cast<std::int64_t>(whole);
      } else {
        n.kind = Number::kUnsigned;
        n.u = whole;
      }
      return true;
    }
    n.kind = Number::kFloat;
    n.d = static_cast<double>(whole) / kShortTens[fraction];
    if (negative) n.d = -n.d;
    return true;
  }

  // A whole number of at most 18 digits, not followed by a fraction or an exponent (the
  // usual counts and levels), read in line into v. Anything else is left unread (false):
  // readNumber then reads it, to the same value where this one would have.
  [[gnu::always_inline]] bool readShortWhole(std::int64_t& v) {
    const char* q = p_;
    const bool negative = q != end_ && *q == '-';
    if (negative) ++q;
    const char* digits = q;
    std::uint64_t whole = 0;
    q = readDigits(q, whole);
    const auto count = static_cast<std::size_t>(q - digits);
    if (count == 0 || count > 18 || (*digits == '0' && count > 1)) return false;
    if (q != end_ && (*q == '.' || *q == 'e' || *q == 'E')) return false;
    p_ = q;
    v = negative ? -static_cast<std::int64_t>(whole) : static_cast<std::int64_t>(whole);
    return true;
  }

  // A number of at most 18 digits in all, with a fraction or not, but no exponent, read
  // in line into d, to the value readNumber gives (whole numbers exactly, a negative
  // whole zero as 0, a fraction by one correctly rounded division). Anything else is
  // left unread (false).
  [[gnu::always_inline]] bool readShortDecimal(double& d) {
    const char* q = p_;
    const bool negative = q != end_ && *q == '-';
    if (negative) ++q;
    const char* digits = q;
    std::uint64_t whole = 0;
    q = readManyDigits(q, whole);
    const auto count = static_cast<std::size_t>(q - digits);
    if (count == 0 || count > 18 || (*digits == '0' && count > 1)) return false;
    std::size_t fraction = 0;
    if (q != end_ && *q == '.') {
      const char* first = ++q;
      q = readDigits(q, whole);
      fraction = static_cast<std::size_t>(q - first);
      if (fraction == 0 || count + fraction > 18) return false;
    }
    if (q != end_ && (*q == 'e' || *q == 'E')) return false;
    // With a fraction, the digits must be an exact double (below 2^53), as in readNumber.
    if (fraction != 0 && whole > (std::uint64_t{1} << 53)) return false;
    p_ = q;
    if (fraction == 0) {
      d = negative ? static_cast<double>(-static_cast<std::int64_t>(whole)) : static_cast<double>(whole);
      return true;
    }
    d = static_cast<double>(whole) / kShortTens[fraction];
    if (negative) d = -d;
    return true;
  }

  [[gnu::noinline]] bool readAnyNumber(Number& n) {
    const char* start = p_;
    bool negative = false;
    if (p_ != end_ && *p_ == '-') {
      negative = true;
      ++p_;
    }
    if (p_ == end_ || !isDigit(*p_)) return fail();
    const char* digits = p_;
    std::uint64_t whole = 0;  // wraps past 19 digits, and is then not used
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && isDigit(*p_)) whole = whole * 10 + static_cast<unsigned>(*p_++ - '0');
    }
    const auto count = static_cast<std::size_t>(p_ - digits);
    bool isFloat = false;
    std::size_t fraction = 0;
    if (p_ != end_ && *p_ == '.') {
      isFloat = true;
      ++p_;
      if (p_ == end_ || !isDigit(*p_)) return fail();
      const char* first = p_;
      while (p_ != end_ && isDigit(*p_)) whole = whole * 10 + static_cast<unsigned>(*p_++ - '0');
      fraction = static_cast<std::size_t>(p_ - first);
    }
    bool exponent = false;
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      isFloat = exponent = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !isDigit(*p_)) return fail();
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    if (!isFloat) {
      // Up to 19 digits always fit 64 bits unsigned, up to 18 signed.
      if (!negative && count <= 19) {
        n.kind = Number::kUnsigned;
        n.u = whole;
        return true;
      }
      if (negative && count <= 18) {
        n.kind = Number::kSigned;
        n.i = -static_cast<std::int64_t>(whole);
        return true;
      }
      if (negative) {
        auto r = std::from_chars(start, p_, n.i);
        if (r.ec == std::errc() && r.ptr == p_) {
          n.kind = Number::kSigned;
          return true;
        }
      } else {
        auto r = std::from_chars(start, p_, n.u);
        if (r.ec == std::errc() && r.ptr == p_) {
          n.kind = Number::kUnsigned;
          return true;
        }
      }
    }
    n.kind = Number::kFloat;
    // Digits and a short fraction, no exponent: both the digits (below 2^53) and the
    // power of ten are exact doubles, so one division rounds correctly, to the value
    // from_chars gives.
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (isFloat && !exponent && count + fraction <= 19 && fraction <= 22 && whole <= (std::uint64_t{1} << 53)) {
      n.d = static_cast<double>(whole) / kTens[fraction];
      if (negative) n.d = -n.d;
      return true;
    }
    auto r = std::from_chars(start, p_, n.d);
    if (r.ec == std::errc::result_out_of_range) {
      // Too small becomes zero, as strtod gives; too large is no number this reader takes.
      std::string copy(start, p_);
      n.d = std::strtod(copy.c_str(), nullptr);
      if (!std::isfinite(n.d)) return fail();
    } else if (r.ec != std::errc() || r.ptr != p_) {
      return fail();
    }
    return true;
  }

 private:
  const char* p_;
  const char* end_;
  bool bad_ = false;
  int depth_ = 0;
  std::string keyScratch_;
  std::string scratch_;

  bool enter() {
    if (++depth_ > kJsonDepthLimit) return fail();
    return true;
  }

  // After a member or element: a ',' (then white space; more is set) or the closing byte.
  [[gnu::always_inline]] bool next(char close, bool& more) {
    skipSpace();
    char c = peek();
    if (bad_) return false;
    ++p_;
    if (c == close) return true;
    if (c != ',') return fail();
    more = true;
    skipSpace();
    return true;
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // A string byte that stands for itself and needs no check: ASCII, no quote, no
  // backslash, no control character.
  static bool isPlainAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && u != '"' && u != '\\';
  }

  // Adds the decimal digits at q to whole (wrapping as whole * 10 + digit does); gives
  // the first byte after them.
  // readDigits for runs that are often long (the whole seconds of a time, ten digits):
  // eight digits at once while eight are in reach.
  [[gnu::always_inline]] const char* readManyDigits(const char* q, std::uint64_t& whole) const {
    if constexpr (std::endian::native == std::endian::little) {
      if (end_ - q >= 8) {
        std::uint64_t x;
        std::memcpy(&x, q, 8);
        // Each byte 0x30..0x39: its high half 3, and still 3 after adding 6.
        constexpr std::uint64_t highHalves = 0xF0F0F0F0F0F0F0F0ull;
        if (((x & highHalves) | (((x + 0x0606060606060606ull) & highHalves) >> 4)) == 0x3333333333333333ull) {
          // Pairs, then fours, then all eight, one multiply each.
          x = ((x & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
          x = ((x & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
          x = ((x & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
          whole = whole * 100000000 + x;
          q += 8;
        }
      }
    }
    return readDigits(q, whole);
  }

  [[gnu::always_inline]] const char* readDigits(const char* q, std::uint64_t& whole) const {
    while (q != end_) {
      const unsigned digit = static_cast<unsigned char>(*q) - unsigned{'0'};
      if (digit > 9) break;
      whole = whole * 10 + digit;
      ++q;
    }
    return q;
  }

  // A key that is not plain ASCII, or that ends within eight bytes of the text's end.
  [[gnu::noinline]] std::string_view readOtherKey(const char* start) {
    while (p_ != end_) {
      unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        std::string_view key(start, static_cast<std::size_t>(p_ - start));
        ++p_;
        return key;
      }
      if (c == '\\' || c < 0x20 || c >= 0x80) break;
      ++p_;
    }
    p_ = start;
    keyScratch_.clear();
    readStringBody(keyScratch_);
    return keyScratch_;
  }

  // Skips plain ASCII string bytes (none a quote, a backslash, a control character or
  // above 0x7F) eight at a time.
  [[gnu::always_inline]] void skipPlainAscii() {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    while (end_ - p_ >= 8) {
      std::uint64_t x;
      std::memcpy(&x, p_, 8);
      std::uint64_t quote = x ^ (ones * '"');
      std::uint64_t backslash = x ^ (ones * '\\');
      std::uint64_t special = (((x - ones * 0x20) | (quote - ones) | (backslash - ones)) & ~x & highs) | (x & highs);
      if (special != 0) {
        // The lowest flag marks the first such byte exactly (a borrow only runs upward).
        p_ += __builtin_ctzll(special) >> 3;
        return;
      }
      p_ += 8;
    }
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool readHex4(unsigned& v) {
    if (end_ - p_ < 4) return fail();
    v = 0;
    for (int i = 0; i < 4; ++i) {
      int d = hexDigit(p_[i]);
      if (d < 0) return fail();
      v = v * 16 + static_cast<unsigned>(d);
    }
    p_ += 4;
    return true;
  }

  static char* putUtf8(char* out, unsigned cp) {
    if (cp < 0x80) {
      *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
      *out++ = static_cast<char>(0xC0 | (cp >> 6));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (cp >> 12));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (cp >> 18));
      *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
  }

  // The rest of a string after its opening quote, appended to out, the closing quote
  // read too. The decoded bytes gather in a buffer here and go to out in few appends,
  // not one per run and per escape: links, with every "/" written as "\/", are mostly
  // escapes and short runs.
  void readStringBody(std::string& out) {
    char buffer[128];
    char* at = buffer;
    char* const stop = buffer + sizeof buffer;
    auto flush = [&]() __attribute__((always_inline)) {
      out.append(buffer, static_cast<std::size_t>(at - buffer));
      at = buffer;
    };
    for (;;) {
      // Copy the plain run in one go.
      const char* run = p_;
      skipPlainAscii();
      while (p_ != end_) {
        unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if (c < 0x80) {
          ++p_;
        } else {
          std::size_t n =
              utf8Length(reinterpret_cast<const unsigned char*>(p_), reinterpret_cast<const unsigned char*>(end_));
          if (n == 0) return flush(), void(fail());
          p_ += n;
        }
      }
      const auto length = static_cast<std::size_t>(p_ - run);
      if (length > static_cast<std::size_t>(stop - at)) {
        flush();
        out.append(run, length);
      } else {
        std::memcpy(at, run, length);
        at += length;
      }
      char c = peek();
      if (bad_) return flush();
      if (c == '"') {
        ++p_;
        return flush();
      }
      if (c != '\\') return flush(), void(fail());  // a control character
      ++p_;
      char e = peek();
      if (bad_) return flush();
      ++p_;
      // Room for the longest escape's bytes (four).
      if (stop - at < 4) flush();
      switch (e) {
        case '"':
          *at++ = '"';
          break;
        case '\\':
          *at++ = '\\';
          break;
        case '/':
          *at++ = '/';
          break;
        case 'b':
          *at++ = '\b';
          break;
        case 'f':
          *at++ = '\f';
          break;
        case 'n':
          *at++ = '\n';
          break;
        case 'r':
          *at++ = '\r';
          break;
        case 't':
          *at++ = '\t';
          break;
        case 'u': {
          unsigned cp = 0;
          if (!readHex4(cp)) return flush();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return flush(), void(fail());
            p_ += 2;
            unsigned low = 0;
            if (!readHex4(low)) return flush();
            if (low < 0xDC00 || low > 0xDFFF) return flush(), void(fail());
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return flush(), void(fail());
          }
          at = putUtf8(at, cp);
          break;
        }
        default:
          return flush(), void(fail());
      }
    }
  }
};

}  // namespace jsonscan

}  // namespace kestrune
