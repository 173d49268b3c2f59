#include "model/TextRules.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace kestrune {

namespace {

void appendScalar(std::string& out, UChar32 c) {
  uint8_t buffer[4];
  int32_t n = 0;
  UBool error = false;
  U8_APPEND(buffer, n, 4, c, error);
  (void)error;  // c is always a scalar value here
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

// Calls f(scalar, end) for each Unicode scalar of the text and the byte offset where it
// ends; an ill-formed byte sequence gives a negative scalar. Stops early when f gives false.
template <class F>
void walkUtf8(std::string_view text, F&& f) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (!f(c, static_cast<std::size_t>(i))) return;
  }
}

// Calls f(scalar) for each Unicode scalar; an ill-formed byte sequence is U+FFFD.
template <class F>
void forEachScalar(std::string_view text, F&& f) {
  walkUtf8(text, [&](UChar32 c, std::size_t) {
    f(c < 0 ? 0xFFFD : c);
    return true;
  });
}

// The text as valid UTF-8 (ill-formed sequences replaced by U+FFFD).
std::string wellFormed(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  forEachScalar(text, [&](UChar32 c) { appendScalar(out, c); });
  return out;
}

bool isControlScalar(UChar32 c) {
  auto category = u_charType(c);
  return category == U_CONTROL_CHAR || category == U_FORMAT_CHAR;
}

// This thread's character break iterator, or none when ICU has none: iterators are not
// shareable between threads.
icu::BreakIterator* characterIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) it.reset();
    return it;
  }();
  return iterator.get();
}

// The byte offsets at which the extended grapheme clusters of a well-formed UTF-8 text
// end, in order.
std::vector<std::size_t> clusterEnds(const std::string& text) {
  std::vector<std::size_t> ends;
  if (text.empty()) return ends;
  if (isAscii(text)) {
    // In ASCII only CR LF joins two bytes into one character.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ends.push_back(i + 1);
    }
    return ends;
  }
  icu::BreakIterator* iterator = characterIterator();
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (iterator && U_SUCCESS(status)) {
    iterator->setText(ut, status);
    if (U_SUCCESS(status)) {
      for (int32_t b = iterator->next(); b != icu::BreakIterator::DONE; b = iterator->next())
        ends.push_back(static_cast<std::size_t>(b));
    }
  }
  utext_close(ut);
  if (ends.empty() || ends.back() != text.size()) {
    // ICU could not segment the text: fall back to one character per scalar.
    ends.clear();
    walkUtf8(text, [&](UChar32, std::size_t end) {
      ends.push_back(end);
      return true;
    });
  }
  return ends;
}

}  // namespace

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::vector<std::size_t> characterEnds(std::string_view text) {
  bool wellFormedText = true;
  walkUtf8(text, [&](UChar32 c, std::size_t) {
    wellFormedText = c >= 0;
    return wellFormedText;
  });
  if (wellFormedText) return clusterEnds(std::string(text));
  std::vector<std::size_t> ends;
  walkUtf8(text, [&](UChar32, std::size_t end) {
    ends.push_back(end);
    return true;
  });
  return ends;
}

namespace {

std::string lowerCased(std::string_view text) {
  std::string out;
  if (isAscii(text)) {
    out.assign(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  auto u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX))));
  u.toLower(icu::Locale::getRoot());
  u.toUTF8String(out);
  return out;
}

}  // namespace

std::size_t characterCount(std::string_view text) { return clusterEnds(wellFormed(text)).size(); }

