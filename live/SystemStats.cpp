/*
 * Turns raw meter readings into the values the widgets show. Two sets of processor counters become
 * per-counter deltas and then a busy share, and a new reading is weighed against the shown one so
 * that tiny changes don't reach the display. Badge labels go their own way, from text to a bounded
 * count. Nothing is kept between calls, so the caller holds the previous reading and the shown
 * value.
 */
#include "live/SystemStats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "model/TextRules.h"

namespace kestrune {

std::vector<double> cpuTickDeltas(const CpuTicks& newer, const CpuTicks& older) {
  std::vector<double> out;
  size_t n = std::min(newer.size(), older.size());
  out.reserve(n);
  // The cast to 32 bits makes a counter that wrapped still give a small positive step: from
  // 4294967290 to 5 is 11.
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<double>(static_cast<std::uint32_t>(newer[i] - older[i])));
  return out;
}

std::optional<double> cpuLoad(const CpuTicks& older, const CpuTicks& newer) {
  auto deltas = cpuTickDeltas(newer, older);
  double sum = 0;
  for (double d : deltas) sum += d;
  if (deltas.empty() || !(sum > 0)) return std::nullopt;
  // The third counter is taken as idle time. Deltas 30, 10, 60, 0 sum to 100 and give (100 - 60) /
  // 100 = 0.4.
  double idle = deltas.size() > 2 ? deltas[2] : 0;
  return (sum - idle) / sum;
}

std::optional<double> smoothedReading(std::optional<double> shown, std::optional<double> reading) {
  if (!reading) return std::nullopt;
  // The comparison is with the shown value, not the last reading, so slow drift still gets
  // through: with 0.50 shown, 0.51 is held back but 0.53 replaces it.
  if (shown && std::fabs(*shown - *reading) < statsJitter) return shown;
  return reading;
}

std::int64_t badgeCount(const std::optional<std::string>& label) {
  if (!label) return 0;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(*label);
  std::string digits;
  bool any = false, allAscii = true;
  int32_t start = 0, end = text.length();
  while (start < end && u_isUWhiteSpace(text.char32At(start))) start = text.moveIndex32(start, 1);
  while (end > start) {
    int32_t prev = text.moveIndex32(end, -1);
    if (!u_isUWhiteSpace(text.char32At(prev))) break;
    end = prev;
  }
  if (start >= end) return 0;
  // Digits are gathered across separators, so "1,234" reads as 1234. A numeral outside 0-9 clears
  // allAscii, and the badge then counts as 1.
  for (int32_t i = start; i < end; i = text.moveIndex32(i, 1)) {
    UChar32 c = text.char32At(i);
    int8_t type = u_charType(c);
    if (type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER) {
      any = true;
      if (c >= '0' && c <= '9')
        digits.push_back(static_cast<char>(c));
      else
        allAscii = false;
    }
  }
  if (!any || !allAscii) return 1;
  auto value = parseUnsigned(digits);
  // A count beyond what a signed 64-bit number holds is no readable count.
  if (!value || *value > static_cast<std::uint64_t>(INT64_MAX)) return 1;
  return static_cast<std::int64_t>(std::min<std::uint64_t>(*value, 1'000'000));
}

}  // namespace kestrune
