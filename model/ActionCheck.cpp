/*
 * Checks that an action can run and reports the first problem as an exception whose text is meant
 * for the user. validateAction picks the check by type and hands macros to validateMacro, which
 * calls back into validateAction for each step under a step label. That recursion ends after one
 * level, because a macro is not among the allowed step types. Web addresses and volumes are parsed
 * here by hand, while hotkeys, media keys and system values are judged by helpers from other
 * headers.
 */
#include "model/ActionCheck.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "model/Hotkey.h"
#include "model/TextRules.h"
#include "model/Trim.h"

namespace kestrune {
namespace {

const std::set<std::string, std::less<>>& soundValues() {
  static const std::set<std::string, std::less<>> values{"pause", "mute", "unmute"};
  return values;
}

// A narrower list than validateAction accepts: "system", "menu" and "macro" are left out, which
// also keeps macros from nesting. Adding "macro" here would let the two validators call each other
// to any depth.
const std::set<std::string, std::less<>>& macroStepTypes() {
  static const std::set<std::string, std::less<>> types{"app", "url", "hotkey", "media", "shortcut", "sound", "volume"};
  return types;
}

// Plain range tests keep these checks to ASCII and independent of the locale, unlike the functions
// of cctype.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters an address may hold as they are (everything else must be %-escaped).
bool isUrlChar(char c) {
  // Non-ASCII text is allowed as it is (international addresses).
  if (static_cast<unsigned char>(c) >= 0x80 || isAlpha(c) || isDigit(c)) return true;
  // "%" counts as allowed here because isWebAddress itself checks the two hex digits that must
  // follow it.
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case ':':
    case '/':
    case '?':
    case '#':
    case '[':
    case ']':
    case '@':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case '%':
      return true;
    default:
      return false;
  }
}

// "+50", "050" and "-0" are whole numbers; "50.5", "1e2", "" and "+" are not.
std::optional<std::int64_t> parseWholeDecimal(std::string_view v) {
  size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  if (i == v.size()) return std::nullopt;
  // Accumulate as a negative number so INT64_MIN fits.
  std::int64_t acc = 0;
  for (; i < v.size(); ++i) {
    if (!isDigit(v[i])) return std::nullopt;
    int d = v[i] - '0';
    // Tests for overflow before it can happen. With acc at -922337203685477580 a further digit 8
    // lands exactly on INT64_MIN and passes, while 9 would go one below and is refused.
    if (acc < (INT64_MIN + d) / 10) return std::nullopt;
    acc = acc * 10 - d;
  }
  if (negative) return acc;
  // INT64_MIN has no positive counterpart, so 9223372036854775808 without a minus sign is refused
  // instead of overflowing in the negation.
  if (acc == INT64_MIN) return std::nullopt;
  return -acc;
}

std::string curlyQuoted(std::string_view text) { return "\u201C" + std::string(text) + "\u201D"; }

}  // namespace

bool isWebAddress(std::string_view text) {
  // Whole text: only address characters, every "%" followed by two hex digits.
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!isUrlChar(c)) return false;
    // Both digits must lie inside the text, so an address ending in "%4" fails before anything is
    // read past the end.
    if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) return false;
  }
  // scheme ":" "//" authority
  size_t colon = text.find(':');
  // Empty text has no colon and returns before text[0] is read.
  if (colon == std::string_view::npos || colon == 0 || !isAlpha(text[0])) return false;
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    char c = text[i];
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (scheme != "http" && scheme != "https") return false;
  std::string_view rest = text.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return false;
  rest.remove_prefix(2);
  size_t authEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authEnd);
  std::string_view tail = authEnd == std::string_view::npos ? std::string_view() : rest.substr(authEnd);
  // Brackets belong to an IPv6 host only; a fragment holds no second "#".
  if (tail.find_first_of("[]") != std::string_view::npos) return false;
  size_t hash = tail.find('#');
  if (hash != std::string_view::npos && tail.find('#', hash + 1) != std::string_view::npos) return false;
  // What precedes the last "@" is user information, and the host and port follow it.
  size_t at = authority.rfind('@');
  std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (at != std::string_view::npos && authority.substr(0, at).find_first_of("[]") != std::string_view::npos)
    return false;
  std::string_view host;
  std::string_view port;
  if (!hostPort.empty() && hostPort[0] == '[') {
    size_t close = hostPort.find(']');
    if (close == std::string_view::npos) return false;
    // The brackets are stripped, so "[::1]:80" gives host "::1" and port "80". Only the characters
    // of the host are checked, not how its groups are arranged.
    host = hostPort.substr(1, close - 1);
    std::string_view after = hostPort.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return false;
      port = after.substr(1);
    }
    for (char c : host)
      if (!isHex(c) && c != ':' && c != '.') return false;
  } else {
    if (hostPort.find_first_of("[]") != std::string_view::npos) return false;
    // The split is at the first colon, so any second colon falls into the port and fails the digit
    // check below.
    size_t pc = hostPort.find(':');
    host = hostPort.substr(0, pc);
    if (pc != std::string_view::npos) port = hostPort.substr(pc + 1);
  }
  for (char c : port)
    if (!isDigit(c)) return false;
  return !host.empty();
}

