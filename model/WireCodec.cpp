// The direct codec of the link: a line is read straight into a Message and a Message is
// written straight to text, with no JSON tree in between. It keeps the rules of the
// tree path (Message::fromJson over readJson, Message::toJson over the library's dump)
// exactly: the same texts are refused, the same values read, the same bytes written.
// decodeMessageViaTree and encodeMessageViaTree keep that path as the reference.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/JsonScanner.h"
#include "model/LineCodec.h"
#include "model/Message.h"
#include "model/WireCodec.h"

namespace kestrune {

namespace wirecodec {

// One field of a record: its key on the wire and its member. A member that is a
// std::optional is an optional field (missing or null is absent); any other is required.
template <class R, class T>
struct Field {
  std::string_view key;
  T R::*member;
};

template <class R, class T>
constexpr Field<R, T> field(std::string_view key, T R::*member) {
  return {key, member};
}

// The fields of each record, in the byte order of their keys: the order they are
// written in, as the library's sorted objects write them.
template <class R>
struct Schema;

template <>
struct Schema<MenuEntry> {
  static constexpr auto fields = std::make_tuple(field("key", &MenuEntry::key), field("path", &MenuEntry::path));
};

template <>
struct Schema<ClipItem> {
  static constexpr auto fields =
      std::make_tuple(field("id", &ClipItem::id), field("preview", &ClipItem::preview), field("time", &ClipItem::time));
};

template <>
struct Schema<Screen> {
  static constexpr auto fields =
      std::make_tuple(field("builtin", &Screen::builtin), field("connected", &Screen::connected),
                      field("h", &Screen::h), field("id", &Screen::id), field("name", &Screen::name),
                      field("on", &Screen::on), field("w", &Screen::w), field("x", &Screen::x), field("y", &Screen::y));
};

template <>
struct Schema<PermRow> {
  static constexpr auto fields =
      std::make_tuple(field("id", &PermRow::id), field("ok", &PermRow::ok), field("title", &PermRow::title));
};

template <>
struct Schema<TemplateFace> {
  static constexpr auto fields = std::make_tuple(
      field("id", &TemplateFace::id), field("preview", &TemplateFace::preview), field("title", &TemplateFace::title));
};

template <>
struct Schema<ModuleFace> {
  static constexpr auto fields = std::make_tuple(
      field("agent", &ModuleFace::agent), field("app", &ModuleFace::app), field("display", &ModuleFace::display),
      field("every", &ModuleFace::every), field("h", &ModuleFace::h), field("hint", &ModuleFace::hint),
      field("icon", &ModuleFace::icon), field("id", &ModuleFace::id), field("length", &ModuleFace::length),
      field("menu", &ModuleFace::menu), field("page", &ModuleFace::page), field("seconds", &ModuleFace::seconds),
      field("start", &ModuleFace::start), field("state", &ModuleFace::state), field("title", &ModuleFace::title),
      field("type", &ModuleFace::type), field("w", &ModuleFace::w), field("x", &ModuleFace::x),
      field("y", &ModuleFace::y), field("zone", &ModuleFace::zone));
};

template <>
struct Schema<PageFace> {
  static constexpr auto fields = std::make_tuple(field("apps", &PageFace::apps), field("modules", &PageFace::modules),
                                                 field("name", &PageFace::name), field("was", &PageFace::was));
};

template <>
struct Schema<Track> {
  static constexpr auto fields = std::make_tuple(field("app", &Track::app), field("artist", &Track::artist),
                                                 field("duration", &Track::duration), field("playing", &Track::playing),
                                                 field("position", &Track::position), field("title", &Track::title));
};

template <>
struct Schema<WeatherHour> {
  static constexpr auto fields = std::make_tuple(field("rain", &WeatherHour::rain), field("temp", &WeatherHour::temp),
                                                 field("time", &WeatherHour::time));
};

template <>
struct Schema<WeatherInfo> {
  static constexpr auto fields = std::make_tuple(
      field("city", &WeatherInfo::city), field("condition", &WeatherInfo::condition),
      field("feels", &WeatherInfo::feels), field("high", &WeatherInfo::high), field("hours", &WeatherInfo::hours),
      field("icon", &WeatherInfo::icon), field("legal", &WeatherInfo::legal), field("low", &WeatherInfo::low),
      field("markDark", &WeatherInfo::markDark), field("markLight", &WeatherInfo::markLight),
      field("minutes", &WeatherInfo::minutes), field("minutesStart", &WeatherInfo::minutesStart),
      field("rain", &WeatherInfo::rain), field("temp", &WeatherInfo::temp), field("uv", &WeatherInfo::uv));
};

template <>
struct Schema<EventInfo> {
  static constexpr auto fields = std::make_tuple(field("allDay", &EventInfo::allDay), field("color", &EventInfo::color),
                                                 field("end", &EventInfo::end), field("start", &EventInfo::start),
                                                 field("title", &EventInfo::title));
};

template <>
struct Schema<TodoItem> {
  static constexpr auto fields = std::make_tuple(field("allDay", &TodoItem::allDay), field("color", &TodoItem::color),
                                                 field("due", &TodoItem::due), field("high", &TodoItem::high),
                                                 field("id", &TodoItem::id), field("title", &TodoItem::title));
};

template <>
struct Schema<AgentUsage> {
  static constexpr auto fields =
      std::make_tuple(field("id", &AgentUsage::id), field("name", &AgentUsage::name), field("plan", &AgentUsage::plan),
                      field("session", &AgentUsage::session), field("sessionReset", &AgentUsage::sessionReset),
                      field("status", &AgentUsage::status), field("weekly", &AgentUsage::weekly),
                      field("weeklyReset", &AgentUsage::weeklyReset));
};

template <>
struct Schema<LiveState> {
  static constexpr auto fields = std::make_tuple(
      field("agents", &LiveState::agents), field("badges", &LiveState::badges), field("battery", &LiveState::battery),
      field("charging", &LiveState::charging), field("cpu", &LiveState::cpu), field("disk", &LiveState::disk),
      field("displays", &LiveState::displays), field("events", &LiveState::events),
      field("location", &LiveState::location), field("locked", &LiveState::locked), field("mem", &LiveState::mem),
      field("on", &LiveState::on), field("page", &LiveState::page), field("todoCount", &LiveState::todoCount),
      field("todos", &LiveState::todos), field("track", &LiveState::track), field("volume", &LiveState::volume),
      field("weather", &LiveState::weather), field("weatherFailed", &LiveState::weatherFailed));
};

template <>
struct Schema<Message> {
  static constexpr auto fields = std::make_tuple(
      field("apps", &Message::apps), field("art", &Message::art), field("author", &Message::author),
      field("clips", &Message::clips), field("code", &Message::code), field("confirm", &Message::confirm),
      field("day", &Message::day), field("deviceId", &Message::deviceId), field("error", &Message::error),
      field("favoriteDefaults", &Message::favoriteDefaults), field("favorites", &Message::favorites),
      field("features", &Message::features), field("id", &Message::id), field("live", &Message::live),
      field("menu", &Message::menu), field("name", &Message::name), field("pages", &Message::pages),
      field("path", &Message::path), field("perms", &Message::perms), field("quote", &Message::quote),
      field("rev", &Message::rev), field("templates", &Message::templates), field("token", &Message::token),
      field("total", &Message::total), field("truncated", &Message::truncated), field("type", &Message::type),
      field("value", &Message::value));
};

template <class R>
constexpr bool keysAscend() {
  return std::apply(
      [](auto... f) {
        const std::string_view keys[] = {f.key...};
        for (std::size_t i = 1; i < sizeof...(f); ++i)
          if (!(keys[i - 1] < keys[i])) return false;
        return true;
      },
      Schema<R>::fields);
}

static_assert(keysAscend<MenuEntry>() && keysAscend<ClipItem>() && keysAscend<Screen>() && keysAscend<PermRow>() &&
              keysAscend<TemplateFace>() && keysAscend<ModuleFace>() && keysAscend<PageFace>() && keysAscend<Track>() &&
              keysAscend<WeatherHour>() && keysAscend<WeatherInfo>() && keysAscend<EventInfo>() &&
              keysAscend<TodoItem>() && keysAscend<AgentUsage>() && keysAscend<LiveState>() && keysAscend<Message>());

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
concept WireRecord = requires {
  Schema<T>::fields;
};

template <class R>
constexpr std::size_t fieldCount = std::tuple_size_v<std::remove_const_t<decltype(Schema<R>::fields)>>;

// ---------------------------------------------------------------------------------------
// Reading. A failed syntax anywhere refuses the whole text (the scanner turns bad, for
// good); a value of the wrong kind fails only the value, which is still read to its end,
// so that a later duplicate key can stand in for it (the last of two equal keys wins),
// as in a tree.

class Decoder {
 public:
  explicit Decoder(std::string_view text) : s_(text) {}