std::size_t characterCountUpTo(std::string_view text, std::size_t limit) {
  // A text of at most `limit` bytes cannot hold more characters than that.
  if (text.size() <= limit) return characterCount(text);
  {
    // In ASCII only CR LF joins two bytes into one character.
    std::size_t count = 0;
    bool ascii = true;
    for (std::size_t i = 0; i < text.size() && count <= limit && ascii; ++i, ++count) {
      ascii = static_cast<unsigned char>(text[i]) < 0x80 &&
              (i + 1 == text.size() || static_cast<unsigned char>(text[i + 1]) < 0x80);
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    if (ascii) return count;
  }
  // The break iterator reads the text in place and only as far as it is asked to, so
  // only the first limit + 1 characters are walked (an ill-formed sequence reads as
  // U+FFFD, as characterCount reads it).
  icu::BreakIterator* iterator = characterIterator();
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  std::size_t count = 0;
  bool walked = false;
  if (iterator && U_SUCCESS(status)) {
    iterator->setText(ut, status);
    if (U_SUCCESS(status)) {
      walked = true;
      while (count <= limit && iterator->next() != icu::BreakIterator::DONE) ++count;
    }
  }
  utext_close(ut);
  if (!walked) return std::min(characterCount(text), limit + 1);
  return count;
}

std::string prefixCharacters(std::string_view text, std::size_t count) {
  std::string whole = wellFormed(text);
  if (count == 0) return {};
  auto ends = clusterEnds(whole);
  if (ends.size() <= count) return whole;
  whole.resize(ends[count - 1]);
  return whole;
}

std::string cleanText(std::string_view text) {
  // 1. Every control or format scalar becomes one space.
  std::string spaced;
  spaced.reserve(text.size());
  forEachScalar(text, [&](UChar32 c) {
    if (isControlScalar(c))
      spaced.push_back(' ');
    else
      appendScalar(spaced, c);
  });
  // 2. Split at characters that are exactly one space (a space carrying a combining mark
  //    is a character of its own, not a separator); 3. join the pieces with one space.
  std::string out;
  out.reserve(spaced.size());
  std::size_t start = 0;
  bool pendingSpace = false;
  for (std::size_t end : clusterEnds(spaced)) {
    std::string_view cluster(spaced.data() + start, end - start);
    start = end;
    if (cluster == " ") {
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out.push_back(' ');
    pendingSpace = false;
    out.append(cluster);
  }
  return out;
}

std::string cleanText(const std::optional<std::string>& text) {
  return text ? cleanText(std::string_view(*text)) : std::string();
}

std::optional<std::string> cleanLimited(const std::optional<std::string>& text, std::int64_t limit) {
  if (!text) return std::nullopt;
  std::string cleaned = cleanText(std::string_view(*text));
  if (cleaned.empty() || limit < 0) return std::nullopt;
  if (characterCount(cleaned) > static_cast<std::uint64_t>(limit)) return std::nullopt;
  return cleaned;
}

std::string cleanTitle(std::string_view text) {
  std::string cleaned = cleanText(text);
  if (cleaned.empty()) return "Untitled";
  if (characterCount(cleaned) > 100) return prefixCharacters(cleaned, 99) + "…";
  return cleaned;
}

std::optional<std::pair<std::string, std::string>> validQuoteTexts(const std::optional<std::string>& text,
                                                                   const std::optional<std::string>& author) {
  std::string t = cleanText(text);
  std::string a = cleanText(author);
  if (t.empty() || characterCount(t) > static_cast<std::size_t>(quoteTextLimit)) return std::nullopt;
  if (a.empty() || characterCount(a) > static_cast<std::size_t>(quoteAuthorLimit)) return std::nullopt;
  auto hasAngle = [](const std::string& s) { return s.find_first_of("<>") != std::string::npos; };
  if (hasAngle(t) || hasAngle(a)) return std::nullopt;
  if (lowerCased(t).find("too many requests") != std::string::npos) return std::nullopt;
  if (lowerCased(a) == quoteServiceHost) return std::nullopt;
  return std::make_pair(std::move(t), std::move(a));
}

namespace {

// The host of an absolute "scheme://authority…" address, or nothing when the text is
// not a well-formed address. Only printable ASCII is accepted: the address is handed
// to the iPad as it is, so anything a strict parser would refuse is refused here.
std::optional<std::string> urlHost(std::string_view text, std::string_view& scheme) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) return std::nullopt;
    if (std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) return std::nullopt;
  }
  auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  scheme = text.substr(0, colon);
  auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!isAlpha(scheme[0])) return std::nullopt;
  for (char c : scheme)
    if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return std::nullopt;
  auto rest = text.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);
  auto authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    auto after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') return std::nullopt;
    authority = after;
  } else if (auto portColon = authority.find(':'); portColon != std::string_view::npos) {
    host = authority.substr(0, portColon);
    authority = authority.substr(portColon);
  } else {
    authority = {};
  }
  if (!authority.empty()) {  // ":port"
    for (char c : authority.substr(1))
      if (c < '0' || c > '9') return std::nullopt;
  }
  if (host.find('%') != std::string_view::npos) return std::nullopt;
  return std::string(host);
}

}  // namespace

std::optional<std::string> allowedMarkURL(const std::optional<std::string>& text, std::string_view domain) {
  if (!text) return std::nullopt;
  std::string_view scheme;
  auto host = urlHost(*text, scheme);
  if (!host || host->empty() || scheme != "https") return std::nullopt;
  std::string lower = lowerCased(*host);
  std::string suffix = "." + std::string(domain);
  bool onDomain = lower == domain || (lower.size() > suffix.size() &&
                                      lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0);
  if (!onDomain) return std::nullopt;
  return *text;
}

std::optional<std::string> allowedMarkURL(const std::optional<std::string>& text) {
  // The weather of the Linux desktop comes from Open-Meteo, whose page it links.
  static constexpr std::string_view weatherSourceDomain = "open-meteo.com";
  if (auto url = allowedMarkURL(text, weatherMarkDomain)) return url;
  return allowedMarkURL(text, weatherSourceDomain);
}

bool validZone(const std::optional<std::string>& text) {
  if (!text || text->empty()) return false;
  if (characterCount(*text) > static_cast<std::size_t>(zoneLimit)) return false;
  if (!isAscii(*text)) return false;  // every identifier of the zone database is ASCII
  icu::UnicodeString id = icu::UnicodeString::fromUTF8(*text);
  icu::UnicodeString canonical;
  UBool isSystemID = false;
  UErrorCode status = U_ZERO_ERROR;
  icu::TimeZone::getCanonicalID(id, canonical, isSystemID, status);
  return U_SUCCESS(status) && isSystemID;
}

std::optional<double> boundFraction(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return std::clamp(*value, 0.0, 1.0);
}

std::optional<double> boundNumber(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return std::clamp(*value, -numberBound, numberBound);
}

double boundRequiredNumber(double value) {
  if (!std::isfinite(value)) return 0;
  return std::clamp(value, -numberBound, numberBound);
}

std::optional<std::int64_t> boundPercent(std::optional<std::int64_t> value) { return boundWhole(value, 0, 100); }

std::optional<std::int64_t> boundWhole(std::optional<std::int64_t> value, std::int64_t lo, std::int64_t hi) {
  if (!value) return std::nullopt;
  return std::clamp(*value, lo, hi);
}

bool containsControlCharacter(std::string_view text) {
  bool found = false;
  walkUtf8(text, [&](UChar32 c, std::size_t) {
    // Not valid UTF-8: treated like a control character.
    found = c < 0 || isControlScalar(c);
    return !found;
  });
  return found;
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace kestrune
