/*
 * Decides, without keeping state between calls, what the now-playing widget shows and downloads.
 * The players' answers are narrowed to one track, and a polled track is compared with the one sent
 * to tell whether it merely played on. The other functions read player text, map commands to words
 * and filter artwork; input that does not fit yields 0, false or nothing.
 */
#include "live/NowPlayingRules.h"

#include <cmath>
#include <cstdlib>

#include "model/WireEquality.h"

namespace kestrune {

// A playing answer ends the search at once, while the first paused one is only held in reserve:
// nothing, paused A, playing B gives B.
std::optional<Track> chooseNowPlaying(const std::vector<std::optional<Track>>& answers) {
  std::optional<Track> candidate;
  for (const auto& answer : answers) {
    if (!answer) continue;
    if (answer->playing) return answer;
    if (!candidate) candidate = answer;
  }
  return candidate;
}

bool trackInStep(const std::optional<Track>& sent, double sentAt, const std::optional<Track>& polled, double polledAt) {
  if (!sent || !polled) return false;
  if (!textEqual(sent->title, polled->title) || !textEqual(sent->artist, polled->artist) ||
      sent->duration != polled->duration || sent->playing != polled->playing)
    return false;
  // Sent at position 30 while playing and polled 5 s later, a track is expected at 35: 36.5 is in
  // step, 37 is not.
  double elapsed = sent->playing ? polledAt - sentAt : 0;
  return std::fabs(polled->position - (sent->position + elapsed)) < 2;
}

double playerNumber(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c == ',') c = '.';
  if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return 0;
  // Only decimal forms: no hexadecimal, no "inf" or "nan".
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The whole text must have been used: "1,234,5" becomes "1.234.5", stops at the second point and
  // gives 0. "1e999" overflows to infinity and gives 0 too.
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return 0;
  return v;
}

std::optional<std::string> playerCommandVerb(std::string_view command) {
  if (command == "playpause") return "playpause";
  if (command == "previous") return "previous track";
  if (command == "next") return "next track";
  return std::nullopt;
}

namespace {

// Characters an address may hold as written (percent escapes included).
bool urlCharacter(unsigned char c) {
  if (c <= 0x20 || c >= 0x7f) return false;
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
      return false;
    default:
      return true;
  }
}

}  // namespace

std::optional<std::string> allowedArtworkURL(std::string_view text, std::string_view host) {
  constexpr std::string_view scheme = "https://";
  if (text.substr(0, scheme.size()) != scheme) return std::nullopt;
  for (unsigned char c : text)
    if (!urlCharacter(c)) return std::nullopt;
  std::string_view rest = text.substr(scheme.size());
  // Without a path, query or fragment the search finds nothing and the whole rest is the
  // authority.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // A user ("…@") or a port ("…:") is refused; so is any host but the image host.
  if (authority.find_first_of("@:") != std::string_view::npos) return std::nullopt;
  // The match is exact, so a subdomain or other letter case is refused.
  if (authority != host) return std::nullopt;
  return std::string(text);
}

bool artworkDownloadAccepted(int status, const std::optional<std::string>& body) {
  return status == 200 && body && body->size() <= artworkDownloadLimit;
}

}  // namespace kestrune
