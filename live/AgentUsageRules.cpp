/*
 * Turns what Codex and Claude report about their usage limits into AgentUsage records. Codex usage
 * comes from the newest usable line of a log tail; Claude usage comes from a login that is read,
 * checked for expiry and sent with a request whose reply is parsed. Both paths start from
 * agentStatusRecord and fill in the windows with setWindows. Input that cannot be read gives
 * nothing instead of an error, and AgentUsageBoard tells whether a new list differs from the last.
 */
#include "live/AgentUsageRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/SettingsStore.h"

namespace kestrune {

// Searches depth first with its own stack, so deep nesting does not use up the call stack. An
// object's own key is tried before anything inside it. The result points into root and is valid
// only as long as root is.
const Json* findValue(const Json& root, std::string_view key) {
  std::vector<const Json*> pending{&root};
  while (!pending.empty()) {
    const Json* value = pending.back();
    pending.pop_back();
    if (value->is_object()) {
      auto it = value->find(key);
      // A null under the key does not end the search; a later object may hold a real value.
      if (it != value->end() && !it->is_null()) return &*it;
      // Pushed in reverse so that the first value is searched first.
      std::vector<const Json*> children;
      children.reserve(value->size());
      for (const auto& child : *value)
        if (child.is_structured()) children.push_back(&child);
      pending.insert(pending.end(), children.rbegin(), children.rend());
    } else if (value->is_array()) {
      for (auto it = value->rbegin(); it != value->rend(); ++it)
        if (it->is_structured()) pending.push_back(&*it);
    }
  }
  return nullptr;
}

// Only white space starts a new word, and the rest is lowered: "PRO plan" becomes "Pro Plan",
// "pro-lite" becomes "Pro-lite".
std::string capitalized(std::string_view text) {
  icu::UnicodeString in =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::UnicodeString out;
  bool wordStart = true;
  // Steps by whole code points, so a character stored as two UTF-16 units is not split.
  for (int32_t i = 0; i < in.length(); i = in.moveIndex32(i, 1)) {
    UChar32 c = in.char32At(i);
    if (u_isUWhiteSpace(c)) {
      wordStart = true;
      out.append(c);
      continue;
    }
    out.append(wordStart ? u_totitle(c) : u_tolower(c));
    wordStart = false;
  }
  std::string result;
  out.toUTF8String(result);
  return result;
}

namespace {

// Reads exactly count digits, with no sign or space. On false, value may be unset or half read, so
// callers use it only after true.
bool digits(std::string_view s, size_t at, size_t count, int& value) {
  if (at + count > s.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, which puts the leap day at the end: January and February belong
  // to the year before.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is shifted first; January of year 0 becomes
  // year -1 and must land in era -1.
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  // Days before the month, counted from March: for April, (153 * 1 + 2) / 5 = 31, the length of
  // March.
  std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, so that
  // date gives 0.
  return era * 146097 + doe - 719468;
}

// m must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

// Gives seconds since 1970 for a date such as "2024-05-01T10:00:00.5+02:00", or nothing when any
// part is out of form.
std::optional<double> parseInternetDate(std::string_view s) {
  int year, month, day, hour, minute, second;
  // The length is tested before the first direct index; digits checks its own bounds.
  if (!digits(s, 0, 4, year) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, month) || s[7] != '-' ||
      !digits(s, 8, 2, day) || s[10] != 'T' || !digits(s, 11, 2, hour) || s[13] != ':' || !digits(s, 14, 2, minute) ||
      s[16] != ':' || !digits(s, 17, 2, second))
    return std::nullopt;
  // The month is checked before daysInMonth uses it. A leap second (60) is refused.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  size_t at = 19;
  double fraction = 0;
  if (at < s.size() && s[at] == '.') {
    size_t start = ++at;
    double scale = 0.1;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
      fraction += (s[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    // A point needs at least one digit after it.
    if (at == start) return std::nullopt;
  }
  int offset = 0;
  if (at < s.size() && s[at] == 'Z') {
    ++at;
  } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    int sign = s[at] == '-' ? -1 : 1;
    int oh, om;
    if (!digits(s, at + 1, 2, oh)) return std::nullopt;
    size_t mAt = at + 3;
    // The colon is optional: "+02:00" and "+0200" read the same.
    if (mAt < s.size() && s[mAt] == ':') ++mAt;
    if (!digits(s, mAt, 2, om) || oh > 23 || om > 59) return std::nullopt;
    offset = sign * (oh * 3600 + om * 60);
    at = mAt + 2;
  } else {
    return std::nullopt;  // a time without a zone names no instant
  }
  if (at != s.size()) return std::nullopt;
  // The offset is subtracted to reach UTC: 01:00 at +01:00 on 1970-01-01 is 3600 - 3600 = 0.
  double seconds =
      static_cast<double>(daysFromCivil(year, month, day)) * 86400.0 + hour * 3600 + minute * 60 + second - offset;
  return seconds + fraction;
}

// A record with no window values, used as it is for a state such as "stale" and as the base for
// parsed usage. Any id but "codex" gets the name "Claude".
AgentUsage agentStatusRecord(std::string_view id, std::string_view status, std::optional<std::string> plan) {
  AgentUsage u;
  u.id = std::string(id);
  u.name = id == "codex" ? "Codex" : "Claude";
  u.plan = std::move(plan);
  u.status = std::string(status);
  return u;
}

namespace {

// The share used, 1.0 being the whole limit, and when it resets, if known. The share is not
// clamped: 120 percent gives 1.2.
struct Window {
  double fraction;
  std::optional<double> reset;
};

std::optional<double> finiteNumber(const Json* v) {
  if (!v || !v->is_number()) return std::nullopt;
  double d = v->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// Unlike findValue, looks at this object only and returns a null value as found; the callers' type
// checks sort that out.
const Json* field(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Without a usable percentage there is no window; a missing reset only leaves the reset empty. 42
// becomes 0.42.
std::optional<Window> codexWindow(const Json& limits, const char* key) {
  const Json* window = field(limits, key);
  if (!window || !window->is_object()) return std::nullopt;
  auto used = finiteNumber(field(*window, "used_percent"));
  if (!used) return std::nullopt;
  return Window{*used / 100.0, finiteNumber(field(*window, "resets_at"))};
}

std::optional<Window> claudeWindow(const Json& usage, const char* key) {
  const Json* window = field(usage, key);
  if (!window || !window->is_object()) return std::nullopt;
  // "utilization" wins whenever the key is there, even holding null.
  const Json* value =
      window->contains("utilization") ? field(*window, "utilization") : field(*window, "used_percentage");
  auto used = finiteNumber(value);
  if (!used) return std::nullopt;
  std::optional<double> reset;
  // Claude's reset is a date string, where Codex sends a number. One that does not parse leaves
  // the window without a reset.
  if (const Json* r = field(*window, "resets_at"); r && r->is_string())
    reset = parseInternetDate(r->get<std::string>());
  return Window{*used / 100.0, reset};
}

// Puts the short (session) and long (weekly) window into the record, each when known.
void setWindows(AgentUsage& u, const std::optional<Window>& session, const std::optional<Window>& weekly) {
  // An unknown window leaves its fields as they were, so it stays apart from one that is 0 percent
  // used.
  if (session) {
    u.session = session->fraction;
    u.sessionReset = session->reset;
  }
  if (weekly) {
    u.weekly = weekly->fraction;
    u.weeklyReset = weekly->reset;
  }
}

std::string validUtf8(std::string_view bytes) {
  // Invalid sequences become U+FFFD.
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())));
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::optional<AgentUsage> parseCodexLine(std::string_view line) {
  auto json = parseJson(line);
  if (!json) return std::nullopt;
  // The limits may sit at any depth of the line. The pointer leads into json, so everything kept
  // is copied into the record before returning.
  const Json* limits = findValue(*json, "rate_limits");
  if (!limits || !limits->is_object()) return std::nullopt;
  auto primary = codexWindow(*limits, "primary");
  auto secondary = codexWindow(*limits, "secondary");
  // One known window is enough for a record.
  if (!primary && !secondary) return std::nullopt;
  AgentUsage u = agentStatusRecord("codex", "ok");
  if (const Json* plan = field(*limits, "plan_type"); plan && plan->is_string())
    u.plan = capitalized(plan->get<std::string>());
  setWindows(u, primary, secondary);
  return u;
}

std::optional<AgentUsage> parseClaudeUsage(std::string_view bytes, const std::optional<std::string>& plan) {
  auto json = parseJson(bytes);
  if (!json || !json->is_object()) return std::nullopt;
  auto fiveHour = claudeWindow(*json, "five_hour");
  auto sevenDay = claudeWindow(*json, "seven_day");
  if (!fiveHour && !sevenDay) return std::nullopt;
  AgentUsage u = agentStatusRecord("claude", "ok", plan);
  setWindows(u, fiveHour, sevenDay);
  return u;
}

// Walks the lines from the last to the first and returns the first that yields usage, so the
// newest wins. A line cut off at the start of the tail simply fails to parse.
std::optional<AgentUsage> lastCodexUsage(std::string_view tail) {
  std::string text = validUtf8(tail);
  size_t end = text.size();
  while (end > 0) {
    // end is exclusive. With "a\nb\n" the first pass finds the break at 3 and an empty line, the
    // next one "b", then "a".
    size_t start = text.rfind('\n', end - 1);
    size_t from = start == std::string::npos ? 0 : start + 1;
    std::string_view line(text.data() + from, end - from);
    // A cheap text test spares most lines the JSON parse. A line that passes it but holds no
    // usable limits does not stop the search.
    if (line.find("\"rate_limits\"") != std::string_view::npos)
      if (auto usage = parseCodexLine(line)) return usage;
    if (start == std::string::npos) break;
    end = start;
  }
  return std::nullopt;
}

std::optional<bool> claudeUsageConsent(const platform::SettingsStore& settings) {
  return settings.flag(claudeUsageConsentKey);
}

// Only the token is required; without a plan or an expiry the login still counts.
std::optional<ClaudeLogin> parseClaudeLogin(std::string_view bytes) {
  auto json = parseJson(bytes);
  if (!json || !json->is_object()) return std::nullopt;
  const Json* oauth = field(*json, "claudeAiOauth");
  if (!oauth || !oauth->is_object()) return std::nullopt;
  const Json* token = field(*oauth, "accessToken");
  if (!token || !token->is_string()) return std::nullopt;
  ClaudeLogin login;
  login.accessToken = token->get<std::string>();
  if (const Json* plan = field(*oauth, "subscriptionType"); plan && plan->is_string())
    login.plan = capitalized(plan->get<std::string>());
  // Milliseconds become seconds, the unit fetchClaudeUsage compares with now: 1700000000000 gives
  // 1700000000.
  if (auto expires = finiteNumber(field(*oauth, "expiresAt"))) login.expiresAt = *expires / 1000.0;
  return login;
}

std::string claudeUsageURL() { return std::string("https://") + claudeUsageHost + claudeUsagePath; }

const char* const claudeUsageQuestion = "Show Claude usage on the deck?";

std::string claudeUsageQuestionInfo() {
  return std::string(
             "To show your Claude 5-hour and weekly limits, Kestrune reads your Claude Code login from the Keychain "
             "and sends it only to Anthropic (") +
         claudeUsageHost +
         "), every 5 minutes.\n"
         "\n"
         "\u2022 That login gives full access to your Claude account. macOS will ask you to allow Keychain access.\n"
         "\u2022 It is never sent to your iPad, saved, or written anywhere.\n"
         "\u2022 It uses an unofficial Anthropic endpoint that can stop working at any time.\n"
         "\n"
         "You can turn this off later in Edit Deck \u203A Settings (the gear).";
}

std::vector<std::pair<std::string, std::string>> claudeUsageHeaders(const ClaudeLogin& login) {
  return {{"Authorization", "Bearer " + login.accessToken}, {"anthropic-beta", "oauth-2025-04-20"}};
}

std::optional<AgentUsage> claudeUsageFromReply(const ClaudeLogin& login, int status,
                                               const std::optional<std::string>& body) {
  // Anything but 200 with a body gives nothing. The plan is taken from the login, not from the
  // reply.
  if (status != 200 || !body) return std::nullopt;
  return parseClaudeUsage(*body, login.plan);
}

// now is in seconds since 1970. Nothing comes back when a callback is not set, the login cannot be
// read or no reply arrives.
std::optional<AgentUsage> fetchClaudeUsage(const ClaudeEndpoint& endpoint, double now) {
  if (!endpoint.readLogin) return std::nullopt;
  auto bytes = endpoint.readLogin();
  if (!bytes) return std::nullopt;
  auto login = parseClaudeLogin(*bytes);
  if (!login) return std::nullopt;
  // An expired login is reported as "stale" without a request. One with no known expiry is tried.
  if (login->expiresAt && now > *login->expiresAt) return agentStatusRecord("claude", "stale", login->plan);
  if (!endpoint.get) return std::nullopt;
  auto reply = endpoint.get(*login);
  if (!reply) return std::nullopt;
  return claudeUsageFromReply(*login, reply->first, reply->second);
}

bool AgentUsageBoard::apply(std::vector<AgentUsage> list) {
  // The sizes are compared first because std::equal reads as many records from current_ as list
  // holds. Order counts: the same records in another order are a change.
  if (list.size() == current_.size() && std::equal(list.begin(), list.end(), current_.begin())) return false;
  current_ = std::move(list);
  return true;
}

}  // namespace kestrune
