#pragma once
// Cleaning and bounding of texts and numbers that come from outside the deck: names
// typed on the iPad, reminder titles, the quote of the day, attribution addresses,
// time-zone identifiers, and the number forms the wire bounds are built from.
//
// Character counts and cuts count user-perceived characters (extended grapheme
// clusters). Texts are UTF-8; a byte sequence that is not valid UTF-8 is read as
// U+FFFD, so every text these functions give back is valid UTF-8. All functions are
// pure, never throw, and may run on any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune {

// --- Characters -------------------------------------------------------------------

// Whether every byte of a text is ASCII (the fast path of the Unicode rules).
bool isAscii(std::string_view text);

// The number of user-perceived characters (extended grapheme clusters) of a text.
std::size_t characterCount(std::string_view text);
// The character count when it is at most `limit`, else limit + 1; only as much of the
// text is walked as that takes (bytes first, then the first limit + 1 characters), so a
// huge text costs no more than a short one.
std::size_t characterCountUpTo(std::string_view text, std::size_t limit);
// The first `count` user-perceived characters of a text (the whole text when shorter).
std::string prefixCharacters(std::string_view text, std::size_t count);

// The byte offsets at which the user-perceived characters of a text end, in order; an
// ill-formed byte sequence is a character of its own.
std::vector<std::size_t> characterEnds(std::string_view text);

// True when any Unicode scalar of the text is a control or format character (general
// category Cc or Cf). Bytes that are not valid UTF-8 count as such a character.
bool containsControlCharacter(std::string_view text);

// --- Text cleaning ----------------------------------------------------------------

// Control and format characters become spaces, runs of spaces collapse to one, the ends
// are trimmed. Other white space (no-break space, ideographic space, …) is kept.
std::string cleanText(std::string_view text);
std::string cleanText(const std::optional<std::string>& text);  // absent → ""
inline std::string cleanText(const std::string& text) { return cleanText(std::string_view(text)); }
inline std::string cleanText(const char* text) { return cleanText(std::string_view(text)); }

// The cleaned text when it is not empty and has at most `limit` characters; nothing
// otherwise (a long text is refused, not cut).
std::optional<std::string> cleanLimited(const std::optional<std::string>& text, std::int64_t limit);
// Limits of cleanLimited for its callers.
inline constexpr std::int64_t pageNameLimit = 24;
inline constexpr std::int64_t templateNameLimit = 40;

// A reminder title: cleaned, cut to 99 characters and "…" past 100, "Untitled" when
// empty.
std::string cleanTitle(std::string_view text);

// --- Quote of the day ---------------------------------------------------------------

// The host the quote of the day is fetched from; a quote "by" this host is the
// service's own error text, not a quote.
inline constexpr std::string_view quoteServiceHost = "zenquotes.io";
inline constexpr std::int64_t quoteTextLimit = 220;
inline constexpr std::int64_t quoteAuthorLimit = 60;

// The cleaned (text, author) of an acceptable quote of the day, or nothing. The `Quote`
// record's own check wraps this.
std::optional<std::pair<std::string, std::string>> validQuoteTexts(const std::optional<std::string>& text,
                                                                   const std::optional<std::string>& author);

// --- Addresses and time zones -------------------------------------------------------

// The weather provider's domain: attribution addresses must be https on this domain or
// one of its subdomains.
inline constexpr std::string_view weatherMarkDomain = "weatherkit.apple.com";

// The address unchanged when it is an https address on the weather provider's domain
// (or a subdomain); nothing otherwise.
std::optional<std::string> allowedMarkURL(const std::optional<std::string>& text);
// The same check against another domain (for tests and other providers).
std::optional<std::string> allowedMarkURL(const std::optional<std::string>& text, std::string_view domain);

// True when the text is a time-zone identifier the system knows, 1 to 64 characters.
bool validZone(const std::optional<std::string>& text);
inline constexpr std::int64_t zoneLimit = 64;

// --- Number forms of the wire bounds -----------------------------------------------------

inline constexpr double numberBound = 1e12;

// Optional fraction: absent or not finite → absent; else clamped to 0 … 1.
std::optional<double> boundFraction(std::optional<double> value);
// Optional number: absent or not finite → absent; else clamped to -1e12 … 1e12.
std::optional<double> boundNumber(std::optional<double> value);
// Required number: not finite → 0; else clamped to -1e12 … 1e12.
double boundRequiredNumber(double value);
// Percent: a whole number clamped to 0 … 100; absent stays absent.
std::optional<std::int64_t> boundPercent(std::optional<std::int64_t> value);
// Whole number clamped to lo … hi; absent stays absent.
std::optional<std::int64_t> boundWhole(std::optional<std::int64_t> value, std::int64_t lo, std::int64_t hi);

// Limits of the wire bounds.
inline constexpr std::int64_t uvLimit = 20;
inline constexpr std::int64_t todoCountLimit = 1'000'000;
inline constexpr std::int64_t badgeCountLimit = 1'000'000;
inline constexpr std::size_t weatherMinutesLimit = 60;
inline constexpr std::size_t permRowsLimit = 10;
inline constexpr std::size_t permIdLimit = 20;
inline constexpr std::size_t permTitleLimit = 60;
inline constexpr std::int64_t timerLengthMin = 1;
inline constexpr std::int64_t timerLengthMax = 180;

// A whole decimal number of ASCII digits that fills the text: no sign, no blanks, and at
// most 19 digits, so that every accepted text fits.
std::optional<std::uint64_t> parseUnsigned(std::string_view text);

}  // namespace kestrune
