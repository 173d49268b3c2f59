#pragma once
// The deck's fixed vocabulary, shared with the iPad: module types and their sizes, the
// values module settings may take, badge kinds, the names media widgets answer to, and
// the catalogue of starter layouts with their layout codes.
//
// Every table is built once on first use (safe under concurrent first use) and is only
// read afterwards. Membership tests compare texts exactly: case matters.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// The smallest and largest width and height of a module type, in grid cells.
struct ModuleSize {
  int minW = 1;
  int minH = 1;
  int maxW = 1;
  int maxH = 1;

  // True when a module of w by h cells fits these bounds.
  bool fits(std::int64_t w, std::int64_t h) const { return w >= minW && w <= maxW && h >= minH && h <= maxH; }
  bool operator==(const ModuleSize&) const = default;
};

using TextSet = std::set<std::string, std::less<>>;

// Module type → size bounds; exactly the 20 known types. A type that is no key of this
// map is unknown.
const std::map<std::string, ModuleSize, std::less<>>& moduleSizes();
// The bounds of one type, or nothing for an unknown type.
std::optional<ModuleSize> moduleSize(std::string_view type);

// Reminder intervals in minutes a "water" module's `every` may hold, in offer order.
// An absent `every` means 60.
const std::vector<int>& waterIntervals();
inline constexpr int defaultWaterInterval = 60;
bool isWaterInterval(std::int64_t minutes);

// Values a "timer" module's `start` may hold: "focus", "deck".
const TextSet& timerStarts();

struct AgentChoice {
  std::string id;
  std::string name;
  bool operator==(const AgentChoice&) const = default;
};
// AI agents an "ai" module can show, in offer order; an absent `agent` means "claude".
const std::vector<AgentChoice>& agentChoices();
inline constexpr std::string_view defaultAgent = "claude";
bool isAgentChoice(std::string_view id);

// The 32 built-in key icon names, in the order the editor offers them.
const std::vector<std::string>& iconNames();

struct ZoneChoice {
  std::string id;    // time-zone identifier
  std::string city;  // the city shown for it
  bool operator==(const ZoneChoice&) const = default;
};
// The 18 second time zones the inspector offers for a clock, in offer order.
const std::vector<ZoneChoice>& zoneChoices();

// Badge kind (a module type whose Dock badge count travels in the live snapshot) → the
// application whose badge it counts.
const std::map<std::string, std::string>& dockBadgeNames();
// The badge kinds: the keys of dockBadgeNames.
const TextSet& badgeApps();
// Names of a "set" on a "nowplaying" module that skip instead of seeking.
const TextSet& skipActions();
// Names of a "press" on a "volume" module that mute or unmute the output.
const TextSet& muteActions();

struct StarterLayout {
  std::string id;
  std::string title;
  std::string description;
  std::string code;  // layout code of the template's first page
  bool operator==(const StarterLayout&) const = default;
};
// The seven built-in templates, in offer order.
const std::vector<StarterLayout>& starterLayouts();

// One rectangle of a layout code. No range is implied: values come out as written.
struct LayoutRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t w = 0;
  std::int64_t h = 0;
  bool isKey = false;
  bool operator==(const LayoutRect&) const = default;
};

// One "x,y,w,h,kind" entry; nothing when it does not read.
std::optional<LayoutRect> parseLayoutEntry(std::string_view entry);
// Every readable entry of a ";"-separated layout code, in order; bad entries are skipped.
std::vector<LayoutRect> parseLayoutCode(std::string_view code);

}  // namespace kestrune