  bool message(Message& m) {
    s_.skipByteOrderMark();
    s_.skipSpace();
    if (!s_.at('{')) return false;
    bool ok = readRecord(m);
    if (s_.bad()) return false;
    s_.skipSpace();
    return ok && s_.atEnd();
  }

 private:
  enum : std::uint8_t { kAbsent = 0, kRead = 1, kFailed = 2 };
  using Number = jsonscan::Number;

  jsonscan::Scanner s_;

  // A value of another kind than the one wanted: read over it, then report the mismatch.
  bool mismatch() {
    s_.skipValue();
    return false;
  }

  // ---- records

  template <class R>
  bool readRecord(R& r) {
    if (s_.peek() != '{') return mismatch();
    std::array<std::uint8_t, fieldCount<R>> state{};
    bool syntax = s_.members([&](std::string_view key) __attribute__((always_inline)) {
      if (!readField(r, key, state.data(), std::make_index_sequence<fieldCount<R>>{})) s_.skipValue();
    });
    return syntax && complete<R>(state.data(), std::make_index_sequence<fieldCount<R>>{});
  }

  // Length and first byte first: they tell the fields of a record apart nearly always.
  [[gnu::always_inline]] static bool sameKey(std::string_view key, std::string_view field) {
    return key.size() == field.size() && key[0] == field[0] &&
           __builtin_memcmp(key.data(), field.data(), field.size()) == 0;
  }

