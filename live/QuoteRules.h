#pragma once
// The quote of the day: the reply of the quote service, the stored quote of today, and
// when a request is due (at most 4 a day, 3 hours apart after a failure). The request
// itself is made by the caller.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/DisplayTexts.h"
#include "model/WireRecords.h"

namespace kestrune {

namespace platform {
class SettingsStore;
}

inline constexpr const char* fetchQuoteKey = "fetchQuote";
inline constexpr const char* quoteTextKey = "quoteText";
inline constexpr const char* quoteAuthorKey = "quoteAuthor";
inline constexpr const char* quoteDayKey = "quoteDay";
inline constexpr const char* quotePath = "/api/today";
inline constexpr double quoteTimeout = 8;
inline constexpr std::size_t quoteReplyLimit = 19999;
inline constexpr int quoteTriesPerDay = 4;
inline constexpr double quoteRetrySpacing = 10800;

// The address of the quote of the day.
std::string quoteURL();

// A cleaned, acceptable quote, or nothing.
std::optional<Quote> makeQuote(const std::optional<std::string>& text, const std::optional<std::string>& author);

// The service's reply: a JSON array of objects, the first holding "q" and "a".
std::optional<Quote> parseReply(std::string_view body);

class QuoteSource {
 public:
  using DayKey = std::function<std::string(double)>;
  explicit QuoteSource(platform::SettingsStore& settings, DayKey dayKeyOf = ::kestrune::dayKey);

  // "fetchQuote": true unless a false flag is stored.
  bool isEnabled() const;
  // Today's stored quote and its day, when enabled and valid.
  std::optional<std::pair<Quote, std::string>> storedQuote(double now) const;

  // The day key a request must be made for now, or nothing when none is due. A
  // returned day counts as a try and marks a request in flight.
  std::optional<std::string> refresh(double now);
  // The reply of that request (status 0 or nothing for a transport failure).
  void received(std::optional<int> status, const std::optional<std::string>& body, const std::string& day);
  // Ends the request and stores a quote for the day; true when one was stored.
  bool store(const std::optional<Quote>& quote, const std::string& day);

  bool loading() const { return loading_; }
  int tries() const { return tries_; }
  std::function<void()> onUpdate;

 private:
  platform::SettingsStore& settings_;
  DayKey dayKey_;
  bool loading_ = false;
  int tries_ = 0;
  std::string triesDay_;
  std::optional<double> lastTry_;
};

}  // namespace kestrune
