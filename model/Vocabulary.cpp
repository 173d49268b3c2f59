/*
 * Holds the fixed tables of the deck and the reader for layout codes. Each table is a constant
 * handed out by reference, and the lookup helpers go through those same accessors, so a changed
 * entry reaches them without further edits. A layout code is read in steps: parseLayoutCode splits
 * it at ";", parseLayoutEntry splits each piece at "," and readWhole turns the first four parts
 * into numbers. Failure travels back up as an empty optional, and only parseLayoutCode absorbs it.
 */
#include "model/Vocabulary.h"

#include <algorithm>
#include <charconv>

namespace kestrune {

// Function-local statics: built once on first use, thread-safe by the language rules.

const std::map<std::string, ModuleSize, std::less<>>& moduleSizes() {
  // The four numbers follow the member order of ModuleSize: least width, least height, greatest
  // width, greatest height. So "clock" with {2, 1, 4, 2} may be 2 to 4 cells wide and 1 to 2 high.
  static const std::map<std::string, ModuleSize, std::less<>> table = {
      {"key", {1, 1, 2, 2}},     {"folder", {1, 1, 2, 2}},   {"clock", {2, 1, 4, 2}},     {"nowplaying", {2, 1, 4, 2}},
      {"volume", {2, 1, 4, 1}},  {"stats", {2, 1, 4, 2}},    {"timer", {1, 1, 2, 2}},     {"water", {2, 1, 2, 2}},
      {"weather", {1, 1, 3, 2}}, {"calendar", {2, 1, 4, 3}}, {"ai", {2, 1, 4, 3}},        {"shortcuts", {2, 2, 6, 4}},
      {"display", {1, 1, 2, 1}}, {"displays", {1, 1, 4, 2}}, {"clipboard", {2, 2, 4, 4}}, {"motto", {2, 1, 4, 2}},
      {"todo", {2, 1, 4, 3}},    {"messages", {1, 1, 2, 2}}, {"mail", {1, 1, 2, 2}},      {"reminders", {1, 1, 2, 2}},
  };
  return table;
}

std::optional<ModuleSize> moduleSize(std::string_view type) {
  const auto& table = moduleSizes();
  auto it = table.find(type);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

const std::vector<int>& waterIntervals() {
  static const std::vector<int> list = {30, 45, 60, 90, 120};
  return list;
}

bool isWaterInterval(std::int64_t minutes) {
  const auto& list = waterIntervals();
  // The int entries are widened to 64 bits for the comparison, so a huge `minutes` cannot wrap
  // round to a listed value.
  return std::find(list.begin(), list.end(), minutes) != list.end();
}

const TextSet& timerStarts() {
  static const TextSet set = {"focus", "deck"};
  return set;
}

const std::vector<AgentChoice>& agentChoices() {
  static const std::vector<AgentChoice> list = {{"claude", "Claude"}, {"codex", "Codex"}};
  return list;
}

bool isAgentChoice(std::string_view id) {
  const auto& list = agentChoices();
  return std::any_of(list.begin(), list.end(), [&](const AgentChoice& a) { return a.id == id; });
}

const std::vector<std::string>& iconNames() {
  static const std::vector<std::string> list = {
      "mic",      "speaker", "prev",       "play",     "next",    "search",   "capture",    "lock",
      "globe",    "mail",    "note",       "terminal", "finder",  "spaces",   "music",      "photo",
      "calendar", "message", "calculator", "gear",     "display", "keyboard", "app",        "bolt",
      "sun",      "macro",   "moon",       "sleep",    "coffee",  "folder",   "headphones", "displayoff",
  };
  return list;
}

const std::vector<ZoneChoice>& zoneChoices() {
  static const std::vector<ZoneChoice> list = {
      {"America/Los_Angeles", "Los Angeles"},
      {"America/Denver", "Denver"},
      {"America/Chicago", "Chicago"},
      {"America/New_York", "New York"},
      {"America/Sao_Paulo", "São Paulo"},
      {"Europe/London", "London"},
      {"Europe/Paris", "Paris"},
      {"Europe/Berlin", "Berlin"},
      {"Asia/Dubai", "Dubai"},
      {"Asia/Kolkata", "Mumbai"},
      {"Asia/Bangkok", "Bangkok"},
      {"Asia/Ho_Chi_Minh", "Ho Chi Minh City"},
      {"Asia/Singapore", "Singapore"},
      {"Asia/Shanghai", "Shanghai"},
      {"Asia/Tokyo", "Tokyo"},
      {"Asia/Seoul", "Seoul"},
      {"Australia/Sydney", "Sydney"},
      {"Pacific/Auckland", "Auckland"},
  };
  return list;
}

const std::map<std::string, std::string>& dockBadgeNames() {
  static const std::map<std::string, std::string> names{
      {"messages", "Messages"}, {"mail", "Mail"}, {"reminders", "Reminders"}};
  return names;
}

const TextSet& badgeApps() {
  // The set is derived from the keys of dockBadgeNames, so the two cannot drift apart. A kind
  // added there also passes the badge filter in sanitizeLive.
  static const TextSet set = [] {
    TextSet kinds;
    for (const auto& entry : dockBadgeNames()) kinds.insert(entry.first);
    return kinds;
  }();
  return set;
}

const TextSet& skipActions() {
  static const TextSet set = {"previous", "next"};
  return set;
}

const TextSet& muteActions() {
  static const TextSet set = {"mute", "unmute"};
  return set;
}

const std::vector<StarterLayout>& starterLayouts() {
  // Each entry of a code is x, y, width, height and kind: "0,2,1,1,k" is a one-cell key in column
  // 0, row 2. Adjacent literals join with nothing between them, so every literal that is followed
  // by another must end in ";". Without it, "4,5,4,1,w" and "0,2,1,1,k" would merge into one entry
  // of nine parts, and both rectangles would be lost.
  static const std::vector<StarterLayout> list = {
      {"desk", "Desk", "Clock, music, weather, calendar and everyday keys",
       "0,0,3,2,w;3,0,3,2,w;6,0,2,2,w;4,2,4,1,w;4,3,2,2,w;6,3,2,2,w;0,5,4,1,w;4,5,4,1,w;"
       "0,2,1,1,k;1,2,1,1,k;2,2,1,1,k;3,2,1,1,k;0,3,1,1,k;1,3,1,1,k;2,3,1,1,k;3,3,1,1,k;"
       "0,4,1,1,k;1,4,1,1,k;2,4,1,1,k;3,4,1,1,k"},
      {"meeting", "Meetings", "Big mic and speaker mute, your agenda, volume, and chat keys",
       "0,0,4,2,w;4,0,2,2,w;6,0,2,2,w;4,3,4,1,w;0,4,4,1,w;4,4,2,1,w;6,4,2,1,w;0,2,2,2,k;"
       "2,2,2,2,k;4,2,1,1,k;5,2,1,1,k;6,2,1,1,k;7,2,1,1,k;0,5,1,1,k;1,5,1,1,k;2,5,1,1,k;"
       "3,5,1,1,k;4,5,1,1,k;5,5,1,1,k;6,5,1,1,k;7,5,1,1,k"},
      {"developer", "Developer", "AI usage, system stats, a big Terminal key and a focus timer",
       "0,0,4,2,w;4,0,4,2,w;2,2,2,2,w;4,2,4,2,w;0,4,4,1,w;6,4,2,1,w;0,2,2,2,k;4,4,1,1,k;"
       "5,4,1,1,k;0,5,1,1,k;1,5,1,1,k;2,5,1,1,k;3,5,1,1,k;4,5,1,1,k;5,5,1,1,k;6,5,1,1,k;"
       "7,5,1,1,k"},
      {"creator", "Creator", "Music and volume controls, a big Mic key, and creative apps",
       "0,0,4,2,w;4,0,2,2,w;6,0,2,2,w;0,2,4,1,w;4,3,2,2,w;6,3,2,2,w;4,2,1,1,k;5,2,1,1,k;"
       "6,2,1,1,k;7,2,1,1,k;0,3,2,2,k;2,3,1,1,k;3,3,1,1,k;2,4,1,1,k;3,4,1,1,k;0,5,1,1,k;"
       "1,5,1,1,k;2,5,1,1,k;3,5,1,1,k;4,5,1,1,k;5,5,1,1,k;6,5,1,1,k;7,5,1,1,k"},
      {"study", "Study", "A large Focus timer, calendar, water reminder and a few keys",
       "0,0,2,2,w;2,0,4,2,w;6,0,2,2,w;0,2,4,2,w;4,2,4,2,w;0,4,4,1,w;4,4,1,1,k;5,4,1,1,k;"
       "6,4,1,1,k;7,4,1,1,k;0,5,1,1,k;1,5,1,1,k;2,5,1,1,k;3,5,1,1,k;4,5,1,1,k;5,5,1,1,k;"
       "6,5,1,1,k;7,5,1,1,k"},
      {"office", "Office", "Agenda, a timer, and big Mail, Messages and Calendar keys",
       "0,0,4,2,w;4,0,2,2,w;6,0,2,2,w;0,4,4,1,w;4,4,2,1,w;0,2,2,2,k;2,2,2,2,k;4,2,2,2,k;"
       "6,2,2,2,k;6,4,1,1,k;7,4,1,1,k;0,5,1,1,k;1,5,1,1,k;2,5,1,1,k;3,5,1,1,k;4,5,1,1,k;"
       "5,5,1,1,k;6,5,1,1,k;7,5,1,1,k"},
      {"blank", "Blank", "An empty page to build your own deck", ""},
  };
  return list;
}

namespace {

// Splits at `sep` and drops the empty pieces.
std::vector<std::string_view> splitNonEmpty(std::string_view text, char sep) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // The step past a separator, or past the end, always moves `start` forward, so the loop ends.
  // For "a;;b" it finds "a" at 0, nothing between 2 and 2, then "b" at 3, and stops with `start`
  // at 5. The pieces are views into `text` and are valid only as long as its characters are.
  while (start <= text.size()) {
    std::size_t end = text.find(sep, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// An optional sign, then one or more ASCII digits and nothing else, within 64 bits.
std::optional<std::int64_t> readWhole(std::string_view piece) {
  bool negative = false;
  // The sign is taken off by hand because std::from_chars accepts no "+", and no "-" for an
  // unsigned type. A lone sign leaves an empty piece, refused below.
  if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
    negative = piece.front() == '-';
    piece.remove_prefix(1);
  }
  if (piece.empty()) return std::nullopt;
  for (char c : piece)
    if (c < '0' || c > '9') return std::nullopt;
  // Read the magnitude as unsigned so that the most negative value still reads.
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), magnitude);
  if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  constexpr std::uint64_t maxPositive = static_cast<std::uint64_t>(INT64_MAX);
  if (negative) {
    if (magnitude > maxPositive + 1) return std::nullopt;
    // This magnitude, 2^63, has no positive 64-bit counterpart to negate, so the result is
    // returned directly. "-9223372036854775808" therefore reads, while the same digits without the
    // minus are refused further down.
    if (magnitude == maxPositive + 1) return INT64_MIN;
    return -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > maxPositive) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::optional<LayoutRect> parseLayoutEntry(std::string_view entry) {
  auto pieces = splitNonEmpty(entry, ',');
  // Empty parts were already dropped, so "1,,2,3,4,k" still counts as five and reads as 1, 2, 3,
  // 4.
  if (pieces.size() != 5) return std::nullopt;
  std::int64_t numbers[4];
  for (int i = 0; i < 4; ++i) {
    auto n = readWhole(pieces[static_cast<std::size_t>(i)]);
    if (!n) return std::nullopt;
    numbers[i] = *n;
  }
  // Only an exact "k" makes a key; any other kind, such as "w" or "K", gives isKey false and is
  // not an error.
  return LayoutRect{numbers[0], numbers[1], numbers[2], numbers[3], pieces[4] == "k"};
}

std::vector<LayoutRect> parseLayoutCode(std::string_view code) {
  std::vector<LayoutRect> rects;
  // An unreadable piece costs only itself: "0,0,2,2,w;bad;4,2,1,1,k" gives two rectangles.
  // Positions in the result can therefore differ from positions in the code.
  for (auto piece : splitNonEmpty(code, ';'))
    if (auto rect = parseLayoutEntry(piece)) rects.push_back(*rect);
  return rects;
}

}  // namespace kestrune