  // Reads the value of key into its field; false when key is no field of R.
  template <class R, std::size_t... I>
  bool readField(R& r, std::string_view key, std::uint8_t* state, std::index_sequence<I...>) {
    return ((sameKey(key, std::get<I>(Schema<R>::fields).key) &&
             (readMember(r.*(std::get<I>(Schema<R>::fields).member), state[I]), true)) ||
            ...);
  }

  template <class T>
  void readMember(T& member, std::uint8_t& state) {
    if (s_.at('n')) {
      if (!s_.expectWord("null", 4)) return;
      if constexpr (IsOptional<T>::value) member.reset();
      state = kAbsent;
      return;
    }
    if constexpr (IsOptional<T>::value) {
      member.emplace();
      state = read(*member) ? kRead : kFailed;
    } else {
      state = read(member) ? kRead : kFailed;
    }
  }

  template <class R, std::size_t... I>
  static bool complete(const std::uint8_t* state, std::index_sequence<I...>) {
    auto fine = [](std::uint8_t s, bool mayBeAbsent) { return s == kRead || (s == kAbsent && mayBeAbsent); };
    return (
        fine(state[I],
             IsOptional<
                 std::remove_cvref_t<decltype(std::declval<R&>().*(std::get<I>(Schema<R>::fields).member))>>::value) &&
        ...);
  }

  template <class R>
  bool read(R& r) requires WireRecord<R> {
    return readRecord(r);
  }

  // ---- scalars

  bool read(std::string& s) {
    if (s_.peek() != '"') return mismatch();
    return s_.readString(s);
  }

  bool read(bool& b) {
    char c = s_.peek();
    if (c == 't') {
      b = true;
      return s_.expectWord("true", 4);
    }
    if (c == 'f') {
      b = false;
      return s_.expectWord("false", 5);
    }
    return mismatch();
  }

  // Numbers are most of a live line's values: the usual ones are read in line, the rest
  // (and other kinds of value) out of it.
  [[gnu::always_inline]] bool read(std::int64_t& v) { return s_.readShortWhole(v) || readOtherWhole(v); }

  [[gnu::noinline]] bool readOtherWhole(std::int64_t& v) {
    if (!jsonscan::Scanner::startsNumber(s_.peek())) return mismatch();
    Number n;
    if (!s_.readNumber(n)) return false;
    switch (n.kind) {
      case Number::kUnsigned:
        if (n.u > static_cast<std::uint64_t>(INT64_MAX)) return false;
        v = static_cast<std::int64_t>(n.u);
        return true;
      case Number::kSigned:
        v = n.i;
        return true;
      case Number::kFloat:
        // 2^63 itself is out of range; -2^63 is the smallest value that fits.
        if (!std::isfinite(n.d) || n.d != std::floor(n.d) || n.d >= 9223372036854775808.0 ||
            n.d < -9223372036854775808.0)
          return false;
        v = static_cast<std::int64_t>(n.d);
        return true;
    }
    return false;
  }

