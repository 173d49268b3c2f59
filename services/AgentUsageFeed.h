#pragma once
// The usage of the AI coding agents: the usage rules run on the serial queue
// "kestrune.agents"; the Claude endpoint is asked through the one HTTPS client with the
// login of ~/.claude/.credentials.json, read only after the user's consent.
#include <memory>

#include "actions/SerialQueue.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/SettingsStore.h"
#include "services/AgentUsageReaders.h"
#include "services/Interfaces.h"

namespace kestrune::services {

class AgentUsageFeed : public AgentUsageService {
 public:
  // Main thread only. The settings, the clock and the HTTPS client outlive every
  // collection (a running one finishes after the feed is gone).
  AgentUsageFeed(AgentUsagePaths paths, platform::SettingsStore& settings, const platform::Clock& clock,
                 platform::HttpClient& http, QuestionAsker& shell);
  ~AgentUsageFeed() override;

  bool hasClaudeUsageFile() const override;
  bool isInstalled(const std::string& agent) const override;
  std::optional<bool> consent() const override;
  bool askConsent() override;
  void refresh(bool dropCached) override;
  const std::vector<AgentUsage>& current() const override { return board_.current(); }

 private:
  struct Worker;

  AgentUsagePaths paths_;
  platform::SettingsStore& settings_;
  QuestionAsker& shell_;
  AgentUsageBoard board_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // before the worker, which keeps it
  std::shared_ptr<Worker> worker_;                              // touched on the queue only
  actions::SerialQueue queue_{"kestrune.agents"};
};

}  // namespace kestrune::services
