/*
 * Sends a request for the quote when the source says one is due, and hands the reply back to the
 * source together with the day it was asked for. A failed request reaches the source as neither
 * status nor body.
 */
#include "services/QuoteFeed.h"

#include "platform/Clock.h"
#include "platform/HttpClient.h"

namespace kestrune::services {

QuoteFeed::QuoteFeed(platform::HttpClient& http, platform::SettingsStore& settings, const platform::Clock& clock)
    : http_(http), clock_(clock), source_(settings) {
  source_.onUpdate = [this] { updated.notify(); };
}

QuoteFeed::~QuoteFeed() { *alive_ = false; }

void QuoteFeed::refresh(double now) {
  auto day = source_.refresh(now);
  if (!day) return;
  platform::HttpRequest request;
  request.url = quoteURL();
  request.timeoutSeconds = quoteTimeout;
  // One byte over the limit is enough to tell a reply that is too long.
  request.maxBodyBytes = quoteReplyLimit + 1;
  std::weak_ptr<bool> alive = alive_;
  http_.send(request, [this, alive, day = *day](const platform::HttpReply& reply) {
    auto live = alive.lock();
    // Checked before any member is touched: once the feed is gone, either the lock fails or the
    // flag reads false.
    if (!live || !*live) return;
    if (reply.error)
      source_.received(std::nullopt, std::nullopt, day);
    else
      source_.received(reply.status, reply.body, day);
  });
}

std::optional<StoredQuote> QuoteFeed::storedQuote() const {
  auto stored = source_.storedQuote(clock_.now());
  if (!stored) return std::nullopt;
  return StoredQuote{stored->first.text, stored->first.author, stored->second};
}

}  // namespace kestrune::services
