// kestrune-devtool text RULE ARGS…: one display-text rule, its arguments in the rule's
// own order. "-" stands for an absent value. Prints the text, or nothing when the rule
// gives nothing.
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "model/DisplayTexts.h"
#include "model/JsonCoding.h"
#include "model/LiveState.h"
#include "model/WireRecords.h"
#include "tools/devtool/DevTool.h"

namespace kestrune::devtool {
namespace {

// Only a lone "-" is absent. An empty word stays a present, empty text.
std::optional<std::string> optText(const std::string& s) {
  if (s == "-") return std::nullopt;
  return s;
}

// stod stops at the first character it can't use, so the count it gives is compared with the whole
// length: "1.5x" uses 3 of 4 characters and is refused. Text that doesn't start with a number
// makes stod itself throw.
double number(const std::string& s) {
  std::size_t used = 0;
  double d = std::stod(s, &used);
  if (used != s.size()) throw std::invalid_argument("not a number: " + s);
  return d;
}

// Only the exact word "-" is absent, so "-5" still reads as a negative number.
std::optional<double> optNumber(const std::string& s) {
  if (s == "-") return std::nullopt;
  return number(s);
}

// Works like number but accepts no fraction: for "3.0" stoll stops after 1 of 3 characters, and
// the word is refused. A value too large for long long makes stoll throw.
std::int64_t whole(const std::string& s) {
  std::size_t used = 0;
  long long v = std::stoll(s, &used);
  if (used != s.size()) throw std::invalid_argument("not a whole number: " + s);
  return v;
}

std::optional<std::int64_t> optWhole(const std::string& s) {
  if (s == "-") return std::nullopt;
  return whole(s);
}

// Throws where parseJson gives an empty optional, so the rules below can use the result directly.
Json jsonArg(const std::string& s) {
  auto j = parseJson(s);
  if (!j) throw std::invalid_argument("not JSON: " + s);
  return *j;
}

// Samples as JSON: [[time, value], …].
std::vector<Sample> samples(const std::string& s) {
  std::vector<Sample> out;
  for (const auto& pair : decodeAs<std::vector<std::vector<double>>>(jsonArg(s))) {
    // The decoding accepts inner lists of any length, so the length is checked before both
    // elements are read: [[0,1],[5]] is refused at its second entry.
    if (pair.size() != 2) throw std::invalid_argument("a sample is [time, value]");
    out.push_back({pair[0], pair[1]});
  }
  return out;
}

// Must run before a rule reads a[0] and onwards, because indexing a vector does not check its
// range. The exception is not caught in this file; main prints it and gives status 1.
void need(const Args& a, std::size_t n) {
  if (a.size() != n) throw std::invalid_argument("expected " + std::to_string(n) + " arguments");
}

// An absent text prints nothing at all, while a present but empty one prints a blank line. The
// status is 0 in both cases.
void print(const std::optional<std::string>& text) {
  if (text) std::cout << *text << "\n";
}

std::string formatNumber(double d) {
  std::ostringstream out;
  // 17 significant digits are enough to read the same double back. The price is output such as
  // 0.10000000000000001 for 0.1.
  out.precision(17);
  out << d;
  return out.str();
}

int textCommand(const Args& args) {
  if (args.empty()) {
    std::cerr << "usage: text RULE ARGS…\n";
    return 2;
  }
  const std::string& rule = args[0];
  // Drops the rule's name, so a[0] is the rule's first argument and need counts the arguments
  // alone.
  const Args a(args.begin() + 1, args.end());
  if (rule == "untilText") {
    need(a, 2);
    print(untilText(optNumber(a[0]), number(a[1])));
  } else if (rule == "sessionsText") {
    need(a, 2);
    print(sessionsText(whole(a[0]), whole(a[1])));
  } else if (rule == "minutesFromNow") {
    need(a, 2);
    auto list = minutesFromNow(decodeAs<WeatherInfo>(jsonArg(a[0])), number(a[1]));
    std::cout << encodeAs(list).dump() << "\n";
  } else if (rule == "rainText") {
    std::vector<std::int64_t> minutes;
    // The one rule here without a fixed count: each word is one minute value, and no words give an
    // empty list.
    for (const auto& s : a) minutes.push_back(whole(s));
    print(rainText(minutes));
  } else if (rule == "uvText") {
    need(a, 1);
    print(uvText(whole(a[0])));
  } else if (rule == "feelsText") {
    need(a, 1);
    print(feelsText(decodeAs<WeatherInfo>(jsonArg(a[0]))));
  } else if (rule == "dueLabel") {
    // due, allDay, now, then the calendar's time zone and locale.
    need(a, 5);
    // Exactly "true" means an all-day item; any other word, "-" included, counts as false.
    auto label = dueLabel(optNumber(a[0]), a[1] == "true", number(a[2]), DueCalendar{a[3], a[4]});
    std::cout << label.text << "\n" << (label.overdue ? "true" : "false") << "\n";
  } else if (rule == "intervalLabel") {
    need(a, 1);
    print(intervalLabel(whole(a[0])));
  } else if (rule == "waterStart") {
    need(a, 2);
    std::cout << formatNumber(waterStart(number(a[0]), optWhole(a[1]))) << "\n";
  } else if (rule == "zoneCity") {
    need(a, 1);
    print(zoneCity(a[0]));
  } else if (rule == "dayKey") {
    need(a, 1);
    print(dayKey(number(a[0])));
  } else if (rule == "linkSuffix") {
    need(a, 2);
    // Three states: "-" leaves the value unknown, "true" is true and any other word is false.
    std::optional<bool> wifi;
    if (a[1] != "-") wifi = a[1] == "true";
    print(linkSuffix(a[0], wifi));
  } else if (rule == "appPageSwitch") {
    need(a, 3);
    auto r = appPageSwitch(optText(a[0]), optText(a[1]), optText(a[2]));
    // Two lines are printed whatever the result, with "-" for an absent part, so the reader can
    // tell the shown page from the saved one by position.
    std::cout << r.show.value_or("-") << "\n" << r.saved.value_or("-") << "\n";
  } else if (rule == "allActiveScreensIn") {
    need(a, 2);
    auto screens = decodeAs<std::vector<Screen>>(jsonArg(a[0]));
    auto idList = decodeAs<std::vector<std::string>>(jsonArg(a[1]));
    std::cout << (allActiveScreensIn(screens, {idList.begin(), idList.end()}) ? "true" : "false") << "\n";
  } else if (rule == "recentSamples") {
    need(a, 2);
    Json out = Json::array();
    // Each sample goes out as [time, value], the form that samples reads, so the output can serve
    // as the input of another rule.
    for (const auto& s : recentSamples(samples(a[0]), number(a[1]))) out.push_back({s.time, s.value});
    std::cout << out.dump() << "\n";
  } else if (rule == "sustainedHigh") {
    need(a, 2);
    std::cout << (sustainedHigh(samples(a[0]), number(a[1])) ? "true" : "false") << "\n";
  } else if (rule == "samplePath") {
    need(a, 2);
    Json out = Json::array();
    for (const auto& p : samplePath(samples(a[0]), number(a[1]))) out.push_back({p.x, p.y});
    std::cout << out.dump() << "\n";
  } else {
    // An unknown rule counts as wrong usage and gives 2, unlike bad arguments, which give 1
    // through main.
    std::cerr << "unknown rule: " << rule << "\n";
    return 2;
  }
  return 0;
}

}  // namespace

KESTRUNE_DEVTOOL_COMMAND("text",
                         "  text RULE ARGS…   a display-text rule (untilText, sessionsText, rainText, uvText,\n"
                         "                    feelsText, dueLabel, intervalLabel, zoneCity, appPageSwitch, …)\n"
                         "                    with its arguments in order; \"-\" is an absent value; dueLabel's\n"
                         "                    calendar is two words, time zone and locale\n",
                         textCommand);

}  // namespace kestrune::devtool
