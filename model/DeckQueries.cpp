/*
 * Answers read-only questions about pages and actions by scanning them afresh on each call; no
 * result is cached, so an edited deck needs no refresh here. The widget checks share `anyModule`,
 * which stops at the first match. `macroSummary` joins the labels `actionLabel` gives its steps,
 * and that in turn leans on `urlHost` and `mediaLabel`. An action type without a rule of its own
 * is labelled with its raw value.
 */
#include "model/DeckQueries.h"

#include <cctype>
#include <string_view>

#include "model/Hotkey.h"
#include "model/TextCompare.h"

namespace kestrune {

namespace {

template <class F>
bool anyModule(const std::vector<Page>& pages, F&& pred) {
  for (const auto& page : pages)
    for (const auto& m : page.modules)
      if (pred(m)) return true;
  return false;
}

// Takes an unsigned char because `std::isalnum` is undefined for negative values, which bytes
// above 127 would be as a signed char. A "%" is accepted without checking the digits after it.
bool isUrlCharacter(unsigned char c) {
  if (std::isalnum(c)) return true;
  static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
  return allowed.find(static_cast<char>(c)) != std::string_view::npos;
}

// The host of a web address, or nothing when the text is no address or has no host.
std::optional<std::string> urlHost(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (unsigned char c : text)
    if (!isUrlCharacter(c)) return std::nullopt;
  std::size_t colon = text.find(':');
  // The scheme needs at least one character and has to start with a letter, so ":x" and "3d:x" are
  // no addresses.
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
    return std::nullopt;
  for (std::size_t i = 1; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  std::string_view rest = text.substr(colon + 1);
  // Without "//" there is no host part, as in a "mailto:" address.
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // User information goes before the port is cut off: "user:x@host:80" becomes "host:80", then
  // "host". Cutting at the first colon straight away would give "user".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host;
  // A bracketed IPv6 host contains colons itself, so it ends at the bracket, not at a colon. The
  // brackets are not part of the result.
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  if (host.empty()) return std::nullopt;
  return std::string(host);
}

std::string mediaLabel(const std::string& value) {
  static const std::map<std::string, std::string, std::less<>> labels = {
      {"playpause", "Play / Pause"},
      {"previous", "Previous track"},
      {"next", "Next track"},
      {"mute", "Mute"},
      {"volumeup", "Volume up"},
      {"volumedown", "Volume down"},
      {"brightnessup", "Brightness up"},
      {"brightnessdown", "Brightness down"},
  };
  auto it = labels.find(value);
  return it == labels.end() ? value : it->second;
}

}  // namespace

bool usesClaudeAgent(const std::vector<Page>& pages) {
  return anyModule(pages, [](const Module& m) { return m.type == "ai" && (!m.agent || *m.agent == "claude"); });
}

// Gives a copy of the module, so changing the result does not change the deck. An absent id
// matches nothing.
std::optional<Module> findModule(const std::optional<std::string>& id, const std::vector<Page>& pages) {
  if (!id) return std::nullopt;
  for (const auto& page : pages)
    for (const auto& m : page.modules)
      if (m.id == *id) return m;
  return std::nullopt;
}

std::map<std::string, std::string> pagesByApp(const std::vector<Page>& pages) {
  std::map<std::string, std::string> out;
  for (const auto& page : pages)
    if (page.apps)
      for (const auto& app : *page.apps) out[app] = page.name;
  return out;
}

// Most states are named by the action's value, with "output:" values kept whole; only "mute" and
// "micmute" map to other names. The type matters: "micmute" under "media" lights nothing.
std::optional<std::string> actionStateKey(const std::optional<Action>& action) {
  if (!action) return std::nullopt;
  if (action->type == "media" && action->value == "mute") return "outputMute";
  if (action->type == "system") {
    if (action->value == "micmute") return "mic";
    if (action->value == "keepawake" || action->value == "darkmode") return action->value;
    if (hasTextPrefix(action->value, "output:")) return action->value;
  }
  return std::nullopt;
}

bool hasClipboardWidget(const std::vector<Page>& pages) {
  return anyModule(pages, [](const Module& m) { return m.type == "clipboard"; });
}

bool hasShortcutsWidget(const std::vector<Page>& pages) {
  return anyModule(pages, [](const Module& m) { return m.type == "shortcuts"; });
}

std::string actionLabel(const Action& action) {
  const std::string& t = action.type;
  const std::string& v = action.value;
  if (t == "app") return "Open " + v;
  if (t == "url") {
    auto host = urlHost(v);
    // An address without a host is shown whole and without "Open".
    return host ? "Open " + *host : v;
  }
  if (t == "hotkey") {
    // Tested before the general rule, which would label it as a key press.
    if (v == "ctrl+cmd+q") return "Lock Screen";
    auto text = hotkeyDisplayText(v);
    return "Press " + (text ? *text : v);
  }
  if (t == "media") return mediaLabel(v);
  if (t == "shortcut") return "Run \u201c" + v + "\u201d";
  if (t == "sound") {
    if (v == "pause") return "Pause music";
    if (v == "mute") return "Mute sound";
    if (v == "unmute") return "Unmute sound";
    return v;
  }
  if (t == "volume") return "Volume " + v + "%";
  return v;
}

std::string macroSummary(const Action& action) {
  // Covers a missing list as well as an empty one, so `steps` can be dereferenced below.
  if (!action.steps || action.steps->empty()) return "No steps yet";
  const auto& steps = *action.steps;
  std::string out = std::to_string(steps.size()) + (steps.size() == 1 ? " step: " : " steps: ");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i) out += " \u203a ";
    // A step that is itself a macro is not expanded: `actionLabel` has no rule for that type and
    // gives its value.
    out += actionLabel(steps[i]);
  }
  return out;
}

}  // namespace kestrune