  [[gnu::always_inline]] bool read(double& v) { return s_.readShortDecimal(v) || readOtherDecimal(v); }

  [[gnu::noinline]] bool readOtherDecimal(double& v) {
    if (!jsonscan::Scanner::startsNumber(s_.peek())) return mismatch();
    Number n;
    if (!s_.readNumber(n)) return false;
    switch (n.kind) {
      case Number::kUnsigned:
        v = static_cast<double>(n.u);
        break;
      case Number::kSigned:
        v = static_cast<double>(n.i);
        break;
      case Number::kFloat:
        v = n.d;
        break;
    }
    return std::isfinite(v);
  }

  // ---- containers

  template <class T>
  bool read(std::vector<T>& v) {
    if (s_.peek() != '[') return mismatch();
    v.clear();
    if constexpr (std::is_arithmetic_v<T>) {
      // Lists of numbers run long (a forecast's minutes): read into a list the thread
      // keeps, then copied once at their size, rather than grown step by step each time.
      static thread_local std::vector<T> numbers;
      numbers.clear();
      bool ok = true;
      bool syntax = s_.elements([&]() __attribute__((always_inline)) {
        if (!read(numbers.emplace_back())) ok = false;
      });
      v.assign(numbers.begin(), numbers.end());
      // A hostile line's long list is not kept for the life of the thread.
      if (numbers.capacity() > 4096) std::vector<T>().swap(numbers);
      return syntax && ok;
    }
    // Lists of records (the keys of a page, the hours of a forecast) seldom stay short;
    // room for a few spares moving the large records again and again.
    if constexpr (WireRecord<T>) v.reserve(8);
    bool ok = true;
    bool syntax = s_.elements([&]() __attribute__((always_inline)) {
      if (!read(v.emplace_back())) ok = false;
    });
    return syntax && ok;
  }

  template <class T>
  bool read(std::map<std::string, T>& m) {
    if (s_.peek() != '{') return mismatch();
    m.clear();
    // Keys whose last value failed; a later value of the same key stands in for it.
    std::vector<std::string> failed;
    std::string key;
    bool syntax = s_.members([&](std::string_view k) {
      key = k;
      T value{};
      bool ok = read(value);
      if (s_.bad()) return;
      auto gone = std::find(failed.begin(), failed.end(), key);
      if (ok) {
        if (gone != failed.end()) failed.erase(gone);
        m.insert_or_assign(key, std::move(value));
      } else {
        if (gone == failed.end()) failed.push_back(key);
        m.erase(key);
      }
    });
    return syntax && failed.empty();
  }
};

// ---------------------------------------------------------------------------------------
// Writing: compact, keys in byte order, absent fields left out, every "/" as "\/",
// numbers as the library writes them. A number that is not finite fails the whole text.

class Encoder {
 public:
  // Writes onto the end of out; the string is grown ahead and cut to size at the end.
  explicit Encoder(std::string& out) : out_(out), len_(out.size()) {}

  template <class R>
  bool message(const R& r) {
    bool ok = record(r);
    out_.resize(ok ? len_ : mark_);
    return ok;
  }

 private:
  std::string& out_;
  std::size_t len_;
  const std::size_t mark_ = out_.size();

  // Room for n more bytes; gives where they go.
  [[gnu::always_inline]] char* room(std::size_t n) {
    if (len_ + n > out_.size()) grow(n);
    return out_.data() + len_;
  }

  void grow(std::size_t n) { out_.resize(std::max(out_.size() * 2, len_ + n + 256)); }

  [[gnu::always_inline]] void put(char c) {
    *room(1) = c;
    ++len_;
  }

  [[gnu::always_inline]] void put(const char* text, std::size_t n) {
    std::memcpy(room(n), text, n);
    len_ += n;
  }

  template <class R>
  bool record(const R& r) {
    put('{');
    bool first = true;
    bool ok =
        std::apply([&](const auto&... f) { return (member(r.*(f.member), f.key, first) && ...); }, Schema<R>::fields);
    put('}');
    return ok;
  }

