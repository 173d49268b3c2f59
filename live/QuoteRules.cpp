/*
 * Keeps one quote per day in the settings and limits how often a new one is requested. The caller
 * asks refresh for a day, makes the request when it gets one, and hands the reply and that day to
 * received, which parses it and passes the outcome to store. The loading_ flag links the two ends:
 * refresh sets it and store clears it, so a request whose end is not reported blocks further ones.
 */
#include "live/QuoteRules.h"

#include "model/JsonCoding.h"
#include "model/TextRules.h"
#include "platform/SettingsStore.h"

namespace kestrune {

std::string quoteURL() { return "https://" + std::string(quoteServiceHost) + quotePath; }

std::optional<Quote> makeQuote(const std::optional<std::string>& text, const std::optional<std::string>& author) {
  auto texts = validQuoteTexts(text, author);
  if (!texts) return std::nullopt;
  return Quote{std::move(texts->first), std::move(texts->second)};
}

std::optional<Quote> parseReply(std::string_view body) {
  // Exactly 19999 bytes still pass.
  if (body.size() > quoteReplyLimit) return std::nullopt;
  auto json = parseJson(body);
  if (!json || !json->is_array() || json->empty()) return std::nullopt;
  // One element that is no object rejects the whole reply, although only the first is used.
  for (const auto& e : *json)
    if (!e.is_object()) return std::nullopt;
  const Json& first = json->front();
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = first.find(key);
    if (it == first.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  return makeQuote(text("q"), text("a"));
}

QuoteSource::QuoteSource(platform::SettingsStore& settings, DayKey dayKeyOf)
    : settings_(settings), dayKey_(std::move(dayKeyOf)) {}

bool QuoteSource::isEnabled() const { return settings_.flag(fetchQuoteKey).value_or(true); }

std::optional<std::pair<Quote, std::string>> QuoteSource::storedQuote(double now) const {
  if (!isEnabled()) return std::nullopt;
  auto text = settings_.text(quoteTextKey);
  auto author = settings_.text(quoteAuthorKey);
  auto day = settings_.text(quoteDayKey);
  // All three values must be present and the day must be today's, so yesterday's quote expires
  // without being deleted.
  if (!text || !author || !day || *day != dayKey_(now)) return std::nullopt;
  auto quote = makeQuote(text, author);
  if (!quote) return std::nullopt;
  return std::make_pair(std::move(*quote), *day);
}

std::optional<std::string> QuoteSource::refresh(double now) {
  std::string day = dayKey_(now);
  if (!isEnabled() || loading_) return std::nullopt;
  if (storedQuote(now)) return std::nullopt;
  // A new day brings a fresh set of tries.
  if (triesDay_ != day) {
    triesDay_ = day;
    tries_ = 0;
  }
  if (tries_ >= quoteTriesPerDay) return std::nullopt;
  // The spacing applies between tries of the same day: after a failed first try, 10799 s is too
  // early and 10800 s is enough. The first try of a new day need not wait.
  if (tries_ != 0 && lastTry_ && now - *lastTry_ < quoteRetrySpacing) return std::nullopt;
  ++tries_;
  lastTry_ = now;
  loading_ = true;
  return day;
}

void QuoteSource::received(std::optional<int> status, const std::optional<std::string>& body, const std::string& day) {
  std::optional<Quote> quote;
  if (status == 200 && body) quote = parseReply(*body);
  // Failures go to store as well, since that is what ends the request.
  store(quote, day);
}

bool QuoteSource::store(const std::optional<Quote>& quote, const std::string& day) {
  // Cleared before any return, so a failed request cannot block the next try.
  loading_ = false;
  // Asked again because fetching may have been switched off while the request ran.
  if (!quote || !isEnabled()) return false;
  settings_.set(quoteTextKey, quote->text);
  settings_.set(quoteAuthorKey, quote->author);
  settings_.set(quoteDayKey, day);
  // Called after all three values are written, so a listener reading storedQuote does not meet a
  // half-stored quote.
  if (onUpdate) onUpdate();
  return true;
}

}  // namespace kestrune