void validateAction(const std::optional<Action>& action) {
  if (!action) throw DeckError("A key needs an action.");
  const std::string& type = action->type;
  // The checks see the trimmed value, but the action is const and keeps its surrounding
  // whitespace; code that runs it can't assume trimmed text.
  const std::string v = trimWhitespaceAndNewlines(action->value);
  if (type == "app") {
    if (v.empty()) throw DeckError("Choose an app.");
  } else if (type == "url") {
    if (!isWebAddress(v)) throw DeckError("Use a web address that starts with http:// or https://");
  } else if (type == "hotkey") {
    if (!parseHotkey(v)) throw DeckError(curlyQuoted(v) + " isn't a shortcut Kestrune understands. Try cmd+shift+4.");
  } else if (type == "media") {
    if (!mediaKeyCodes().count(v)) throw DeckError("Unknown media key " + curlyQuoted(v) + ".");
  } else if (type == "system") {
    if (!isValidSystemValue(v)) throw DeckError("Unknown system action " + curlyQuoted(v) + ".");
  } else if (type == "shortcut") {
    if (v.empty()) throw DeckError("Type the name of a Shortcut.");
  } else if (type == "sound") {
    if (!soundValues().count(v)) throw DeckError("Unknown sound step " + curlyQuoted(v) + ".");
  } else if (type == "volume") {
    auto n = parseWholeDecimal(v);
    if (!n || *n < 0 || *n > 100) throw DeckError("Volume is a number from 0 to 100.");
  } else if (type == "macro") {
    validateMacro(*action);
  } else if (type == "menu") {
    bool ok = !v.empty() && action->path && !action->path->empty();
    // Each title on the path must hold more than whitespace; a single blank one rejects the whole
    // action.
    if (ok)
      for (const auto& title : *action->path) ok = ok && !trimWhitespace(title).empty();
    if (!ok) throw DeckError("A menu key needs an app and a menu path, like File > New Tab.");
  } else {
    throw DeckError("Unknown action type " + curlyQuoted(type) + ".");
  }
}

void validateMacro(const Action& macro) {
  if (macro.wait) throw DeckError("A macro has no wait of its own.");
  static const std::vector<Action> none;
  // Missing steps are treated as an empty list. The static vector gives the reference something to
  // bind to without copying the steps.
  const std::vector<Action>& steps = macro.steps ? *macro.steps : none;
  if (steps.size() > static_cast<size_t>(kMacroMaxSteps))
    throw DeckError("A macro can have at most " + std::to_string(kMacroMaxSteps) + " steps.");
  double totalWait = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Action& step = steps[i];
    const std::string label = "Step " + std::to_string(i + 1);
    // A step that merely has a steps list is refused, even if that list is empty.
    if (!macroStepTypes().count(step.type) || step.steps) throw DeckError(label + " isn't something a macro can do.");
    // The limit applies to the value as stored, before trimming, so surrounding whitespace counts
    // towards it.
    const size_t limit = step.type == "url" ? kMacroUrlLimit : kMacroValueLimit;
    // A value of no more bytes than the limit cannot hold more characters.
    if (step.value.size() > limit && characterCount(step.value) > limit) throw DeckError(label + " is too long.");
    if (step.wait) {
      double w = *step.wait;
      // The finite test is needed because NaN would pass both comparisons. The bounds themselves,
      // 0 and 10, are allowed.
      if (!std::isfinite(w) || w < 0 || w > kMacroStepWaitMax)
        throw DeckError(label + ": wait between 0 and " + std::to_string(static_cast<int>(kMacroStepWaitMax)) +
                        " seconds.");
      totalWait += w;
    }
    if (step.type == "hotkey" && step.value == "ctrl+cmd+q" && i + 1 != steps.size())
      throw DeckError("Lock Screen can only be the last step.");
    // The copy carries just the type and value, which is what the checks for the permitted step
    // types read.
    Action plain;
    plain.type = step.type;
    plain.value = step.value;
    try {
      validateAction(plain);
    } catch (const DeckError& e) {
      // Puts the step number before the inner message, as in "Step 2: Choose an app."
      throw DeckError(label + ": " + e.what());
    }
  }
  // The limit per step doesn't imply this one: seven waits of 10 seconds each pass but add up to
  // 70. A total of exactly 60 is accepted.
  if (totalWait > kMacroTotalWaitMax)
    throw DeckError("The waits add up to more than " + std::to_string(static_cast<int>(kMacroTotalWaitMax)) +
                    " seconds.");
}

}  // namespace kestrune
