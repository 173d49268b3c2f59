#pragma once
// The quote of the day: the quote rules over the one HTTPS client and the settings.
#include <memory>

#include "live/QuoteRules.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/SettingsStore.h"
#include "services/Interfaces.h"

namespace kestrune::services {

class QuoteFeed : public QuoteService {
 public:
  // Main thread only.
  QuoteFeed(platform::HttpClient& http, platform::SettingsStore& settings, const platform::Clock& clock);
  ~QuoteFeed() override;

  // Sends the request when one is due; its reply is stored for the day it was made for.
  void refresh(double now) override;
  std::optional<StoredQuote> storedQuote() const override;

 private:
  platform::HttpClient& http_;
  const platform::Clock& clock_;
  QuoteSource source_;
  // False once this feed is gone: a reply arriving later is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrune::services