  template <class T>
  bool member(const T& value, std::string_view key, bool& first) {
    if constexpr (IsOptional<T>::value) {
      if (!value) return true;
    }
    char* at = room(key.size() + 4);
    if (!first) *at++ = ',';
    first = false;
    *at++ = '"';
    std::memcpy(at, key.data(), key.size());
    at += key.size();
    *at++ = '"';
    *at++ = ':';
    len_ = static_cast<std::size_t>(at - out_.data());
    if constexpr (IsOptional<T>::value)
      return write(*value);
    else
      return write(value);
  }

  template <class R>
  bool write(const R& r) requires WireRecord<R> {
    return record(r);
  }

  bool write(bool b) {
    if (b)
      put("true", 4);
    else
      put("false", 5);
    return true;
  }

  bool write(std::int64_t v) {
    char* at = room(24);
    len_ = static_cast<std::size_t>(std::to_chars(at, at + 24, v).ptr - out_.data());
    return true;
  }

  bool write(double v) {
    if (!std::isfinite(v)) return false;
    // The library's own shortest form, so that both writers give the same bytes.
    char* at = room(64);
    len_ = static_cast<std::size_t>(nlohmann::detail::to_chars(at, at + 64, v) - out_.data());
    return true;
  }

  template <class T>
  bool write(const std::vector<T>& v) {
    put('[');
    bool first = true;
    for (const auto& e : v) {
      if (!first) put(',');
      first = false;
      if (!write(e)) return false;
    }
    put(']');
    return true;
  }

  template <class T>
  bool write(const std::map<std::string, T>& m) {
    put('{');
    bool first = true;
    for (const auto& [k, v] : m) {
      if (!first) put(',');
      first = false;
      write(k);
      put(':');
      if (!write(v)) return false;
    }
    put('}');
    return true;
  }

  bool write(const std::string& s) {
    // At most six bytes out for one in (a control character as \u00XX), and the quotes.
    char* const begin = room(s.size() * 6 + 2);
    char* at = begin;
    *at++ = '"';
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* e = p + s.size();
    while (p != e) {
      unsigned char c = *p;
      if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && c != '/') {
        *at++ = static_cast<char>(c);
        ++p;
        continue;
      }
      if (c >= 0x80) {
        std::size_t n = jsonscan::utf8Length(p, e);
        if (n == 0) {
          // Bytes that are not UTF-8 (texts read from the desktop): the library's
          // replacement rule decides where each U+FFFD goes.
          return writeReplaced(s);
        }
        std::memcpy(at, p, n);
        at += n;
        p += n;
        continue;
      }
      ++p;
      *at++ = '\\';
      switch (c) {
        case '"':
          *at++ = '"';
          break;
        case '\\':
          *at++ = '\\';
          break;
        case '/':
          *at++ = '/';
          break;
        case '\b':
          *at++ = 'b';
          break;
        case '\t':
          *at++ = 't';
          break;
        case '\n':
          *at++ = 'n';
          break;
        case '\f':
          *at++ = 'f';
          break;
        case '\r':
          *at++ = 'r';
          break;
        default: {
          static const char hex[] = "0123456789abcdef";
          const char esc[5] = {'u', '0', '0', hex[c >> 4], hex[c & 15]};
          std::memcpy(at, esc, 5);
          at += 5;
          break;
        }
      }
    }
    *at++ = '"';
    len_ += static_cast<std::size_t>(at - begin);
    return true;
  }

  bool writeReplaced(const std::string& s) {
    std::string raw = Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
    for (char c : raw) {
      if (c == '/')
        put("\\/", 2);
      else
        put(c);
    }
    return true;
  }
};

}  // namespace wirecodec

bool decodeMessageInto(std::string_view line, Message& message) {
  try {
    return wirecodec::Decoder(line).message(message);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::optional<Message> decodeMessage(std::string_view line) {
  std::optional<Message> m(std::in_place);
  if (!decodeMessageInto(line, *m)) return std::nullopt;
  return m;
}

bool appendMessage(const Message& message, std::string& out) { return wirecodec::Encoder(out).message(message); }

std::optional<std::string> encodeMessage(const Message& message) {
  std::string out;
  if (!appendMessage(message, out)) return std::nullopt;
  return out;
}

}  // namespace kestrune
